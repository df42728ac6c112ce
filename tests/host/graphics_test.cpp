// Whether GL runs in software, which decides if the web view composites on the GPU.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace {

// Sets (or, for nullopt, removes) a variable for one test and puts it back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SoftwareGl, FollowsTheMesaVariables) {
  struct Case {
    std::optional<std::string> forced, driver;
    bool software;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, false}, {"1", std::nullopt, true},
      {"true", std::nullopt, true},        {"0", std::nullopt, false},
      {"false", std::nullopt, false},      {"", std::nullopt, false},
      {std::nullopt, "llvmpipe", true},    {std::nullopt, "softpipe", true},
      {std::nullopt, "iris", false},       {"0", "llvmpipe", true},
  };
  for (const auto& c : cases) {
    ScopedEnv forced("LIBGL_ALWAYS_SOFTWARE", c.forced);
    ScopedEnv driver("GALLIUM_DRIVER", c.driver);
    EXPECT_EQ(vesk::platform::software_gl(), c.software)
        << c.forced.value_or("(unset)") << " / " << c.driver.value_or("(unset)");
  }
}

}  // namespace
