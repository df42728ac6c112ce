/*
 * Implements Desktop on Linux with GTK, GIO and D-Bus. The main window is looked up through
 * main_window_ on each call, and every method fails softly when it is missing. A single
 * screen-wide CSS provider colours the caption, splash and window; it is created on first use and
 * removed in the destructor. Autostart uses the desktop_entry helpers in the XDG autostart folder.
 * Notifications are synchronous calls to the freedesktop Notifications service. data_dir_ is
 * guarded by mutex_ because icon_png is read from the notification path. remembered_ caches the
 * window look read from the cache file.
 */
#include "platform/linux/desktop_gtk.h"

#include <gio/gio.h>

#include <algorithm>
#include <string_view>

#include "platform/desktop_entry.h"
#include "platform/identity.h"
#include "platform/linux/notification_text.h"

namespace vesk::platform {
namespace {

constexpr int kNotifyTimeoutMs = 4000;  // a registered but silent service must not hold commands

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};

// Whether the service renders markup in bodies (its "body-markup" capability). Servers that
// do usually read the summary the same way; asked at each notification, as the service may change.
bool reads_markup(GDBusConnection* bus) {
  GError* raw_error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
      "org.freedesktop.Notifications", "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
      G_DBUS_CALL_FLAGS_NONE, kNotifyTimeoutMs, nullptr, &raw_error);
  std::unique_ptr<GError, GErrorFree> error(raw_error);
  // Not knowing, escape: entities showing through are better than markup taking effect.
  if (!reply) return true;
  // The reply type was checked as "(as)", so child 0 is the string array. g_variant_get_strv
  // returns a freshly allocated array of borrowed strings, so only the array itself is freed.
  GVariant* list = g_variant_get_child_value(reply, 0);
  bool markup = false;
  gsize count = 0;
  const gchar** caps = g_variant_get_strv(list, &count);
  for (gsize i = 0; i < count; ++i) {
    if (std::string_view(caps[i]) == "body-markup") markup = true;
  }
  g_free(caps);
  g_variant_unref(list);
  g_variant_unref(reply);
  return markup;
}

}  // namespace

// Without a title bar (server-side decoration) the caption adds nothing. Before realisation there
// is no allocation yet, so the natural preferred height stands in for it.
int caption_height(GtkWindow* window) {
  GtkWidget* bar = gtk_window_get_titlebar(window);
  if (!bar) return 0;
  if (gtk_widget_get_realized(bar)) return gtk_widget_get_allocated_height(bar);
  int minimum = 0, natural = 0;
  gtk_widget_get_preferred_height(bar, &minimum, &natural);
  return natural;
}

// The monitor is chosen in order: the window's own monitor, then the primary, then monitor 0. A
// work area of zero or negative size counts as none.
std::optional<ScreenArea> work_area(void* window) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkWindow* native = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
  GdkMonitor* monitor = native ? gdk_display_get_monitor_at_window(display, native) : nullptr;
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  return ScreenArea{area.x, area.y, area.width, area.height};
}

GtkDesktop::GtkDesktop(std::function<GtkWindow*()> main_window)
    : main_window_(std::move(main_window)) {}

// The provider is detached from the screen before the last reference goes, so the screen's styles
// stop using it.
GtkDesktop::~GtkDesktop() {
  if (caption_css_) {
    if (GdkScreen* screen = gdk_screen_get_default()) {
      gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(caption_css_));
    }
    g_object_unref(caption_css_);
  }
}

void GtkDesktop::set_data_dir(const std::filesystem::path& dir) {
  std::lock_guard lock(mutex_);
  data_dir_ = dir;
}

std::filesystem::path GtkDesktop::icon_png() const {
  std::lock_guard lock(mutex_);
  return data_dir_.empty() ? std::filesystem::path() : icon_png_path(data_dir_);
}

bool GtkDesktop::set_window_size(uint32_t width, uint32_t height, bool center) {
  GtkWindow* window = main_window_();
  if (!window) return false;
  // Logical pixels for the inside of the window; the minimum still applies.
  const int inner_w = static_cast<int>(std::clamp<uint32_t>(width, kMinInnerWidth, 32767));
  const int inner_h = static_cast<int>(std::clamp<uint32_t>(height, kMinInnerHeight, 32767));
  // GTK sizes a window with a client-side caption by what lies below the caption.
  gtk_window_resize(window, inner_w, inner_h);
  // Centering uses the outer height, caption included. With a 1920×1040 work area, a 1000×700
  // inside and a 46-pixel caption, the window moves to x+460, y+147. Any negative offset is
  // clamped to 0.
  const int outer_h = inner_h + caption_height(window);
  if (center) {
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    GdkMonitor* monitor = nullptr;
    if (display && native) monitor = gdk_display_get_monitor_at_window(display, native);
    if (!monitor && display) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (monitor) {
      GdkRectangle area;
      gdk_monitor_get_workarea(monitor, &area);
      gtk_window_move(window, area.x + std::max(0, (area.width - inner_w) / 2),
                      area.y + std::max(0, (area.height - outer_h) / 2));
    }
  }
  return true;
}

bool GtkDesktop::set_window_theme_color(Rgb colour, bool is_dark) {
  GtkWindow* window = main_window_();
  if (!window) return false;
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
  if (!screen) return false;
  // The provider is created once and reloaded on every call. Its priority is one above APPLICATION
  // so that these rules win over the program's other application-level styles.
  if (!caption_css_) {
    caption_css_ = gtk_css_provider_new();
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(caption_css_),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  }
  const WindowLook look{colour, is_dark};
  const std::string background = css_colour(colour);
  const std::string text = css_colour(look.text());
  // The start-up splash (app/splash_gtk.cpp) wears the same colours while it is up.
  const std::string css =
      "headerbar.vesk-caption, window.vesk-main, .vesk-splash { background: " + background +
      "; background-image: none; border-color: " + background +
      "; box-shadow: none; }\n"
      "headerbar.vesk-caption .title, headerbar.vesk-caption button, "
      "headerbar.vesk-caption button image, .vesk-splash-word { color: " +
      text +
      "; -gtk-icon-shadow: none; }\n"
      ".vesk-splash-line { background: alpha(" +
      text +
      ", 0.12); }\n"
      ".vesk-splash-fill { background: " +
      text + "; }\n";
  gtk_css_provider_load_from_data(caption_css_, css.c_str(), -1, nullptr);
  if (GtkSettings* settings = gtk_settings_get_for_screen(screen)) {
    g_object_set(settings, "gtk-application-prefer-dark-theme", is_dark ? TRUE : FALSE, nullptr);
  }
  // The file is written only when the look differs from the remembered one, so repeating the same
  // colour does not touch the disk.
  if (remembered_look() != look) {
    remembered_ = look;
    if (auto file = window_look_file()) write_window_look(*file, look);
  }
  return true;
}

// Lazy: the file is read only on the first call. A missing or unreadable file leaves the default
// look, and later calls reuse the cached value.
WindowLook GtkDesktop::remembered_look() {
  if (!remembered_) {
    auto file = window_look_file();
    auto look = file ? read_window_look(*file) : std::nullopt;
    remembered_ = look ? *look : WindowLook{};
  }
  return *remembered_;
}

std::string GtkDesktop::read_clipboard() {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (!clipboard) return {};
  // Waits for the clipboard owner's answer while running a nested main loop. Empty or non-text
  // contents give an empty string.
  gchar* text = gtk_clipboard_wait_for_text(clipboard);
  if (!text) return {};
  std::string out(text);
  g_free(text);
  return out;
}

bool GtkDesktop::write_clipboard(const std::string& text) {
  // Fails when there is no main window, even though the clipboard itself is screen-wide.
  if (!main_window_()) return false;
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (!clipboard) return false;
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  // A clipboard manager, when one runs, keeps the text after Vesk ends.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  return true;
}

bool GtkDesktop::open_link(const std::string& href) {
  GError* error = nullptr;
  // Only success or failure is reported; the error text is discarded.
  const gboolean ok = g_app_info_launch_default_for_uri(href.c_str(), nullptr, &error);
  if (error) g_error_free(error);
  return ok;
}

bool GtkDesktop::autostart_enabled() {
  auto dir = autostart_dir();
  return dir && platform::autostart_enabled(*dir / kDesktopEntryName);
}

bool GtkDesktop::autostart_set(bool enable) {
  auto dir = autostart_dir();
  if (!dir) return false;
  std::filesystem::path executable;
  // An executable is needed only for writing the entry. Disabling passes an empty path, which the
  // removal branch never reads.
  if (enable) {
    auto path = executable_path();
    if (!path) return false;
    executable = *path;
  }
  return platform::autostart_set(*dir / kDesktopEntryName, enable, executable, icon_png());
}

// Each call opens the session bus and sends one Notify call. Its arguments are app name "Vesk",
// replaces-id 0 (a new notification), the icon path (empty when no data folder is set), the
// escaped summary and body, no actions, the hints, and expiry -1, which leaves the timeout to the
// server. Markup support is asked first so notification_text knows how to prepare both texts.
bool GtkDesktop::send_notification(const std::string& title, const std::string& body) {
  GError* raw_error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error);
  std::unique_ptr<GError, GErrorFree> error(raw_error);
  if (!bus) return false;
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kAppId));
  const std::string icon = icon_png().string();
  if (!icon.empty()) {
    g_variant_builder_add(&hints, "{sv}", "image-path", g_variant_new_string(icon.c_str()));
  }
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  const bool markup = reads_markup(bus);
  const std::string summary_text = notification_text(title, markup);
  const std::string body_text = notification_text(body, markup);
  // The new tuple is floating, so the call below takes ownership of it and it is not unreffed
  // here.
  GVariant* args = g_variant_new("(susssasa{sv}i)", "Vesk", 0u, icon.c_str(), summary_text.c_str(),
                                 body_text.c_str(), &actions, &hints, -1);
  // Runs on the command worker, never the window's thread, and gives up after a few seconds.
  raw_error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
      "org.freedesktop.Notifications", "Notify", args, G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, kNotifyTimeoutMs, nullptr, &raw_error);
  // The same holder is reused; reset frees any error left from the bus lookup before keeping the
  // new one.
  error.reset(raw_error);
  // g_bus_get_sync returned a reference, which is dropped whether or not Notify succeeded.
  g_object_unref(bus);
  if (!reply) return false;
  g_variant_unref(reply);
  return true;
}

void GtkDesktop::restore_main_window() {
  GtkWindow* window = main_window_();
  if (!window) return;
  gtk_widget_show(GTK_WIDGET(window));
  // The steps run in order: show maps a hidden window, deiconify undoes minimising, and present
  // raises and focuses it.
  gtk_window_deiconify(window);
  gtk_window_present(window);
}

}  // namespace vesk::platform
