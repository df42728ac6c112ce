// The caption colour given by the interface: "#rrggbb" or "#rgb", anything else is black.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vesk::platform {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

// Trims white space and every leading "#"; six hex digits are RRGGBB, three are RGB with each
// digit doubled; any other text is black.
Rgb parse_caption_colour(std::string_view text);

// "#rrggbb", as CSS takes it.
std::string css_colour(Rgb colour);

}  // namespace vesk::platform
