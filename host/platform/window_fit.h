// Fitting the main window to the screen it opens on: plain arithmetic, no toolkit, so the
// rules are tested without a display.
#pragma once

namespace vesk::platform {

struct Size {
  int width = 0;
  int height = 0;
};

// The inside size to open with: `wanted`, made smaller where the inside plus `frame` (what the
// caption and the borders add around it) would not fit in `area`, but never below `minimum`.
// An empty area (no monitor known) leaves `wanted` as it is.
Size fit_inner_size(Size wanted, Size minimum, Size area, Size frame);

}  // namespace vesk::platform
