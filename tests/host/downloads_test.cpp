// The Downloads folder lookup and the file names that never replace an existing file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"

namespace fs = std::filesystem;
using namespace vesk::platform;

namespace {

class Downloads : public ::testing::Test {
 protected:
  // HOME and XDG_CONFIG_HOME point into a fresh mkdtemp folder, so downloads_dir reads only this
  // test's files. The old values are saved so TearDown can restore them.
  void SetUp() override {
    char pattern[] = "/tmp/vesk-downloads-XXXXXX";
    dir_ = mkdtemp(pattern);
    saved_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Kept separately so that a variable which was unset before is unset again, rather than set to
    // an empty value.
    had_config_ = config != nullptr;
    saved_config_ = config ? config : "";
    setenv("HOME", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "cfg").c_str(), 1);
    fs::create_directories(dir_ / "cfg");
  }
  void TearDown() override {
    setenv("HOME", saved_home_.c_str(), 1);
    if (had_config_) setenv("XDG_CONFIG_HOME", saved_config_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(dir_);
  }
  // The temporary ofstream closes at the end of the statement, so the file is complete before the
  // next downloads_dir call.
  void user_dirs(const std::string& text) { std::ofstream(dir_ / "cfg" / "user-dirs.dirs") << text; }
  static std::string read_all(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
  std::string saved_home_;
  std::string saved_config_;
  bool had_config_ = false;
};

}  // namespace

TEST_F(Downloads, FolderComesFromUserDirsElseHomeDownloads) {
  // Without a user-dirs.dirs file, the folder falls back to HOME/Downloads.
  EXPECT_EQ(downloads_dir(), dir_ / "Downloads");
  // $HOME is replaced by the test's home, and only the XDG_DOWNLOAD_DIR line is used.
  user_dirs("# comment\nXDG_DESKTOP_DIR=\"$HOME/Ambiente\"\nXDG_DOWNLOAD_DIR=\"$HOME/Transferências\"\n");
  EXPECT_EQ(downloads_dir(), dir_ / "Transferências");
  user_dirs("XDG_DOWNLOAD_DIR=\"/srv/shared dl\"\n");
  EXPECT_EQ(downloads_dir(), fs::path("/srv/shared dl"));
  // A value that is neither quoted nor absolute is ignored, so the fallback applies again.
  user_dirs("XDG_DOWNLOAD_DIR=relative/path\n");  // not a usable value
  EXPECT_EQ(downloads_dir(), dir_ / "Downloads");
}

TEST_F(Downloads, UniqueNamesCountUpAndNeverTouchExistingFiles) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  std::ofstream(out / "vesk-notas-2026-02.html") << "keep me";
  std::string error;
  auto first = create_unique_file(out, "vesk-notas-2026-02.html", error);
  ASSERT_TRUE(first) << error;
  // The counter goes before the extension and starts at 1.
  EXPECT_EQ(*first, out / "vesk-notas-2026-02 (1).html");
  auto second = create_unique_file(out, "vesk-notas-2026-02.html", error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(*second, out / "vesk-notas-2026-02 (2).html");
  EXPECT_EQ(read_all(out / "vesk-notas-2026-02.html"), "keep me");
  // The new file exists and is empty, so its name is taken. That is why the second call moved on
  // to (2).
  EXPECT_EQ(fs::file_size(*first), 0u);
}

TEST_F(Downloads, NamesLoseFolderPartsAndAMissingFolderIsAnError) {
  std::string error;
  // Folder parts of the name are dropped and only the last component is used, inside dir_.
  auto path = create_unique_file(dir_, "../../etc/evil.html", error);
  ASSERT_TRUE(path) << error;
  EXPECT_EQ(*path, dir_ / "evil.html");
  // A name with nothing usable left becomes "download".
  auto dotted = create_unique_file(dir_, "..", error);
  ASSERT_TRUE(dotted) << error;
  EXPECT_EQ(*dotted, dir_ / "download");
  // A missing folder yields no path, and the error text names that folder.
  EXPECT_FALSE(create_unique_file(dir_ / "missing", "a.html", error));
  EXPECT_NE(error.find("missing"), std::string::npos);
}
