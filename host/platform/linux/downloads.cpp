// The Downloads folder and files created there without ever replacing one.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/platform.h"

namespace vesk::platform {
namespace {

// Only an absolute HOME is accepted; there is no fallback to the password database here.
std::optional<std::filesystem::path> home() {
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') return std::filesystem::path(h);
  return std::nullopt;
}

// One value of user-dirs.dirs: "$HOME/..." or an absolute path, in double quotes.
std::optional<std::filesystem::path> user_dir_value(std::string value, const std::filesystem::path& home_path) {
  // The value must be wrapped in double quotes. XDG_DOWNLOAD_DIR=/x, without quotes, is rejected
  // and the search goes on.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
  value = value.substr(1, value.size() - 2);
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash escapes the next character, which is kept without the backslash. A lone
    // backslash at the end is kept as it is.
    if (value[i] == '\\' && i + 1 < value.size()) {
      out += value[++i];
    } else {
      out += value[i];
    }
  }
  // "$HOME/Downloads" leaves rest "/Downloads" and gives home/Downloads. "$HOME" alone gives home.
  // "$HOMEX" is rejected. The slash is dropped before joining, because joining an absolute part
  // would replace home.
  if (out.rfind("$HOME", 0) == 0) {
    std::string rest = out.substr(5);
    if (!rest.empty() && rest[0] != '/') return std::nullopt;
    return rest.empty() ? home_path : home_path / rest.substr(1);
  }
  // Any other value must be absolute; relative values are rejected.
  if (!out.empty() && out[0] == '/') return std::filesystem::path(out);
  return std::nullopt;
}

std::string clean_name(const std::string& name) {
  // Keeps only the part after the last '/', so a name can never point into another folder.
  std::string base = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
  std::string out;
  // Control bytes are replaced: "a/b\x01.txt" becomes "b_.txt". An empty result, ".", or ".."
  // becomes "download".
  for (unsigned char c : base) out += (c < 0x20 || c == 0x7f) ? '_' : static_cast<char>(c);
  if (out.empty() || out == "." || out == "..") out = "download";
  return out;
}

}  // namespace

// Reads user-dirs.dirs from the config folder. The first usable XDG_DOWNLOAD_DIR line wins, and
// malformed ones are skipped. A missing file, or no usable line, gives $HOME/Downloads. The folder
// is not checked to exist.
std::optional<std::filesystem::path> downloads_dir() {
  auto home_path = home();
  if (!home_path) return std::nullopt;
  std::filesystem::path config;
  if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && c[0] == '/') {
    config = c;
  } else {
    config = *home_path / ".config";
  }
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOWNLOAD_DIR=";
    auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
    if (auto dir = user_dir_value(value, *home_path)) return dir;
  }
  return *home_path / "Downloads";
}

std::optional<std::filesystem::path> create_unique_file(const std::filesystem::path& dir,
                                                        const std::string& name, std::string& error) {
  const std::filesystem::path wanted = clean_name(name);
  const std::string stem = wanted.stem().string();
  const std::string ext = wanted.extension().string();
  // "report.pdf" is tried first, then "report (1).pdf", "report (2).pdf", and so on up to n =
  // 9999. The file found is created empty and its path is returned.
  for (int n = 0; n < 10000; ++n) {
    const std::filesystem::path candidate =
        dir / (n == 0 ? wanted.string() : stem + " (" + std::to_string(n) + ")" + ext);
    // O_EXCL makes the check and the creation one step, so two downloads never get one name.
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    // Any error other than "exists" (missing folder, no permission) stops the search at once
    // instead of trying more names.
    if (errno != EEXIST) {
      error = std::string(std::strerror(errno)) + " (" + candidate.string() + ")";
      return std::nullopt;
    }
  }
  error = "No free file name for " + wanted.string() + " in " + dir.string();
  return std::nullopt;
}

// The file must not exist yet. On a write or fsync failure the partial file is closed and removed,
// so no truncated file is left behind.
bool write_new_file(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
  const auto fail = [&](const char* what) {
    error = std::string(what) + " " + path.string() + ": " + std::strerror(errno);
    return false;
  };
  // O_EXCL: an existing file of that name is an error, never opened or replaced.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail("Cannot create");
  const auto discard = [&](const char* what) {
    // fail runs before close and unlink so that the message carries the errno of the failed write
    // or fsync and not one set by the cleanup.
    const bool result = fail(what);
    ::close(fd);
    ::unlink(path.c_str());
    return result;
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return discard("Cannot write");
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return discard("Cannot flush");
  // Closing can report a deferred write error, so a failed close also removes the file.
  if (::close(fd) != 0) {
    const bool result = fail("Cannot close");
    ::unlink(path.c_str());
    return result;
  }
  return true;
}

}  // namespace vesk::platform
