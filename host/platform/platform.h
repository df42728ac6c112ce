// Everything that touches the desktop, behind one narrow interface. linux/ implements it
// (XDG folders, flock; GTK services in *_gtk.cpp files).
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/colour.h"

namespace vesk::platform {

inline constexpr const char* kAppId = "com.tevandor.vesk";

// The per-user data folder: $XDG_DATA_HOME/com.tevandor.vesk (default ~/.local/share/...).
// nullopt when no home can be found.
std::optional<std::filesystem::path> data_dir();

// Where the web view keeps its profile (local storage) and its cache.
std::optional<std::filesystem::path> web_profile_dir();
std::optional<std::filesystem::path> web_cache_dir();
// The window's look from the last run (platform/window_look.h), beside the web view's cache.
std::optional<std::filesystem::path> window_look_file();

// True when OpenGL is known to run in software (LIBGL_ALWAYS_SOFTWARE, or GALLIUM_DRIVER naming
// a software rasteriser): the web view then paints without GPU compositing.
bool software_gl();

// The user's Downloads folder: XDG_DOWNLOAD_DIR from user-dirs.dirs (as `xdg-user-dir DOWNLOAD`
// reads it), else ~/Downloads. nullopt when no home can be found.
std::optional<std::filesystem::path> downloads_dir();

// Creates a new empty file for `name` in `dir` and returns its path: `name` itself, else
// "stem (1).ext", "stem (2).ext", ... An existing file is never opened or replaced. Any folder
// part of `name` is dropped. nullopt with the system's error text when no file can be made.
std::optional<std::filesystem::path> create_unique_file(const std::filesystem::path& dir,
                                                        const std::string& name, std::string& error);

// Writes `bytes` as the new file `path` (never replacing one), then flushes it to the disk.
// On any failure the partial file is removed and false comes back with an error text naming
// the cause and the path.
bool write_new_file(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// Creates `dir` and missing parents, each readable by the user alone (the folders hold the
// user's data); an existing `dir` that others may enter is narrowed the same way. False with
// the system's error text otherwise.
bool create_directories(const std::filesystem::path& dir, std::string& error);

// An exclusive lock on a data folder, held for the life of the object, so two copies of the
// program never write the same data file (the guard that holds without a session bus).
class DataDirLock {
 public:
  // nullopt when another process holds it (error says so) or the lock file cannot be opened.
  // A folder that cannot be written gives a read-only lock: nothing can be written there, so
  // a second reader is harmless, and the program shows the data without saving.
  static std::optional<DataDirLock> acquire(const std::filesystem::path& dir, std::string& error);
  bool read_only() const { return read_only_; }
  DataDirLock(DataDirLock&& other) noexcept;
  DataDirLock& operator=(DataDirLock&& other) noexcept;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();

 private:
  DataDirLock(int fd, bool read_only) : fd_(fd), read_only_(read_only) {}
  int fd_ = -1;
  bool read_only_ = false;
};

// A rectangle of the screen in logical pixels.
struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Desktop program, main thread. The work area (the monitor without its panels) of the monitor
// that holds `window`, or of the primary monitor for a window not shown yet; nullopt without
// a display. `window` is a GtkWindow*, kept opaque so this header stays free of the toolkit.
std::optional<ScreenArea> work_area(void* window);

// Desktop services reached by commands (window, clipboard, links, autostart, notifications).
// Only the desktop program has one; vesk-serve passes none.
// Every operation acts on the window labelled "main", looked up each time.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // Main thread. False when the main window does not exist.
  virtual bool set_window_size(uint32_t width, uint32_t height, bool center) = 0;
  virtual bool set_window_theme_color(Rgb colour, bool is_dark) = 0;
  // Main thread. The clipboard's text (empty when it holds none); whether `text` is now on it.
  virtual std::string read_clipboard() = 0;
  virtual bool write_clipboard(const std::string& text) = 0;
  // Main thread. Opens an already checked http, https or mailto link with the default handler.
  virtual bool open_link(const std::string& href) = 0;

  // Worker thread. Start with the session.
  virtual bool autostart_enabled() = 0;
  virtual bool autostart_set(bool enable) = 0;
  // Worker thread. True when the notification service accepted it; waits a few seconds at most.
  virtual bool send_notification(const std::string& title, const std::string& body) = 0;
};

}  // namespace vesk::platform
