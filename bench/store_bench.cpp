// Store::set_all of realistic 1, 10 and 20 MiB snapshots against the floor any safe replacement
// pays: writing and flushing the same bytes twice (the temporary file and the backup).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "store/snapshot.h"
#include "store/store.h"

namespace fs = std::filesystem;

namespace {

// Each size is timed this many times and the median is reported; with 7 runs that is the fourth of
// the sorted times.
constexpr int kRuns = 7;

// An sv_state with many tasks, plus day notes, until the compact text reaches `bytes`.
// Values stay under the per-value limit by spreading the tasks over the state and the notes.
rapidjson::Document make_snapshot(size_t bytes) {
  rapidjson::Document doc(rapidjson::kObjectType);
  auto& a = doc.GetAllocator();
  rapidjson::Value tasks(rapidjson::kArrayType);
  rapidjson::Value notes(rapidjson::kObjectType);
  size_t size = 0;
  // The loop counts an estimate, not the serialised text: each task adds a fixed 260 and each note
  // its key and HTML lengths plus 6 for quotes, colon and comma. Tasks fill the first 70% and
  // notes the rest. For 1 MiB (1048576), tasks are added while the estimate is under 734003 (2824
  // tasks), then notes until it reaches 1048576.
  for (int k = 0; size < bytes; ++k) {
    if (size < bytes * 7 / 10) {
      rapidjson::Value task(rapidjson::kObjectType);
      // Ids are consecutive numbers from k, so every task id, and the subtask id built from it, is
      // distinct.
      const std::string id = std::to_string(1700000000000LL + k);
      const std::string title = "Rever o relatório trimestral n.º " + std::to_string(k);
      task.AddMember("id", rapidjson::Value(id.c_str(), a), a);
      task.AddMember("title", rapidjson::Value(title.c_str(), a), a);
      task.AddMember("date", "2025-03-14", a);
      task.AddMember("time", "09:30", a);
      task.AddMember("category", "work", a);
      task.AddMember("priority", k % 3, a);
      task.AddMember("duration", 25 + k % 60, a);
      task.AddMember("done", k % 4 == 0, a);
      rapidjson::Value subtasks(rapidjson::kArrayType);
      rapidjson::Value sub(rapidjson::kObjectType);
      sub.AddMember("id", rapidjson::Value(("st_" + id).c_str(), a), a);
      sub.AddMember("text", "Enviar \"versão final\" à equipa", a);
      sub.AddMember("done", false, a);
      subtasks.PushBack(sub, a);
      task.AddMember("subtasks", subtasks, a);
      tasks.PushBack(task, a);
      size += 260;
    } else {
      // k keeps counting after the tasks stop, so every note key in the object is distinct.
      const std::string key = "2024-" + std::to_string(k);
      const std::string html = "<p>Nota do dia " + std::to_string(k) +
                               ": <b>reunião</b> às 10h, ligar à Ana.</p><ul><li>café</li></ul>";
      notes.AddMember(rapidjson::Value(key.c_str(), a), rapidjson::Value(html.c_str(), a), a);
      size += key.size() + html.size() + 6;
    }
  }
  rapidjson::Value state(rapidjson::kObjectType);
  state.AddMember("tasks", tasks, a);
  doc.AddMember("sv_state", state, a);
  doc.AddMember("sv_day_notes", notes, a);
  rapidjson::Value settings(rapidjson::kObjectType);
  settings.AddMember("language", "pt", a);
  settings.AddMember("theme", "aurora", a);
  doc.AddMember("sv_settings", settings, a);
  return doc;
}

// Takes a copy, so the caller's order is kept. For an even count it returns the upper of the two
// middle values; for 7 runs it returns index 3.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <class F>
double time_ms(F&& f) {
  // Elapsed time of one call on the steady clock, in fractional milliseconds.
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Writes the whole text, looping because write may return short, then fsyncs so the bytes reach
// the disk. Any failure aborts, so a broken run never prints a time.
void write_and_sync(const fs::path& path, const vesk::store::Text& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) std::abort();
  ::close(fd);
}

}  // namespace

int main() {
  // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable string.
  std::string pattern = (fs::temp_directory_path() / "vesk-store-bench-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  std::printf("folder %s, median of %d runs\n", dir.c_str(), kRuns);
  std::printf("%8s %10s %14s %14s %14s %8s\n", "MiB", "bytes", "serialise ms", "set_all ms",
              "floor ms", "ratio");

  for (const size_t mib : {1, 10, 20}) {
    const rapidjson::Document doc = make_snapshot(mib * 1024 * 1024);
    vesk::store::Text text;
    // Serialising once up front gives the exact bytes the floor writes, so both sides of the ratio
    // handle text of the same size.
    if (!vesk::store::serialise_snapshot(doc, text)) {
      std::printf("%8zu snapshot refused\n", mib);
      continue;
    }
    // Each size starts from an empty folder, so no files left by the previous size are present.
    fs::remove_all(dir);
    fs::create_directories(dir);
    vesk::store::Store store(dir);
    store.load();
    store.set_all(doc);  // so that every timed write also makes a backup

    std::vector<double> serialise, set_all, floor;
    for (int run = 0; run < kRuns; ++run) {
      serialise.push_back(time_ms([&] {
        vesk::store::Text out;
        vesk::store::serialise_snapshot(doc, out, text.size());
      }));
      set_all.push_back(time_ms([&] {
        if (!store.set_all(doc)) std::abort();
      }));
      // The floor is two files, each fully written and flushed.
      floor.push_back(time_ms([&] {
        write_and_sync(dir / "floor.tmp", text);
        write_and_sync(dir / "floor.bak", text);
      }));
    }
    const double s = median(set_all);
    const double f = median(floor);
    // The ratio is the median set_all over the median floor: 2.00x means set_all took twice as
    // long as two plain flushed writes.
    std::printf("%8zu %10zu %14.1f %14.1f %14.1f %7.2fx\n", mib, text.size(), median(serialise), s,
                f, s / f);
  }
  fs::remove_all(dir);
  return 0;
}
