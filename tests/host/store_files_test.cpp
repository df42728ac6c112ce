// What the data folder may hold besides our own files: links planted under our names, a byte
// order mark, files nested too deep, a full disk, a folder others may enter or nobody may write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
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

// Runs `body` in a child process whose files may be at most `limit` bytes; its exit status.
template <typename Body>
int with_file_size_limit(rlim_t limit, Body body) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(StoreFiles, AFailedWriteKeepsTheBackupWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path data = dir.path() / vesk::store::kDataFileName;
  const fs::path backup = dir.path() / vesk::store::kBackupFileName;
  write_file(data, state_with("current"));
  write_file(backup, state_with("older"));
  // New content that cannot fit, as on a full disk.
  const int status = with_file_size_limit(1024 * 1024, [&] {
    Store store(dir.path());
    store.load();
    return set_all(store, state_with(std::string(3 * 1024 * 1024, 'x'))) ? 1 : 0;
  });
  EXPECT_EQ(status, 0) << "the write should have failed";
  EXPECT_EQ(read_file(backup), state_with("older"));
  EXPECT_EQ(read_file(data), state_with("current"));
  EXPECT_EQ(count_with_prefix(dir.path(), vesk::store::kTempFileName), 0);
}

TEST(StoreFiles, ThePreviousVersionIsKeptWithoutWritingItAgain) {
  TempDir dir;
  const fs::path data = dir.path() / vesk::store::kDataFileName;
  const fs::path backup = dir.path() / vesk::store::kBackupFileName;
  // A current file bigger than any file this writer may write: only a second name can keep it.
  const std::string big = state_with(std::string(3 * 1024 * 1024, 'x'));
  write_file(data, big);
  write_file(backup, state_with("older"));
  const int status = with_file_size_limit(1024 * 1024, [&] {
    Store store(dir.path());
    store.load();
    return set_all(store, state_with("new")) ? 0 : 1;
  });
  EXPECT_EQ(status, 0) << "the write should have succeeded";
  EXPECT_EQ(read_file(data), state_with("new"));
  EXPECT_EQ(read_file(backup), big);
  struct stat info {};
  ASSERT_EQ(::lstat(backup.c_str(), &info), 0);
  EXPECT_EQ(info.st_nlink, 1u) << "the backup shares its file with no other name";
  EXPECT_EQ(count_with_prefix(dir.path(), vesk::store::kTempFileName), 0);
}

// A write interrupted between keeping the backup and placing the new file leaves the data file
// and the backup as two names of one file; the next write goes on from there.
TEST(StoreFiles, ADataFileSharedWithTheBackupIsStillKeptByName) {
  TempDir dir;
  TempDir elsewhere;
  const fs::path data = dir.path() / vesk::store::kDataFileName;
  const fs::path backup = dir.path() / vesk::store::kBackupFileName;
  write_file(data, state_with("A"));
  ASSERT_EQ(::link(data.c_str(), backup.c_str()), 0);
  Store store(dir.path());
  store.load();
  ASSERT_TRUE(set_all(store, state_with("B")));
  EXPECT_EQ(read_file(data), state_with("B"));
  EXPECT_EQ(read_file(backup), state_with("A"));
  EXPECT_EQ(count_with_prefix(dir.path(), vesk::store::kTempFileName), 0);
  // A name outside our own on the data file: the backup is a copy, so it cannot change through it.
  const fs::path outside = elsewhere.path() / "outside";
  ASSERT_EQ(::link(data.c_str(), outside.c_str()), 0);
  ASSERT_TRUE(set_all(store, state_with("C")));
  write_file(outside, state_with("changed outside"));
  EXPECT_EQ(read_file(backup), state_with("B"));
  EXPECT_EQ(read_file(data), state_with("C"));
}

// A small file system of its own, mounted in a private mount namespace of a child process; 77
// when this machine allows no such namespace.
template <typename Body>
int on_small_file_system(const fs::path& where, size_t bytes, Body body) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
      auto put = [](const char* file, const std::string& text) {
        std::ofstream out(file);
        out << text;
        return static_cast<bool>(out.flush());
      };
      put("/proc/self/setgroups", "deny");
      if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        ::_exit(77);
      }
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) != 0) ::_exit(77);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(StoreFiles, ASaveNeedsRoomForOneCopyOfTheData) {
  TempDir dir;
  constexpr size_t kSize = 300 * 1024;
  const auto filled = [](char c) { return state_with(std::string(kSize, c)); };
  // 1 MB holds the data file and its backup with room for one more copy, not two.
  const int status = on_small_file_system(dir.path(), 1024 * 1024, [&] {
    const fs::path data = dir.path() / vesk::store::kDataFileName;
    const fs::path backup = dir.path() / vesk::store::kBackupFileName;
    write_file(data, filled('a'));
    write_file(backup, filled('b'));
    Store store(dir.path());
    store.load();
    for (char c : {'c', 'd', 'e'}) {
      const auto space = fs::space(dir.path());
      if (space.available < kSize || space.available >= 2 * kSize) return 2;
      const std::string before = read_file(data);
      if (!set_all(store, filled(c))) return 3;
      if (read_file(data) != filled(c) || read_file(backup) != before) return 4;
    }
    return count_with_prefix(dir.path(), vesk::store::kTempFileName) == 0 ? 0 : 5;
  });
  if (status == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(status, 0) << "2: the free space was not as planned; 3: a save failed; "
                          "4: wrong content; 5: a temporary file was left";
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
