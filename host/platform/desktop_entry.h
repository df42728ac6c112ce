// XDG desktop entries: the program's launcher entry and its start-with-session entry. Written
// with the entry format's escaping; read back to tell whether an entry is valid and shown.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::platform {

inline constexpr const char* kDesktopEntryName = "com.tevandor.vesk.desktop";

// `path` as one Exec argument: in double quotes, with ", `, $ and \ escaped, % doubled.
std::string exec_argument(std::string_view path);
// A value escaped for a desktop entry line (\\, \n, \t, \r, and a leading space as \s).
std::string escape_entry_value(std::string_view value);

// The program's entry: name "Vesk", the icon file, the executable in quotes.
std::string program_entry(const std::filesystem::path& executable,
                          const std::filesystem::path& icon);

// True when `content` is a valid desktop entry of an application that is not hidden.
bool entry_is_shown(std::string_view content);

// $XDG_CONFIG_HOME/autostart and $XDG_DATA_HOME/applications (defaults under the home folder).
std::optional<std::filesystem::path> autostart_dir();
std::optional<std::filesystem::path> applications_dir();
// The running program (/proc/self/exe).
std::optional<std::filesystem::path> executable_path();

// Replaces `file` whole (temporary file, then rename), creating missing folders.
bool write_file_replacing(const std::filesystem::path& file, std::string_view content);

// Start with the session: enabled exactly when `entry_file` holds a valid, shown entry.
bool autostart_enabled(const std::filesystem::path& entry_file);
// Enabling writes the entry; disabling removes it and is true once no entry is left.
bool autostart_set(const std::filesystem::path& entry_file, bool enable,
                   const std::filesystem::path& executable, const std::filesystem::path& icon);

}  // namespace vesk::platform
