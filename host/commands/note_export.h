// Exporting a general note: the file-name rule and the exclusive write into a folder. Plain
// functions with no toolkit, so the host tests and vesk-serve use them as they are.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::commands {

// The largest document accepted, inclusive: 50 MiB.
inline constexpr std::size_t kGeneralNoteExportLimit = 50u * 1024u * 1024u;
inline constexpr const char* kGeneralNoteTooLarge = "Note exceeds the 50 MB export limit";

// The title's letters and digits of any script, "-" and "_", in order, at most 60 of them;
// "untitled" when none is left. Everything else (spaces, punctuation, "/", ".") is dropped,
// so the stem can never name a folder.
std::string general_note_title_stem(std::string_view title);

// "vesk-note-<stem>-<nanoseconds>.html".
std::string general_note_file_name(std::string_view title, uint64_t nanoseconds);

// Writes `html` as a new file in `dir` (created with its parents when missing), named from
// `title` and `nanoseconds`. Never replaces a file; the bytes are flushed to the disk before the
// path is returned. nullopt with an error text naming the cause otherwise; a partly written
// file is removed.
std::optional<std::filesystem::path> write_general_note(std::string_view html,
                                                        std::string_view title,
                                                        const std::filesystem::path& dir,
                                                        uint64_t nanoseconds, std::string& error);

}  // namespace vesk::commands
