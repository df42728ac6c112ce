/*
 * Builds the icon file paths in the data folder and packs PNG images into an ICO container. The
 * output is a 6-byte header, then a 16-byte directory record per image, then each PNG's bytes in
 * the same order. Every integer is written little-endian through put16 and put32. Each record's
 * offset is the running sum of the header, all records and the images before it.
 */
#include "platform/identity.h"

#include <cstdint>

namespace vesk::platform {
namespace {

// Little-endian: low byte first, so 0x0102 is written as 02 01.
void put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void put32(std::string& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v & 0xFFFF));
  put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

std::filesystem::path icon_png_path(const std::filesystem::path& data_dir) {
  return data_dir / "icon.png";
}

std::filesystem::path icon_ico_path(const std::filesystem::path& data_dir) {
  return data_dir / "icon.ico";
}

std::string build_ico(const std::vector<IcoImage>& images) {
  std::string out;
  put16(out, 0);  // reserved
  put16(out, 1);  // icon
  put16(out, static_cast<uint16_t>(images.size()));
  // The first image data starts after the header and all records. With seven images that is 6 + 16
  // × 7 = 118, and each record then adds its PNG size for the next image.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const auto& image : images) {
    // The width and height bytes cannot hold 256, so 256 and anything larger are stored as 0.
    // Width and height are the same because the images are square.
    const char side = static_cast<char>(image.size >= 256 ? 0 : image.size);  // 0 means 256
    out += side;
    out += side;
    out += '\0';     // no palette
    out += '\0';     // reserved
    put16(out, 1);   // colour planes
    put16(out, 32);  // bits per pixel
    put32(out, static_cast<uint32_t>(image.png.size()));
    put32(out, offset);
    offset += static_cast<uint32_t>(image.png.size());
  }
  for (const auto& image : images) out += image.png;
  return out;
}

}  // namespace vesk::platform
