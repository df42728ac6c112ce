#include "app/desktop_app_gtk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/splash_gtk.h"
#include "app/web_view_gtk.h"
#include "platform/identity.h"
#include "platform/linux/identity_gtk.h"

namespace vesk::app {

namespace {

// Run in the page by the tray's quit item: the page saves, then decides to quit.
constexpr const char* kQuitScript =
    "if (typeof veskQuitAfterSave === 'function') veskQuitAfterSave();";

// The web view inside the window (under the start-up splash's overlay).
WebKitWebView* web_view_of(GtkWindow* window) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
  if (child && GTK_IS_OVERLAY(child)) child = gtk_bin_get_child(GTK_BIN(child));
  return child && WEBKIT_IS_WEB_VIEW(child) ? WEBKIT_WEB_VIEW(child) : nullptr;
}

}  // namespace

DesktopApp::DesktopApp(StartUpSteps steps) : steps_(std::move(steps)) {
  desktop_ =
      std::make_unique<platform::GtkDesktop>([this] { return find_window(kMainWindowLabel); });
  context_.desktop = desktop_.get();
  context_.quit = [this] {
    if (application_) {
      g_application_quit(G_APPLICATION(application_));
      return;
    }
    // No event loop to ask: the page already saved, so end here.
    tray_.reset();
    std::exit(0);
  };
  commands::register_all_commands(registry_, context_);
  queue_ = std::make_unique<commands::CommandQueue>(
      registry_, [this](const std::function<void()>& work) { return main_thread_.run(work); });
}

DesktopApp::~DesktopApp() {
  main_thread_.abandon();
  queue_.reset();  // joins the worker before the store goes away
  tray_.reset();
  if (application_) g_object_unref(application_);
}

int DesktopApp::run(int argc, char** argv) {
  // The application id is the single-instance key: a second start hands over to the running
  // copy (which gets "activate") and exits here, before any window exists.
  application_ = gtk_application_new(platform::kAppId, G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(application_, "startup", G_CALLBACK(on_startup), this);
  g_signal_connect(application_, "activate", G_CALLBACK(on_activate), this);
  // Arguments of a second start are ignored; none are read.
  char* no_args[] = {argv[0], nullptr};
  (void)argc;
  const int status = g_application_run(G_APPLICATION(application_), 1, no_args);
  return exit_status_ != 0 ? exit_status_ : status;
}

void DesktopApp::on_startup(GApplication*, gpointer self) {
  auto* app = static_cast<DesktopApp*>(self);
  app->create_main_window();
  std::string error;
  if (!app->steps_(*app, error)) {
    std::fprintf(stderr, "error while running Vesk: %s\n", error.c_str());
    app->exit_status_ = 1;
    if (GtkWindow* window = app->find_window(kMainWindowLabel))
      gtk_widget_destroy(GTK_WIDGET(window));
    g_application_quit(G_APPLICATION(app->application_));
    return;
  }
  app->started_ = true;
}

void DesktopApp::on_activate(GApplication*, gpointer self) {
  auto* app = static_cast<DesktopApp*>(self);
  // The first activation follows start-up; later ones come from a second start.
  static bool first = true;
  if (first) {
    first = false;
    return;
  }
  app->bring_forward();
}

void DesktopApp::create_main_window() {
  GtkWidget* window = gtk_application_window_new(application_);
  gtk_widget_set_name(window, kMainWindowLabel);
  gtk_style_context_add_class(gtk_widget_get_style_context(window), "vesk-main");
  gtk_window_set_title(GTK_WINDOW(window), kTitle);
  // The window draws its own caption, so its colours can follow the theme.
  GtkWidget* caption = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(caption), kTitle);
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(caption), TRUE);
  gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(caption), ":minimize,maximize,close");
  gtk_style_context_add_class(gtk_widget_get_style_context(caption), "vesk-caption");
  gtk_window_set_titlebar(GTK_WINDOW(window), caption);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  // The splash goes once the page's start view is on screen (looked up then: the window may be
  // gone).
  GtkWidget* view = create_web_view(*queue_, [this] {
    GtkWindow* main = find_window(kMainWindowLabel);
    GtkWidget* child = main ? gtk_bin_get_child(GTK_BIN(main)) : nullptr;
    if (child) remove_splash_after_next_frame(child);
  });
  // The minimum is the web view's: 800 x 520 logical pixels inside the caption.
  gtk_widget_set_size_request(view, platform::kMinInnerWidth, platform::kMinInnerHeight);
  gtk_container_add(GTK_CONTAINER(window), wrap_in_splash(view));
  // With a client-side caption GTK sizes what lies below it: the inner size. On a screen
  // smaller than the default the window opens within the work area (nothing is remembered).
  int caption_min = 0, caption_natural = 0;
  gtk_widget_get_preferred_height(caption, &caption_min, &caption_natural);
  const platform::Size inner = initial_inner_size({0, caption_natural});
  gtk_window_set_default_size(GTK_WINDOW(window), inner.width, inner.height);
  // The borders are known only once the window is on screen: correct the fit then, once.
  g_signal_connect(window, "map-event", G_CALLBACK(on_first_map), nullptr);
  // Closing hides to the tray; only the tray's quit item ends the program.
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
}

platform::Size DesktopApp::initial_inner_size(platform::Size frame, GtkWindow* window) {
  const auto area = platform::work_area(window);
  const platform::Size screen = area ? platform::Size{area->width, area->height} : platform::Size{};
  return platform::fit_inner_size({kWindowWidth, kWindowHeight},
                                  {platform::kMinInnerWidth, platform::kMinInnerHeight}, screen,
                                  frame);
}

gboolean DesktopApp::on_first_map(GtkWidget* widget, GdkEvent*, gpointer) {
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(on_first_map), nullptr);
  GtkWindow* window = GTK_WINDOW(widget);
  GdkWindow* native = gtk_widget_get_window(widget);
  const auto area = platform::work_area(window);
  if (!native || !area) return FALSE;
  GdkRectangle outer;
  gdk_window_get_frame_extents(native, &outer);
  int inner_w = 0, inner_h = 0;
  gtk_window_get_size(window, &inner_w, &inner_h);
  if (outer.width <= area->width && outer.height <= area->height && outer.x >= area->x &&
      outer.y >= area->y && outer.x + outer.width <= area->x + area->width &&
      outer.y + outer.height <= area->y + area->height)
    return FALSE;
  const platform::Size frame{outer.width - inner_w, outer.height - inner_h};
  const platform::Size inner = initial_inner_size(frame, window);
  gtk_window_resize(window, inner.width, inner.height);
  const int outer_w = inner.width + frame.width;
  const int outer_h = inner.height + frame.height;
  gtk_window_move(window, area->x + std::max(0, (area->width - outer_w) / 2),
                  area->y + std::max(0, (area->height - outer_h) / 2));
  return FALSE;
}

gboolean DesktopApp::on_delete(GtkWidget* window, GdkEvent*, gpointer) {
  gtk_widget_hide(window);
  return TRUE;
}

void DesktopApp::ask_page_to_quit() {
  GtkWindow* window = find_window(kMainWindowLabel);
  if (!window) return;
  WebKitWebView* view = web_view_of(window);
  if (!view) return;
  webkit_web_view_evaluate_javascript(view, kQuitScript, -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

GtkWindow* DesktopApp::find_window(const char* label) const {
  if (!application_) return nullptr;
  for (GList* item = gtk_application_get_windows(application_); item; item = item->next) {
    GtkWidget* widget = GTK_WIDGET(item->data);
    if (g_strcmp0(gtk_widget_get_name(widget), label) == 0) return GTK_WINDOW(widget);
  }
  return nullptr;
}

void DesktopApp::bring_forward() {
  GtkWindow* window = find_window(kMainWindowLabel);
  if (!window) return;
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_window_deiconify(window);
  gtk_window_present(window);
  // Set then clear: raises the window above others without leaving it pinned.
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_set_keep_above(window, FALSE);
}

bool DesktopApp::lock_data_dir(const std::filesystem::path& dir, std::string& error) {
  lock_ = platform::DataDirLock::acquire(dir, error);
  return lock_.has_value();
}

void DesktopApp::load_store(const std::filesystem::path& dir) {
  store_ = std::make_unique<store::Store>(dir);
  store_->set_read_only(lock_ && lock_->read_only());
  // A large file is read while the window opens, and the page's first answer made ready.
  store_->start_loading(/*prepare_ascii_answer=*/true);
  context_.store = store_.get();
}

void DesktopApp::create_transfer_state() {
  transfer_ = std::make_unique<transfer::TransferState>();
  context_.transfer = transfer_.get();
}

void DesktopApp::install_identity(const std::filesystem::path& dir) {
  data_dir_ = dir;
  desktop_->set_data_dir(dir);
  platform::install_identity(dir);
}

void DesktopApp::create_tray() {
  tray_ = std::make_unique<platform::Tray>(
      data_dir_.empty() ? std::filesystem::path() : platform::icon_png_path(data_dir_),
      [this] { desktop_->restore_main_window(); }, [this] { ask_page_to_quit(); });
}

void DesktopApp::show_main_window() {
  GtkWindow* window = find_window(kMainWindowLabel);
  if (!window) return;
  if (!data_dir_.empty()) {
    gtk_window_set_icon_from_file(window, platform::icon_png_path(data_dir_).c_str(), nullptr);
  }
  // In the theme of the last run (black and dark the first time), so the window and its splash
  // open in the colours the interface will have.
  const platform::WindowLook look = desktop_->remembered_look();
  desktop_->set_window_theme_color(look.background, look.dark);
  // Where the page has not drawn yet the web view shows this rather than white.
  if (WebKitWebView* view = web_view_of(window)) {
    const GdkRGBA background{look.background.r / 255.0, look.background.g / 255.0,
                             look.background.b / 255.0, 1};
    webkit_web_view_set_background_color(view, &background);
  }
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_window_present(window);
}

}  // namespace vesk::app
