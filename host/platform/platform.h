// Everything that touches the desktop, behind one narrow interface. linux/ implements it
// (XDG folders, flock; GTK services in *_gtk.cpp files).
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace vesk::platform {

inline constexpr const char* kAppId = "com.tevandor.vesk";

// The per-user data folder: $XDG_DATA_HOME/com.tevandor.vesk (default ~/.local/share/...).
// nullopt when no home can be found.
std::optional<std::filesystem::path> data_dir();

// Where the web view keeps its profile (local storage) and its cache.
std::optional<std::filesystem::path> web_profile_dir();
std::optional<std::filesystem::path> web_cache_dir();

// Creates `dir` and missing parents; false with the system's error text otherwise.
bool create_directories(const std::filesystem::path& dir, std::string& error);

// An exclusive lock on a data folder, held for the life of the object, so two copies of the
// program never write the same data file (the guard that holds without a session bus).
class DataDirLock {
 public:
  // nullopt when another process holds it (error says so) or the lock file cannot be made.
  static std::optional<DataDirLock> acquire(const std::filesystem::path& dir, std::string& error);
  DataDirLock(DataDirLock&& other) noexcept;
  DataDirLock& operator=(DataDirLock&& other) noexcept;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Desktop services reached by commands (window, clipboard, links, autostart, notifications).
// Only the desktop program has one; vesk-serve passes none.
class Desktop {
 public:
  virtual ~Desktop() = default;
};

}  // namespace vesk::platform
