// The window's look kept from the last run: the next start opens in it, and a damaged or foreign
// file falls back to the default instead of painting a wrong colour.
#include "platform/window_look.h"

#include <gtest/gtest.h>

#include "temp_files.h"

using vesk::platform::parse_window_look;
using vesk::platform::read_window_look;
using vesk::platform::WindowLook;
using vesk::platform::write_window_look;

TEST(WindowLook, TakesBackOnlyWhatItWrites) {
  for (const WindowLook look :
       {WindowLook{{0x07, 0x0b, 0x14}, true}, WindowLook{{0xff, 0xff, 0xff}, false}}) {
    const std::string text = format_window_look(look);
    EXPECT_EQ(parse_window_look(text), look) << text;
  }
  for (const char* text : {"", "\n", "#000000", "#000000 ", "#000000 dim", "000000 dark",
                           "#00000 dark", "#fff dark", "#gggggg dark", "#00000g light",
                           "#000000 dark extra", "#000000  dark", "\xff\xfe#000000 dark"}) {
    EXPECT_EQ(parse_window_look(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(WindowLook, FileRoundTripAndDamagedFiles) {
  vesk::testing::TempDir dir;
  const auto file = dir.path() / "window-look";
  EXPECT_EQ(read_window_look(file), std::nullopt);  // the first start
  const WindowLook sepia{{0xf4, 0xec, 0xd8}, false};
  ASSERT_TRUE(write_window_look(file, sepia));
  EXPECT_EQ(read_window_look(file), sepia);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "window-look.tmp"));
  vesk::testing::write_file(file, std::string("#f4ecd8 li"));  // cut short
  EXPECT_EQ(read_window_look(file), std::nullopt);
  vesk::testing::write_file(file, std::string(4096, 'x'));
  EXPECT_EQ(read_window_look(file), std::nullopt);
  EXPECT_FALSE(write_window_look(dir.path() / "missing" / "window-look", sepia));
}
