// The desktop program: one GtkApplication (the single-instance guard over D-Bus), the main
// window with its web view, and the services the commands reach.
#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/main_thread_gtk.h"
#include "commands/app_context.h"
#include "commands/command_queue.h"
#include "commands/registry.h"
#include "platform/linux/desktop_gtk.h"
#include "platform/linux/tray_gtk.h"
#include "platform/platform.h"
#include "platform/window_fit.h"
#include "store/store.h"
#include "transfer/transfer_state.h"

namespace vesk::app {

inline constexpr const char* kMainWindowLabel = "main";
inline constexpr const char* kTitle = "Vesk";
inline constexpr int kWindowWidth = 1400;
inline constexpr int kWindowHeight = 900;

class DesktopApp {
 public:
  // The start-up steps that run once the window exists; false with `error` stops start-up.
  using StartUpSteps = std::function<bool(DesktopApp&, std::string& error)>;

  explicit DesktopApp(StartUpSteps steps);
  ~DesktopApp();
  int run(int argc, char** argv);

  // Operations the start-up steps use.
  bool lock_data_dir(const std::filesystem::path& dir, std::string& error);
  void load_store(const std::filesystem::path& dir);
  // The empty phone-link state the transfer commands share with the transfer server.
  void create_transfer_state();
  // Icon files, launcher entry and default window icon (failures ignored).
  void install_identity(const std::filesystem::path& dir);
  void create_tray();
  // Caption and splash in the last run's theme (black and dark at first), then show the window.
  void show_main_window();

  // The window labelled "main", looked up each time; nullptr when it does not exist.
  GtkWindow* find_window(const char* label) const;

 private:
  static void on_startup(GApplication* application, gpointer self);
  static void on_activate(GApplication* application, gpointer self);
  void create_main_window();
  void bring_forward();
  void ask_page_to_quit();
  static gboolean on_delete(GtkWidget* window, GdkEvent*, gpointer);
  static gboolean on_first_map(GtkWidget* window, GdkEvent*, gpointer);
  // The default inside size, fitted to the work area with `frame` around it.
  static platform::Size initial_inner_size(platform::Size frame, GtkWindow* window = nullptr);

  StartUpSteps steps_;
  GtkApplication* application_ = nullptr;
  bool started_ = false;
  std::optional<platform::DataDirLock> lock_;
  std::unique_ptr<store::Store> store_;
  std::unique_ptr<transfer::TransferState> transfer_;
  std::unique_ptr<platform::GtkDesktop> desktop_;
  std::unique_ptr<platform::Tray> tray_;
  std::filesystem::path data_dir_;
  commands::AppContext context_;
  commands::Registry registry_;
  MainThreadRunner main_thread_;
  std::unique_ptr<commands::CommandQueue> queue_;
  int exit_status_ = 0;
};

}  // namespace vesk::app
