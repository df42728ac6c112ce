/*
 * Turns a note title into a file-name stem and writes an exported HTML document into a folder
 * under a name that also carries a nanosecond count. general_note_title_stem walks the title one
 * code point at a time with ICU and keeps only letters, digits, "-" and "_".
 * general_note_file_name wraps that stem in the fixed prefix and suffix. write_general_note checks
 * the size, creates the folder and leaves the exclusive write to the platform layer.
 */
#include "commands/note_export.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <system_error>

#include "platform/platform.h"

namespace vesk::commands {
namespace {

// Counts kept code points, not bytes: sixty Devanagari letters take 180 bytes.
constexpr int kStemLimit = 60;

// Letters and digits in Unicode's sense: the Alphabetic property (which keeps the vowel
// signs of Indic scripts) or any Number category.
bool keeps(UChar32 c) {
  if (c == '-' || c == '_') return true;
  return u_isUAlphabetic(c) || (U_GET_GC_MASK(c) & U_GC_N_MASK) != 0;
}

}  // namespace

std::string general_note_title_stem(std::string_view title) {
  std::string stem;
  int kept = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(title.data());
  const int32_t length = static_cast<int32_t>(title.size());
  for (int32_t i = 0; i < length && kept < kStemLimit;) {
    const int32_t start = i;
    UChar32 c;
    // U8_NEXT moves i past one sequence and sets c negative on a malformed one. The kept bytes are
    // copied from start to i unchanged, so "Rés umé!" gives "Résumé".
    U8_NEXT(bytes, i, length, c);
    if (c < 0 || !keeps(c)) continue;  // a broken byte sequence is dropped like punctuation
    stem.append(title.substr(start, i - start));
    ++kept;
  }
  // A title with nothing kept, such as "..." or "", becomes "untitled".
  return stem.empty() ? "untitled" : stem;
}

std::string general_note_file_name(std::string_view title, uint64_t nanoseconds) {
  return "vesk-note-" + general_note_title_stem(title) + "-" + std::to_string(nanoseconds) +
         ".html";
}

std::optional<std::filesystem::path> write_general_note(std::string_view html,
                                                        std::string_view title,
                                                        const std::filesystem::path& dir,
                                                        uint64_t nanoseconds, std::string& error) {
  // The limit is checked here as well, so a caller that skips its own check is still refused.
  if (html.size() > kGeneralNoteExportLimit) {
    error = kGeneralNoteTooLarge;
    return std::nullopt;
  }
  std::error_code ec;
  // An existing folder is not an error; only a set ec stops the export.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "Cannot create the folder " + dir.string() + ": " + ec.message();
    return std::nullopt;
  }
  const std::filesystem::path path = dir / general_note_file_name(title, nanoseconds);
  // write_new_file fills `error` itself when it fails.
  if (!vesk::platform::write_new_file(path, html, error)) return std::nullopt;
  return path;
}

}  // namespace vesk::commands
