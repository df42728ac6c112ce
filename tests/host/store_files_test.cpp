// What the data folder may hold besides our own files: links planted under our names, a byte
// order mark, files nested too deep, a full disk, a folder others may enter or nobody may write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "json/json.h"
#include "temp_files.h"
#include "platform/platform.h"
#include "store/store.h"
#include "store/validity.h"

namespace fs = std::filesystem;
using vesk::store::Store;

namespace {

using vesk::testing::read_file;
using vesk::testing::TempDir;
using vesk::testing::write_file;

std::string state_with(const std::string& title) {
  return R"({"sv_state":{"tasks":[{"id":"1","title":")" + title + R"("}]}})";
}

bool set_all(Store& store, const std::string& json) {
  rapidjson::Document doc;
  if (!vesk::json::parse(json, doc)) return false;
  return store.set_all(doc);
}

// Names in the folder that begin with `prefix`.
int count_with_prefix(const fs::path& dir, const std::string& prefix) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) ++n;
  }
  return n;
}

std::string nested(int depth) {
  // {"sv_state":{"tasks":[]},"sv_deep":[[...]]}: the object is level 1, the list adds the rest.
  return R"({"sv_state":{"tasks":[]},"sv_deep":)" + std::string(depth - 1, '[') +
         std::string(depth - 1, ']') + "}";
}

TEST(StoreFiles, LinksPlantedUnderOurNamesAreReplacedNeverWrittenThrough) {
  TempDir dir;
  TempDir elsewhere;
  const fs::path data = dir.path() / vesk::store::kDataFileName;
  const fs::path backup = dir.path() / vesk::store::kBackupFileName;
  const fs::path temp = dir.path() / vesk::store::kTempFileName;
  const fs::path victim = elsewhere.path() / "victim";
  const fs::path hard_victim = elsewhere.path() / "hard-victim";
  const fs::path absent = elsewhere.path() / "absent";
  write_file(victim, "precious");
  write_file(hard_victim, "precious too");
  write_file(data, state_with("A"));

  Store store(dir.path());
  store.load();
  // Planted after the load, just before the writes.
  fs::create_symlink(absent, temp);
  ASSERT_EQ(::link(hard_victim.c_str(), backup.c_str()), 0);
  ASSERT_TRUE(set_all(store, state_with("B")));
  EXPECT_EQ(read_file(hard_victim), "precious too");
  fs::remove(backup);
  fs::create_symlink(victim, backup);
  ASSERT_TRUE(set_all(store, state_with("C")));

  EXPECT_EQ(read_file(victim), "precious");
  EXPECT_EQ(read_file(hard_victim), "precious too");
  EXPECT_FALSE(fs::exists(absent)) << "a dangling link's target was created";
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(backup)));
  EXPECT_EQ(read_file(backup), state_with("B"));
  EXPECT_EQ(read_file(data), state_with("C"));
  // The lock is never taken through a link either.
  fs::create_symlink(victim, dir.path() / ".vesk.lock");
  std::string error;
  EXPECT_FALSE(vesk::platform::DataDirLock::acquire(dir.path(), error));
  EXPECT_EQ(read_file(victim), "precious");
}

TEST(StoreFiles, AFailedWriteKeepsTheBackupWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path data = dir.path() / vesk::store::kDataFileName;
  const fs::path backup = dir.path() / vesk::store::kBackupFileName;
  // A big current file whose copy cannot fit, as on a full disk.
  const std::string big = state_with(std::string(3 * 1024 * 1024, 'x'));
  write_file(data, big);
  write_file(backup, state_with("older"));

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024 * 1024, 1024 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Store store(dir.path());
    store.load();
    const bool written = set_all(store, state_with("new"));
    ::_exit(written ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have failed";
  EXPECT_EQ(read_file(backup), state_with("older"));
  EXPECT_EQ(read_file(data), big);
  EXPECT_EQ(count_with_prefix(dir.path(), vesk::store::kTempFileName), 0);
}

TEST(StoreFiles, AByteOrderMarkIsAcceptedAndNotWrittenBack) {
  TempDir dir;
  const fs::path data = dir.path() / vesk::store::kDataFileName;
  write_file(data, "\xEF\xBB\xBF" + state_with("newer"));
  write_file(dir.path() / vesk::store::kBackupFileName, state_with("older"));
  Store store(dir.path());
  store.load();
  std::string shown, error;
  ASSERT_TRUE(store.get_all(shown, error)) << error;
  EXPECT_EQ(shown, state_with("newer"));
  EXPECT_FALSE(store.damaged_copy());
  ASSERT_TRUE(set_all(store, state_with("next")));
  EXPECT_EQ(read_file(data), state_with("next"));
  EXPECT_EQ(read_file(dir.path() / vesk::store::kBackupFileName), state_with("newer"));
}

TEST(StoreFiles, AnUnusableDataFileIsKeptAsideBeforeAnyWrite) {
  TempDir dir;
  const fs::path data = dir.path() / vesk::store::kDataFileName;
  const std::string damaged = R"({"sv_state":{"tasks":[)";
  write_file(data, damaged);
  write_file(dir.path() / vesk::store::kBackupFileName, state_with("older"));
  Store store(dir.path());
  store.load();
  ASSERT_TRUE(store.damaged_copy());
  EXPECT_EQ(store.damaged_copy()->rfind(vesk::store::kDamagedPrefix, 0), 0u);
  ASSERT_TRUE(set_all(store, state_with("next")));
  EXPECT_EQ(read_file(dir.path() / *store.damaged_copy()), damaged);
  EXPECT_EQ(count_with_prefix(dir.path(), vesk::store::kDamagedPrefix), 1);
  // Loading the same damaged file again reuses the copy instead of making another.
  write_file(data, damaged);
  Store again(dir.path());
  again.load();
  EXPECT_EQ(again.damaged_copy(), store.damaged_copy());
  EXPECT_EQ(count_with_prefix(dir.path(), vesk::store::kDamagedPrefix), 1);
}

TEST(StoreFiles, LoadingAndSavingShareOneNestingLimit) {
  TempDir dir;
  const fs::path data = dir.path() / vesk::store::kDataFileName;
  // As deep as allowed: loads, and saves again.
  write_file(data, nested(vesk::store::kMaxStoreDepth));
  Store store(dir.path());
  store.load();
  ASSERT_FALSE(store.load_error());
  std::string shown, error;
  ASSERT_TRUE(store.get_all(shown, error));
  EXPECT_EQ(shown, nested(vesk::store::kMaxStoreDepth));
  EXPECT_TRUE(set_all(store, shown));
  // One level deeper is refused when saving, and treated as damaged when loading.
  EXPECT_FALSE(set_all(store, nested(vesk::store::kMaxStoreDepth + 1)));
  write_file(data, nested(1500));
  Store deep(dir.path());
  deep.load();
  EXPECT_TRUE(deep.get_all(shown, error)) << "the backup should have been loaded";
  EXPECT_EQ(shown, nested(vesk::store::kMaxStoreDepth));
}

TEST(StoreFiles, FoldersAreCreatedForTheUserAlone) {
  TempDir dir;
  const fs::path deep = dir.path() / "a" / "b";
  std::string error;
  ASSERT_TRUE(vesk::platform::create_directories(deep, error)) << error;
  for (const fs::path& folder : {dir.path() / "a", deep}) {
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
}

TEST(StoreFiles, AFolderNobodyMayWriteOpensReadOnly) {
  TempDir dir;
  write_file(dir.path() / vesk::store::kDataFileName, state_with("A"));
  ::chmod(dir.path().c_str(), 0755);
  // Root may write anywhere: the check runs as an ordinary user.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    ::chmod(dir.path().c_str(), 0555);  // for a test running as its owner
    std::string error;
    auto lock = vesk::platform::DataDirLock::acquire(dir.path(), error);
    if (!lock || !lock->read_only()) ::_exit(1);
    Store store(dir.path());
    store.set_read_only(lock->read_only());
    store.load();
    std::string shown;
    if (!store.get_all(shown, error) || shown != state_with("A")) ::_exit(2);
    ::_exit(set_all(store, state_with("B")) ? 4 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(dir.path() / vesk::store::kDataFileName), state_with("A"));
}

}  // namespace
