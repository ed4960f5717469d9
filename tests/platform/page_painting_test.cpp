#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "platform/webview/page_painting.hpp"

namespace kiosk::webview {
namespace {

TEST(PagePainting, ComposesWithGlOnlyOnAGraphicsDeviceThatIsNotToldToEmulate) {
  struct Case {
    std::optional<std::string_view> software_gl;
    bool graphics_device;
    bool with_gl;
  };
  const Case cases[] = {
      {std::nullopt, true, true},    // a graphics device composes
      {std::nullopt, false, false},  // no device: GL would be emulated
      {"1", true, false},            // software GL asked for
      {"TRUE", true, false},        {"yes", true, false}, {"0", true, true},
      {"false", true, true},        {"", true, true},     {"0", false, false},  // still no device
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compose_with_gl({.software_gl = c.software_gl, .graphics_device = c.graphics_device}), c.with_gl)
        << "software GL " << c.software_gl.value_or("(unset)") << ", device " << c.graphics_device;
  }
}

}  // namespace
}  // namespace kiosk::webview
