// The identity files: their names in the data folder and the icon container's layout.
#include "platform/identity.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace vesk::platform;

namespace {
// Reads a little-endian unsigned value of one to four bytes starting at `at`, working from the
// highest byte down; for example, bytes 07 00 give 7.
uint32_t le(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v * 256 + static_cast<unsigned char>(s[at + i]);
  return v;
}
}  // namespace

TEST(IdentityFiles, LiveBesideTheDataFile) {
  EXPECT_EQ(icon_png_path("/d/com.tevandor.vesk"), "/d/com.tevandor.vesk/icon.png");
  EXPECT_EQ(icon_ico_path("/d/com.tevandor.vesk"), "/d/com.tevandor.vesk/icon.ico");
}

// The header holds reserved 0, type 1 and a count of 7, followed by one 16-byte entry per image.
// In each entry, a side of 256 is stored as 0, then come planes 1, 32 bits per pixel, the PNG size
// and its offset.
TEST(IdentityFiles, IcoHoldsEveryImageWithItsSizeAndOffset) {
  std::vector<IcoImage> images;
  for (int size : kIcoSizes) images.push_back({size, std::string(size / 8 + 3, 'p')});
  const std::string ico = build_ico(images);
  ASSERT_EQ(le(ico, 0, 2), 0u);
  ASSERT_EQ(le(ico, 2, 2), 1u);
  ASSERT_EQ(le(ico, 4, 2), 7u);
  // The first PNG starts right after the 6-byte header and the seven entries, at byte 118, and
  // each PNG follows the one before it.
  size_t expected_offset = 6 + 16 * 7;
  for (size_t i = 0; i < images.size(); ++i) {
    const size_t e = 6 + 16 * i;
    const uint32_t side = images[i].size == 256 ? 0 : images[i].size;
    EXPECT_EQ(le(ico, e, 1), side);
    EXPECT_EQ(le(ico, e + 1, 1), side);
    EXPECT_EQ(le(ico, e + 4, 2), 1u);
    EXPECT_EQ(le(ico, e + 6, 2), 32u);
    EXPECT_EQ(le(ico, e + 8, 4), images[i].png.size());
    EXPECT_EQ(le(ico, e + 12, 4), expected_offset);
    EXPECT_EQ(ico.substr(expected_offset, images[i].png.size()), images[i].png);
    expected_offset += images[i].png.size();
  }
  EXPECT_EQ(ico.size(), expected_offset);
}
