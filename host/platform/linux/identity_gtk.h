// Vesk's identity on the desktop: icon files drawn in code, the launcher entry in the user's
// applications folder, and the default window icon, so the window, the tray and notifications
// all group under "Vesk".
#pragma once
#include <filesystem>

namespace vesk::platform {

// Every failure is ignored: the program starts regardless, perhaps with a generic icon.
void install_identity(const std::filesystem::path& data_dir);

}  // namespace vesk::platform
