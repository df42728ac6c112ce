/*
 * Reports whether OpenGL runs in software by reading LIBGL_ALWAYS_SOFTWARE and GALLIUM_DRIVER.
 */
#include <cstdlib>
#include <string_view>

#include "platform/platform.h"

namespace vesk::platform {

bool software_gl() {
  const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (forced && forced[0]) {
    const std::string_view value(forced);
    // Any non-empty value except "0" or "false" forces software, e.g. "1" or "yes".
    if (value != "0" && value != "false") return true;
  }
  const char* driver = std::getenv("GALLIUM_DRIVER");
  if (!driver) return false;
  const std::string_view name(driver);
  return name == "llvmpipe" || name == "softpipe" || name == "swrast";
}

}  // namespace vesk::platform
