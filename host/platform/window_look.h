// The window's look from the last run (the theme's background, dark or light), kept so the next
// start opens in the theme's colours before the interface has loaded. A cache: a missing or
// damaged file only means the dark default.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/colour.h"

namespace vesk::platform {

struct WindowLook {
  Rgb background;
  bool dark = true;
  bool operator==(const WindowLook&) const = default;
  // The text drawn on the background, as the caption colours it.
  Rgb text() const { return dark ? Rgb{0xff, 0xff, 0xff} : Rgb{0x11, 0x11, 0x11}; }
};

// "#rrggbb dark" or "#rrggbb light", one line.
std::string format_window_look(const WindowLook& look);
// nullopt for anything format_window_look does not write.
std::optional<WindowLook> parse_window_look(std::string_view text);

std::optional<WindowLook> read_window_look(const std::filesystem::path& file);
// Best effort, through a temporary file renamed over the old one; false when it failed.
bool write_window_look(const std::filesystem::path& file, const WindowLook& look);

}  // namespace vesk::platform
