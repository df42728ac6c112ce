// Crash safety: a writer killed at random moments never leaves a data file that is damaged or
// that holds anything but one whole snapshot it wrote.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "json/json.h"
#include "store/store.h"
#include "store/validity.h"

namespace fs = std::filesystem;

namespace {

// The writer program is run in two ways here: `print <round>` prints the snapshot it writes for
// that round, and `write <dir> <first>` keeps writing snapshots into the folder until it is
// killed.
const std::string kWriter = std::string(VESK_BINARY_DIR) + "/store_crash_writer";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives the exact bytes the writer stores for `round`, or an empty string when the pipe cannot
// open or the writer exits non-zero; an empty result never matches a real file.
std::string expected_snapshot(long round) {
  const std::string command = kWriter + " print " + std::to_string(round);
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string text;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
  return ::pclose(pipe) == 0 ? text : std::string();
}

TEST(StoreCrash, KilledWriterLeavesOneWholeSnapshot) {
  ASSERT_TRUE(fs::exists(kWriter)) << kWriter;
  std::string pattern = (fs::temp_directory_path() / "vesk-store-crash-XXXXXX").string();
  // mkdtemp fills in the XXXXXX inside the buffer itself, so `pattern` must be a writable string.
  const fs::path dir = ::mkdtemp(pattern.data());

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_ms(30, 500);

  // Building a snapshot takes the writer a while before its first write, longer on a busy
  // machine: the kills fall that much later, so they land inside the writes.
  const auto build_started = std::chrono::steady_clock::now();
  // Running `print` once both checks that the writer works and measures how long it takes to build
  // a snapshot.
  ASSERT_FALSE(expected_snapshot(0).empty());
  const auto build_time = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - build_started);

  constexpr int kRounds = 15;
  std::set<long> seen;
  for (int round = 0; round < kRounds; ++round) {
    // Each kill gets its own starting number, so kill 3 starts at 300000, and snapshots from
    // different kills never share a round.
    const std::string first = std::to_string(round * 100000L);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::execl(kWriter.c_str(), kWriter.c_str(), "write", dir.c_str(), first.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The kill comes after the measured build time plus 30 to 500 ms.
    std::this_thread::sleep_for(build_time + std::chrono::milliseconds(delay_ms(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own, status " << status;

    SCOPED_TRACE("kill " + std::to_string(round));
    // A fresh store reads what the killed writer left, as the next start of the program would.
    vesk::store::Store fresh(dir);
    fresh.load();
    ASSERT_FALSE(fresh.load_error());
    const fs::path data = dir / vesk::store::kDataFileName;
    // A missing data file is allowed only while no snapshot has been seen; once one was written,
    // it must never vanish.
    if (!fs::exists(data)) {
      ASSERT_TRUE(seen.empty()) << "the data file disappeared";
      continue;
    }
    const std::string text = read_file(data);
    ASSERT_TRUE(vesk::store::is_valid_store_text(text));
    rapidjson::Document doc;
    ASSERT_TRUE(vesk::json::parse(text, doc));
    const long written = doc["sv_settings"]["round"].GetInt64();
    // The round stored inside the file names the snapshot, and a byte-for-byte match with that
    // round's printed text shows the file is whole.
    ASSERT_EQ(text, expected_snapshot(written)) << "round " << written;
    std::string shown, error;
    ASSERT_TRUE(fresh.get_all(shown, error));
    EXPECT_EQ(shown, text);
    seen.insert(written);
    // The backup is never torn either: it is whole or it is the one before.
    const fs::path backup = dir / vesk::store::kBackupFileName;
    if (fs::exists(backup)) {
      const std::string kept = read_file(backup);
      rapidjson::Document backup_doc;
      ASSERT_TRUE(vesk::json::parse(kept, backup_doc)) << "torn backup, " << kept.size() << " bytes";
      ASSERT_EQ(kept, expected_snapshot(backup_doc["sv_settings"]["round"].GetInt64()));
    }
  }
  // Fewer than two rounds would mean the kills fell before the writes.
  EXPECT_GE(seen.size(), 2u) << "too few snapshots were written to show anything";
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
