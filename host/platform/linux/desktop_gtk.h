// The Linux desktop services behind platform::Desktop: the GTK window and clipboard, the
// default link handler, XDG autostart and freedesktop notifications over D-Bus.
#pragma once
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/platform.h"
#include "platform/window_look.h"

namespace vesk::platform {

inline constexpr int kMinInnerWidth = 800;
inline constexpr int kMinInnerHeight = 520;

class GtkDesktop final : public Desktop {
 public:
  // `main_window` looks up the window "main" (nullptr when it does not exist).
  explicit GtkDesktop(std::function<GtkWindow*()> main_window);
  ~GtkDesktop() override;
  GtkDesktop(const GtkDesktop&) = delete;
  GtkDesktop& operator=(const GtkDesktop&) = delete;

  // The data folder that holds the icon files; set once during start-up.
  void set_data_dir(const std::filesystem::path& dir);

  bool set_window_size(uint32_t width, uint32_t height, bool center) override;
  bool set_window_theme_color(Rgb colour, bool is_dark) override;
  std::string read_clipboard() override;
  bool write_clipboard(const std::string& text) override;
  bool open_link(const std::string& href) override;
  bool autostart_enabled() override;
  bool autostart_set(bool enable) override;
  bool send_notification(const std::string& title, const std::string& body) override;

  // Shows, unminimises and focuses the main window (the tray's "show").
  void restore_main_window();

  // The look the interface gave the window in the last run (dark black without one), so the
  // window opens in the theme's colours; set_window_theme_color keeps each new one for the next.
  WindowLook remembered_look();

 private:
  std::filesystem::path icon_png() const;

  std::function<GtkWindow*()> main_window_;
  GtkCssProvider* caption_css_ = nullptr;
  std::optional<WindowLook> remembered_;
  mutable std::mutex mutex_;
  std::filesystem::path data_dir_;
};

// The height the header bar adds above the web view, so sizes can be given for the inside.
int caption_height(GtkWindow* window);

}  // namespace vesk::platform
