/*
 * Draws the program's icon with cairo at run time and installs it on every start. It writes a PNG
 * at one size, an ICO built from PNGs at kIcoSizes, and a desktop entry that points at the PNG,
 * then sets that PNG as GTK's default window icon. draw_icon paints onto a context, and icon_png
 * wraps it in an ARGB image surface. icon_png streams the encoded bytes through append_bytes into
 * a string; a failed encoding yields an empty string.
 */
#include "platform/linux/identity_gtk.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <cmath>
#include <string>

#include "platform/desktop_entry.h"
#include "platform/identity.h"

namespace vesk::platform {
namespace {

// A rounded square in the accent colour with a white "V" drawn as two strokes (no font needed).
void draw_icon(cairo_t* cr, int size) {
  const double s = size;
  // Corner radius and margin scale with the size, so every size keeps the same shape.
  const double r = s * 0.22;
  const double m = s * 0.04;
  cairo_new_sub_path(cr);
  // The four quarter arcs run clockwise from the top-right corner; cairo joins them with straight
  // edges into one rounded square.
  cairo_arc(cr, s - m - r, m + r, r, -M_PI / 2, 0);
  cairo_arc(cr, s - m - r, s - m - r, r, 0, M_PI / 2);
  cairo_arc(cr, m + r, s - m - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, m + r, m + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0x6c / 255.0, 0x5c / 255.0, 0xe7 / 255.0);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // The floor keeps the strokes visible on tiny icons; at 16 pixels the width is 1.76, below about
  // 13.6 pixels it stays 1.5.
  cairo_set_line_width(cr, std::max(1.5, s * 0.11));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, s * 0.29, s * 0.28);
  cairo_line_to(cr, s * 0.5, s * 0.73);
  cairo_line_to(cr, s * 0.71, s * 0.28);
  cairo_stroke(cr);
}

// Cairo's write callback: the closure is the std::string that icon_png passes, and each chunk is
// appended in order.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string icon_png(int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  draw_icon(cr, size);
  cairo_destroy(cr);
  std::string png;
  if (cairo_surface_write_to_png_stream(surface, append_bytes, &png) != CAIRO_STATUS_SUCCESS) {
    png.clear();
  }
  cairo_surface_destroy(surface);
  return png;
}

}  // namespace

void install_identity(const std::filesystem::path& data_dir) {
  // Written whole at every start, so a removed or stale file comes back.
  const std::string png = icon_png(kIconPngSize);
  const auto png_path = icon_png_path(data_dir);
  // An empty PNG means encoding failed, so the old file is left in place rather than emptied.
  if (!png.empty()) write_file_replacing(png_path, png);
  std::vector<IcoImage> images;
  for (int size : kIcoSizes) images.push_back({size, icon_png(size)});
  write_file_replacing(icon_ico_path(data_dir), build_ico(images));

  // The launcher entry is written only when both the applications folder and this executable's
  // path are known.
  if (auto dir = applications_dir(); dir) {
    if (auto executable = executable_path(); executable) {
      write_file_replacing(*dir / kDesktopEntryName, program_entry(*executable, png_path));
    }
  }
  gtk_window_set_default_icon_from_file(png_path.c_str(), nullptr);
}

}  // namespace vesk::platform
