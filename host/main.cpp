// Vesk, the desktop program: start-up order only.
#include <glib.h>

#include <string>

#include "app/desktop_app_gtk.h"
#include "platform/platform.h"

namespace {

// Runs once the main window and its web view exist, before the event loop turns.
bool run_start_up_steps(vesk::app::DesktopApp& app, std::string& error) {
  // Resolve the per-user data folder.
  const auto data_dir = vesk::platform::data_dir();
  if (!data_dir) {
    error = "Failed to resolve app data dir";
    return false;
  }
  // Create it, and keep a second copy without a session bus off the same data file.
  if (!vesk::platform::create_directories(*data_dir, error)) return false;
  if (!app.lock_data_dir(*data_dir, error)) return false;
  // Icon files and the launcher entry; failures are ignored.
  app.install_identity(*data_dir);
  // Load the data file (in the background); a failed load is reported to the interface, never fatal.
  app.load_store(*data_dir);
  // The empty phone-link transfer state.
  app.create_transfer_state();
  // The tray icon and its menu.
  app.create_tray();
  // Caption and splash in the last run's theme (black and dark at first), then show the window.
  app.show_main_window();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The window, the tray and notifications group under the launcher entry of this name.
  g_set_prgname(vesk::platform::kAppId);
  g_set_application_name("Vesk");
  vesk::app::DesktopApp app(run_start_up_steps);
  return app.run(argc, argv);
}
