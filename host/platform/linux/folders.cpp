/*
 * Resolves the program's per-user folders from the XDG base variables. Data lives in
 * XDG_DATA_HOME/kAppId, and the web profile is inside it. The web cache and the window-look file
 * live under XDG_CACHE_HOME/kAppId. Home comes from HOME, else the password database.
 * create_directories builds a path one component at a time with mode 0700.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/platform.h"

namespace vesk::platform {
namespace {

std::optional<std::filesystem::path> home_dir() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  // Used only when HOME is unset or relative; the entry's folder must also be absolute.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
    return pw->pw_dir;
  }
  return std::nullopt;
}

// An XDG base folder: the variable when it holds an absolute path, else the default under home.
std::optional<std::filesystem::path> xdg_dir(const char* variable, const char* fallback) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / fallback;
}

}  // namespace

std::optional<std::filesystem::path> data_dir() {
  auto base = xdg_dir("XDG_DATA_HOME", ".local/share");
  if (!base) return std::nullopt;
  return *base / kAppId;
}

std::optional<std::filesystem::path> web_profile_dir() {
  auto dir = data_dir();
  if (!dir) return std::nullopt;
  return *dir / "webview";
}

std::optional<std::filesystem::path> web_cache_dir() {
  auto base = xdg_dir("XDG_CACHE_HOME", ".cache");
  if (!base) return std::nullopt;
  return *base / kAppId / "webview";
}

std::optional<std::filesystem::path> window_look_file() {
  auto base = xdg_dir("XDG_CACHE_HOME", ".cache");
  if (!base) return std::nullopt;
  return *base / kAppId / "window-look";
}

bool create_directories(const std::filesystem::path& dir, std::string& error) {
  std::filesystem::path partial;
  // For /a/b it makes "/", then "/a", then "/a/b". EEXIST is accepted at every step, and existing
  // folders keep their own modes. A relative path is built from the working folder.
  for (const auto& part : dir) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      error = std::string(std::strerror(errno)) + " (" + partial.string() + ")";
      return false;
    }
  }
  struct stat info {};
  // EEXIST also covers an existing non-folder, so the final stat confirms that the full path
  // really is a folder.
  if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = "not a folder (" + dir.string() + ")";
    return false;
  }
  return true;
}

}  // namespace vesk::platform
