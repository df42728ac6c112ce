// The general-note export: the file-name rule, the size limit and the command's exclusive write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "commands/app_context.h"
#include "commands/note_export.h"
#include "commands/registry.h"

namespace fs = std::filesystem;
using namespace vesk::commands;

namespace {

// mkdtemp replaces the six X characters of this writable local array in place and creates the
// directory, so each fixture starts with its own empty folder.
fs::path make_temp_dir() {
  char pattern[] = "/tmp/vesk-note-export-XXXXXX";
  return fs::path(mkdtemp(pattern));
}

// Reads in binary so the comparison is byte for byte, including UTF-8 text such as "Olá".
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder that does not exist counts as zero files, so the refused-write check holds whether or
// not the export created the folder before refusing.
size_t count_files(const fs::path& dir) {
  if (!fs::exists(dir)) return 0;
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

// The stem keeps letters and digits of any script, plus dash and underscore, and is cut to 60
// characters, not bytes: 59 'c' plus "çé" is 61 characters, so "ç" stays and "é" goes. Dots and
// slashes drop, so "../../etc" becomes "etc", and a title with nothing left becomes "untitled".
TEST(GeneralNoteFileName, StemKeepsLettersDigitsDashAndUnderscoreOfAnyScript) {
  const std::string sixty_one(61, 'a');
  const std::string hundred(100, 'b');
  const struct {
    std::string title;
    std::string stem;
  } cases[] = {
      {"Reunião de ação: orçamento", "Reuniãodeaçãoorçamento"},
      {"Σημειώσεις για το ταξίδι 2026", "Σημειώσειςγιατοταξίδι2026"},
      {"Plano 🚀 semanal ✨", "Planosemanal"},
      {"Notas/2026: (rascunho) final-v2_ok", "Notas2026rascunhofinal-v2_ok"},
      // Vowel signs are alphabetic and stay; the virama is a mark that is neither, so it goes.
      {"नमस्ते दुनिया", "नमसतेदुनिया"},
      {sixty_one, std::string(60, 'a')},
      {hundred, std::string(60, 'b')},
      {std::string(59, 'c') + "çé", std::string(59, 'c') + "ç"},  // counted in characters
      {"!!! ... ??? — ;;", "untitled"},
      {"../../etc", "etc"},
      {"/../..", "untitled"},
      {"", "untitled"},
      {"Untitled", "Untitled"},
  };
  // Streaming the title names the failing case in the test output.
  for (const auto& c : cases) {
    EXPECT_EQ(general_note_title_stem(c.title), c.stem) << c.title;
  }
  // The name is "vesk-note-", the stem, a dash, the number argument and ".html", so a traversal
  // title cannot leave the target folder.
  EXPECT_EQ(general_note_file_name("../../etc", 1765650000123456789ull),
            "vesk-note-etc-1765650000123456789.html");
}

// Each test gets a fresh temporary folder, which is removed with everything in it afterwards.
class GeneralNoteExport : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = make_temp_dir(); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The "Downloads" folder does not exist yet, so the successful write must create it.
TEST_F(GeneralNoteExport, FiftyMebibytesAreWrittenOneByteMoreIsRefusedAndWritesNothing) {
  const fs::path out = dir_ / "Downloads";
  std::string error;
  std::string html(kGeneralNoteExportLimit + 1, 'x');
  // One byte over the limit gives an empty result and an error, and writes no file.
  EXPECT_FALSE(write_general_note(html, "big", out, 1, error));
  EXPECT_EQ(error, "Note exceeds the 50 MB export limit");
  EXPECT_EQ(count_files(out), 0u);

  // Removing one byte leaves exactly kGeneralNoteExportLimit bytes, which must be accepted.
  html.pop_back();
  error.clear();
  const auto path = write_general_note(html, "big", out, 2, error);
  ASSERT_TRUE(path) << error;
  // The number argument, here 2, becomes the last part of the file name.
  EXPECT_EQ(*path, out / "vesk-note-big-2.html");
  EXPECT_EQ(fs::file_size(*path), kGeneralNoteExportLimit);
}

TEST_F(GeneralNoteExport, NeverReplacesAnExistingFile) {
  // Creates the very name the export would choose for title "Ideias" and number 7.
  std::ofstream(dir_ / "vesk-note-Ideias-7.html") << "keep me";
  std::string error;
  EXPECT_FALSE(write_general_note("<p>new</p>", "Ideias", dir_, 7, error));
  EXPECT_NE(error.find("vesk-note-Ideias-7.html"), std::string::npos) << error;
  // The error carries both the file name and the system's "File exists" text, and the existing
  // content must be left as it was.
  EXPECT_NE(error.find("File exists"), std::string::npos) << error;
  EXPECT_EQ(read_all(dir_ / "vesk-note-Ideias-7.html"), "keep me");
}

TEST_F(GeneralNoteExport, AFolderThatCannotBeMadeIsNamedInTheError) {
  // A regular file in the path makes "file/Downloads" impossible to create.
  std::ofstream(dir_ / "file") << "x";
  std::string error;
  EXPECT_FALSE(write_general_note("<p></p>", "a", dir_ / "file" / "Downloads", 1, error));
  EXPECT_NE(error.find("file/Downloads"), std::string::npos) << error;
}

// The command through the registry, as vesk-serve and the window call it: the XDG download
// folder of the running user, created when missing.
TEST_F(GeneralNoteExport, CommandWritesIntoTheXdgDownloadFolder) {
  // HOME and XDG_CONFIG_HOME are saved so they can be restored; the config pointer is kept so that
  // unset can be told apart from empty.
  const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string saved_config = config ? config : "";
  setenv("HOME", dir_.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir_ / "cfg").c_str(), 1);
  fs::create_directories(dir_ / "cfg");
  // The command expands $HOME to the temporary folder; "Transferências" does not exist yet, so the
  // command must create it.
  std::ofstream(dir_ / "cfg" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Transferências\"\n";

  Registry registry;
  AppContext context;
  register_all_commands(registry, context);
  // The title "Olá / mundo" gives the stem "Olámundo".
  const auto ok = registry.call("export_general_note",
                                R"({"html":"<h1>Olá</h1><p>texto</p>","title":"Olá / mundo"})");
  // A call without a title must fail and name the missing argument.
  const auto missing = registry.call("export_general_note", R"({"html":"<p></p>"})");

  // The environment is restored before any ASSERT, because a failing ASSERT returns early and
  // would leave the variables changed for later tests.
  setenv("HOME", saved_home.c_str(), 1);
  if (config)
    setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");

  ASSERT_TRUE(ok.ok) << ok.payload;
  // The payload is the path as a JSON string; the number at the end is not known in advance, so
  // only the quoted prefix is compared.
  const std::string prefix = "\"" + (dir_ / "Transferências" / "vesk-note-Olámundo-").string();
  EXPECT_EQ(ok.payload.rfind(prefix, 0), 0u) << ok.payload;
  // Dropping the first and last byte removes the quotes and leaves the path of the written file.
  const fs::path written = ok.payload.substr(1, ok.payload.size() - 2);
  EXPECT_EQ(read_all(written), "<h1>Olá</h1><p>texto</p>");
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.payload.find("title"), std::string::npos) << missing.payload;
}
