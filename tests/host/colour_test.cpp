// The caption colour the interface sends: what the window is painted with.
#include "platform/colour.h"

#include <gtest/gtest.h>

using vesk::platform::parse_caption_colour;
using vesk::platform::Rgb;

TEST(CaptionColour, ParsesSixAndThreeDigitsAndFallsBackToBlack) {
  const struct {
    const char* text;
    Rgb expected;
  } cases[] = {
      {"#1a2b3c", {0x1a, 0x2b, 0x3c}},
      {"1A2B3C", {0x1a, 0x2b, 0x3c}},
      {"  ##fff ", {255, 255, 255}},
      {"#abc", {0xaa, 0xbb, 0xcc}},
      {"\t#000000\n", {0, 0, 0}},
      {"#12345", {0, 0, 0}},
      {"zzz", {0, 0, 0}},
      {"#12 456", {0, 0, 0}},  // inner space is not a digit
      {"#1a2b3g", {0, 0, 0}},
      {"", {0, 0, 0}},
      {"#", {0, 0, 0}},
      {"#1a2b3c4d", {0, 0, 0}},  // alpha is not taken
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_caption_colour(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(CaptionColour, WritesCssHex) {
  EXPECT_EQ(vesk::platform::css_colour({0x3c, 0x0a, 0xff}), "#3c0aff");
}
