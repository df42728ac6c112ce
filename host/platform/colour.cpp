/*
 * Reads a caption colour written as "#rrggbb" or "#rgb", allowing surrounding white space, into an
 * Rgb, and writes an Rgb back as lowercase "#rrggbb". Any other form gives a value-initialised
 * Rgb.
 */
#include "platform/colour.h"

#include <cstdio>

namespace vesk::platform {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Rgb parse_caption_colour(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  for (char c : text) {
    if (hex_value(c) < 0) return {};
  }
  if (text.size() == 6) {
    auto byte = [&](size_t i) {
      // Two digits make one byte: "1a" gives 1*16+10 = 26.
      return static_cast<uint8_t>(hex_value(text[i]) * 16 + hex_value(text[i + 1]));
    };
    return {byte(0), byte(2), byte(4)};
  }
  if (text.size() == 3) {
    // Times 17 repeats the digit: "a" gives 10*17 = 170 = 0xaa.
    auto digit = [&](size_t i) { return static_cast<uint8_t>(hex_value(text[i]) * 17); };
    return {digit(0), digit(1), digit(2)};
  }
  // Other lengths, empty included, give the default Rgb.
  return {};
}

std::string css_colour(Rgb colour) {
  char out[8];
  // Eight bytes hold '#', six digits and the terminator.
  std::snprintf(out, sizeof out, "#%02x%02x%02x", colour.r, colour.g, colour.b);
  return out;
}

}  // namespace vesk::platform
