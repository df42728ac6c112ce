// The program's identity on the desktop: the icon files in the data folder and the Windows
// icon container that holds the same drawing at several sizes.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace vesk::platform {

inline constexpr int kIconPngSize = 512;
inline constexpr int kIcoSizes[] = {16, 24, 32, 48, 64, 128, 256};

// "icon.png" and "icon.ico" in the data folder.
std::filesystem::path icon_png_path(const std::filesystem::path& data_dir);
std::filesystem::path icon_ico_path(const std::filesystem::path& data_dir);

struct IcoImage {
  int size = 0;     // square, 1..256
  std::string png;  // the image, PNG-encoded (ICO accepts PNG entries)
};

// An .ico file holding `images` in the given order.
std::string build_ico(const std::vector<IcoImage>& images);

}  // namespace vesk::platform
