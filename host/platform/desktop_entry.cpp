/*
 * Builds and reads the XDG desktop entries for the program's launcher and its start-with-session
 * entry. program_entry assembles the entry text: exec_argument quotes the executable, and
 * escape_entry_value then escapes each value for the file. autostart_set writes that text through
 * write_file_replacing with an autostart key added, or removes the file. autostart_enabled reads
 * the file back and judges it with entry_is_shown. The folder helpers take an XDG variable only
 * when it holds an absolute path, and otherwise use a default under HOME.
 */
#include "platform/desktop_entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/platform.h"

namespace vesk::platform {
namespace fs = std::filesystem;
namespace {

// A relative value is ignored: XDG_CONFIG_HOME="cfg" gives $HOME/.config. If HOME is also unset or
// relative, the result is nullopt, and both folder helpers then return nullopt.
std::optional<fs::path> xdg_base(const char* variable, const char* fallback) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return fs::path(home) / fallback;
  return std::nullopt;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // A trailing carriage return is trimmed so that files with CRLF line endings parse like LF ones.
  // Only spaces and tabs are trimmed at the front.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool is_key(std::string_view key) {
  // Name, optionally followed by a locale in brackets.
  const size_t bracket = key.find('[');
  std::string_view name = key.substr(0, bracket);
  if (name.empty()) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
      return false;
    }
  }
  // The locale must be non-empty and the key must end in "]". "Name[de]" has its bracket at 4 and
  // size 8 > 6, so it passes. "Name[]" has size 6, which is not > 6, so it fails. The locale's
  // characters are not checked.
  return bracket == std::string_view::npos || (key.back() == ']' && key.size() > bracket + 2);
}

}  // namespace

// Example: /opt/a$b%c becomes "/opt/a\$b%%c" with its quotes. The % is doubled because Exec treats
// % as a field code. program_entry then escapes this result again for the entry line, so one
// backslash in the path ends up as four in the file.
std::string exec_argument(std::string_view path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

std::string escape_entry_value(std::string_view value) {
  std::string out;
  // Only a space at index 0 becomes \s, because readers trim leading white space from values (trim
  // in entry_is_shown does this). Spaces elsewhere are written as they are.
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\r')
      out += "\\r";
    else if (c == ' ' && i == 0)
      out += "\\s";
    else
      out += c;
  }
  return out;
}

std::string program_entry(const fs::path& executable, const fs::path& icon) {
  std::string out = "[Desktop Entry]\n";
  out += "Type=Application\n";
  out += "Version=1.5\n";
  out += "Name=Vesk\n";
  out += "Comment=Vesk - Gestor de Tarefas e Foco\n";
  // The order matters: the path is quoted for Exec first, then the whole quoted argument is
  // escaped as an entry value.
  out += "Exec=" + escape_entry_value(exec_argument(executable.string())) + "\n";
  out += "Icon=" + escape_entry_value(icon.string()) + "\n";
  out += "Terminal=false\n";
  out += "Categories=Office;ProjectManagement;\n";
  // Uses the same kAppId that folders.cpp uses for the data folders and that send_notification
  // passes as its desktop-entry hint.
  out += std::string("StartupWMClass=") + kAppId + "\n";
  return out;
}

// The file is rejected if a non-comment line comes before the first group, if the first group is
// not "Desktop Entry", or if any key line in any group lacks '=' or has a bad key. It is also
// rejected if a key repeats inside the main group. Only main-group values count. The entry must
// have a Name, Type=Application and a non-empty Exec. Hidden=true makes it not shown, so a hidden
// autostart entry counts as disabled.
bool entry_is_shown(std::string_view content) {
  std::istringstream lines{std::string(content)};
  std::string line;
  bool seen_group = false;
  bool in_main = false;
  std::set<std::string> keys;
  std::string type, exec, hidden;
  bool has_name = false;
  while (std::getline(lines, line)) {
    std::string_view l = trim(line);
    if (l.empty() || l.front() == '#') continue;
    if (l.front() == '[') {
      // "[]" (size 2) and an unclosed "[Desktop Entry" both reject the whole file.
      if (l.back() != ']' || l.size() < 3) return false;
      const std::string_view group = l.substr(1, l.size() - 2);
      if (!seen_group && group != "Desktop Entry") return false;
      seen_group = true;
      in_main = group == "Desktop Entry";
      continue;
    }
    if (!seen_group) return false;
    const size_t eq = l.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string key(trim(l.substr(0, eq)));
    if (!is_key(key)) return false;
    if (!in_main) continue;
    // Keys are compared whole, so "Name" and "Name[fr]" are different keys and do not clash.
    if (!keys.insert(key).second) return false;
    const std::string value(trim(l.substr(eq + 1)));
    if (key == "Type")
      type = value;
    else if (key == "Exec")
      exec = value;
    else if (key == "Name")
      has_name = true;
    else if (key == "Hidden")
      hidden = value;
  }
  if (!seen_group || !has_name || type != "Application" || exec.empty()) return false;
  return hidden != "true";
}

std::optional<fs::path> autostart_dir() {
  auto base = xdg_base("XDG_CONFIG_HOME", ".config");
  if (!base) return std::nullopt;
  return *base / "autostart";
}

std::optional<fs::path> applications_dir() {
  auto base = xdg_base("XDG_DATA_HOME", ".local/share");
  if (!base) return std::nullopt;
  return *base / "applications";
}

std::optional<fs::path> executable_path() {
  std::error_code ec;
  // /proc/self/exe is a link to the running binary; reading it gives an absolute path, or an error
  // when the link is unavailable.
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  if (ec || path.empty()) return std::nullopt;
  return path;
}

bool write_file_replacing(const fs::path& file, std::string_view content) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return false;
  const fs::path temporary = file.string() + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    written += static_cast<size_t>(n);
  }
  // A write error other than EINTR stops the loop early, so `written` falls short and `ok` is
  // false. fsync runs before the rename so that the renamed file already holds its data.
  const bool ok = written == content.size() && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool autostart_enabled(const fs::path& entry_file) {
  std::ifstream in(entry_file, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  return entry_is_shown(content.str());
}

bool autostart_set(const fs::path& entry_file, bool enable, const fs::path& executable,
                   const fs::path& icon) {
  if (enable) {
    std::string entry = program_entry(executable, icon);
    // Appended after the program entry so the autostart file carries the same fields as the
    // launcher entry.
    entry += "X-GNOME-Autostart-enabled=true\n";
    return write_file_replacing(entry_file, entry);
  }
  std::error_code ec;
  // The error from remove is ignored. The result is judged by symlink_status, so a symlink, even a
  // dangling one, still counts as present.
  fs::remove(entry_file, ec);
  // A missing entry is what we want; an entry that could not be removed still starts Vesk.
  return !fs::exists(fs::symlink_status(entry_file, ec));
}

}  // namespace vesk::platform
