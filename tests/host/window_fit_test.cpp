#include "platform/window_fit.h"

#include <gtest/gtest.h>

namespace vesk::platform {
namespace {

constexpr Size kWanted{1400, 900};
constexpr Size kMinimum{800, 520};

struct Case {
  const char* screen;
  Size area;
  Size frame;
  Size expected;
};

TEST(WindowFit, OpensWithinTheWorkAreaAndNeverBelowTheMinimum) {
  const Case cases[] = {
      {"large screen keeps the default", {1920, 1040}, {10, 56}, {1400, 900}},
      {"1400 x 900 screen: the caption and borders must fit too", {1400, 900}, {10, 56}, {1390, 844}},
      {"1366 x 768 laptop with a 32 px panel", {1366, 736}, {10, 56}, {1356, 680}},
      {"tiny screen keeps the minimum", {640, 480}, {10, 56}, {800, 520}},
      {"no monitor known", {0, 0}, {10, 56}, {1400, 900}},
      {"exactly enough room", {1410, 956}, {10, 56}, {1400, 900}},
  };
  for (const Case& c : cases) {
    const Size got = fit_inner_size(kWanted, kMinimum, c.area, c.frame);
    EXPECT_EQ(got.width, c.expected.width) << c.screen;
    EXPECT_EQ(got.height, c.expected.height) << c.screen;
  }
}

}  // namespace
}  // namespace vesk::platform
