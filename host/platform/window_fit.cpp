/*
 * Shrinks each dimension of the window to fit its area minus the frame, separately, but never
 * below the minimum.
 */
#include "platform/window_fit.h"

#include <algorithm>

namespace vesk::platform {
namespace {

int fit(int wanted, int minimum, int area, int frame) {
  if (area <= 0) return std::max(wanted, minimum);
  // Worked example: wanted 1200, minimum 800, area 1080 and frame 40 give 1040.
  return std::max(minimum, std::min(wanted, area - std::max(0, frame)));
}

}  // namespace

Size fit_inner_size(Size wanted, Size minimum, Size area, Size frame) {
  return {fit(wanted.width, minimum.width, area.width, frame.width),
          fit(wanted.height, minimum.height, area.height, frame.height)};
}

}  // namespace vesk::platform
