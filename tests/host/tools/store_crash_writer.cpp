// Drives the store for the crash-safety test.
//   store_crash_writer write <folder> <first round>   replaces snapshots in a loop until killed
//   store_crash_writer print <round>                  prints the exact file text of one round
// Each round's snapshot is a few MiB and carries its round number, so the test can tell which
// one a data file holds and compare it byte for byte.
#include <rapidjson/document.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/snapshot.h"
#include "store/store.h"

namespace {

constexpr int kTasksPerSnapshot = 24000;                // about 3 MiB
constexpr auto kMaxRunTime = std::chrono::seconds(60);  // stops by itself if nobody kills it

rapidjson::Document snapshot(long round) {
  rapidjson::Document doc(rapidjson::kObjectType);
  auto& a = doc.GetAllocator();
  rapidjson::Value tasks(rapidjson::kArrayType);
  tasks.Reserve(kTasksPerSnapshot, a);
  for (int k = 0; k < kTasksPerSnapshot; ++k) {
    rapidjson::Value task(rapidjson::kObjectType);
    const std::string id = std::to_string(round) + "-" + std::to_string(k);
    const std::string title = "Tarefa " + std::to_string(k) + " da ronda " + std::to_string(round);
    task.AddMember("id", rapidjson::Value(id.c_str(), a), a);
    task.AddMember("title", rapidjson::Value(title.c_str(), a), a);
    task.AddMember("date", "2025-03-14", a);
    task.AddMember("done", (k + round) % 3 == 0, a);
    task.AddMember("duration", static_cast<int64_t>(k % 120), a);
    tasks.PushBack(task, a);
  }
  rapidjson::Value state(rapidjson::kObjectType);
  state.AddMember("tasks", tasks, a);
  state.AddMember("round", static_cast<int64_t>(round), a);
  doc.AddMember("sv_state", state, a);
  rapidjson::Value settings(rapidjson::kObjectType);
  settings.AddMember("round", static_cast<int64_t>(round), a);
  settings.AddMember("language", "pt", a);
  doc.AddMember("sv_settings", settings, a);
  return doc;
}

int usage() {
  std::fprintf(stderr, "usage: store_crash_writer write <folder> <first round> | print <round>\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "print") {
    vesk::store::Text text;
    if (!vesk::store::serialise_snapshot(snapshot(std::atol(argv[2])), text)) return 1;
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (argc != 4 || std::string(argv[1]) != "write") return usage();

  vesk::store::Store store(argv[2]);
  store.load();
  if (store.load_error()) {
    std::fprintf(stderr, "store_crash_writer: %s\n", store.load_error()->c_str());
    return 3;
  }
  const auto deadline = std::chrono::steady_clock::now() + kMaxRunTime;
  for (long round = std::atol(argv[3]); std::chrono::steady_clock::now() < deadline; ++round) {
    if (!store.set_all(snapshot(round))) {
      std::fprintf(stderr, "store_crash_writer: round %ld was not written\n", round);
      return 2;
    }
  }
  return 0;
}
