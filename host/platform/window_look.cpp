/*
 * Keeps the window's background colour and dark or light kind as one line: the css_colour text, a
 * space, then "dark" or "light". parse_window_look accepts only text that format_window_look would
 * write. write_window_look replaces the file through a temporary copy.
 */
#include "platform/window_look.h"

#include <fstream>
#include <system_error>

namespace vesk::platform {

std::string format_window_look(const WindowLook& look) {
  return css_colour(look.background) + (look.dark ? " dark\n" : " light\n");
}

std::optional<WindowLook> parse_window_look(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const auto space = text.find(' ');
  // The colour must be seven characters starting with '#'; empty text already fails the position
  // test.
  if (space != 7 || text.front() != '#') return std::nullopt;
  const std::string_view colour = text.substr(0, space), kind = text.substr(space + 1);
  if (kind != "dark" && kind != "light") return std::nullopt;
  const Rgb background = parse_caption_colour(colour);
  // parse_caption_colour reads anything it does not understand as black: only take it back
  // when it writes the same text.
  if (css_colour(background) != colour) return std::nullopt;
  return WindowLook{background, kind == "dark"};
}

std::optional<WindowLook> read_window_look(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  char buffer[32];
  // Only 32 bytes are read; longer content cannot parse, because its kind would carry extra
  // characters.
  in.read(buffer, sizeof buffer);
  return parse_window_look(std::string_view(buffer, static_cast<size_t>(in.gcount())));
}

bool write_window_look(const std::filesystem::path& file, const WindowLook& look) {
  // Renaming a finished temporary file over the old one means a reader sees either the old line or
  // the new one, never a partial write.
  const auto temporary = std::filesystem::path(file).concat(".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!(out << format_window_look(look)) || !out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, file, ec);
  if (!ec) return true;
  std::filesystem::remove(temporary, ec);
  return false;
}

}  // namespace vesk::platform
