// Start with the session: the XDG autostart entry Vesk writes, and how an entry is read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/desktop_entry.h"

namespace fs = std::filesystem;
using namespace vesk::platform;

namespace {

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class AutostartEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vesk-autostart-XXXXXX";
    dir_ = mkdtemp(pattern);
    entry_ = dir_ / "autostart" / kDesktopEntryName;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  fs::path entry_;
};

}  // namespace

TEST_F(AutostartEntry, EnableWritesQuotedExecutableAndDisableTwiceAnswersTrue) {
  EXPECT_FALSE(autostart_enabled(entry_));
  ASSERT_TRUE(autostart_set(entry_, true, "/opt/My Apps/vesk", "/data/icon.png"));
  EXPECT_TRUE(autostart_enabled(entry_));
  const std::string content = read_all(entry_);
  EXPECT_NE(content.find("\nExec=\"/opt/My Apps/vesk\"\n"), std::string::npos) << content;
  EXPECT_NE(content.find("\nName=Vesk\n"), std::string::npos);
  EXPECT_NE(content.find("\nIcon=/data/icon.png\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(entry_.string() + ".tmp"));

  EXPECT_TRUE(autostart_set(entry_, false, {}, {}));
  EXPECT_FALSE(autostart_enabled(entry_));
  EXPECT_TRUE(autostart_set(entry_, false, {}, {}));
}

TEST_F(AutostartEntry, DisableThatCannotRemoveTheEntryAnswersFalse) {
  // A folder where the entry should be cannot be removed as a file: still starts, so not done.
  fs::create_directories(entry_ / "child");
  EXPECT_FALSE(autostart_set(entry_, false, {}, {}));
}

TEST(DesktopEntryText, EscapesExecArgumentsAndValues) {
  EXPECT_EQ(exec_argument("/usr/bin/vesk"), "\"/usr/bin/vesk\"");
  EXPECT_EQ(exec_argument("/a \"b\"/$x`y`\\z%u"), "\"/a \\\"b\\\"/\\$x\\`y\\`\\\\z%%u\"");
  // The Exec value is then escaped as a string: each backslash doubles again.
  EXPECT_EQ(escape_entry_value(exec_argument("/a\\b")), "\"/a\\\\\\\\b\"");
  EXPECT_EQ(escape_entry_value("line\nnext\ttab"), "line\\nnext\\ttab");
  EXPECT_EQ(escape_entry_value(" lead"), "\\slead");
  const std::string entry = program_entry("/odd\npath/vesk", "/i.png");
  EXPECT_NE(entry.find("Exec=\"/odd\\npath/vesk\"\n"), std::string::npos) << entry;
  EXPECT_TRUE(entry_is_shown(entry));
}

TEST(DesktopEntryText, EnabledOnlyForAValidShownApplicationEntry) {
  const std::string good = "[Desktop Entry]\nType=Application\nName=Vesk\nExec=\"/v\"\n";
  const struct {
    std::string content;
    bool shown;
  } cases[] = {
      {good, true},
      {"# comment\n\n" + good + "Name[pt]=Vesk\n[Desktop Action x]\nName=X\n", true},
      {good + "Hidden=true\n", false},
      {good + "Hidden=false\n", true},
      {"", false},
      {"Type=Application\nName=Vesk\nExec=v\n", false},           // no group
      {"[Other]\n" + good, false},                                // wrong first group
      {"[Desktop Entry]\nName=Vesk\nExec=v\n", false},            // no Type
      {"[Desktop Entry]\nType=Link\nName=Vesk\nURL=x\n", false},  // not an application
      {"[Desktop Entry]\nType=Application\nExec=v\n", false},     // no Name
      {"[Desktop Entry]\nType=Application\nName=Vesk\n", false},  // no Exec
      {good + "garbage line\n", false},
      {good + "Name=Again\n", false},  // duplicate key
      {good + "Bad Key=1\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(entry_is_shown(c.content), c.shown) << c.content;
}
