#include "platform/webview/page_painting.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace kiosk::webview {
namespace {

// The GL library's reading of a yes/no switch: anything else counts as no.
bool switched_on(std::string_view value) {
  std::string lower(value);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::array<std::string_view, 4> yes{"1", "true", "y", "yes"};
  return std::ranges::find(yes, std::string_view(lower)) != yes.end();
}

}  // namespace

bool compose_with_gl(const GraphicsFacts& facts) {
  if (facts.software_gl && switched_on(*facts.software_gl)) return false;
  return facts.graphics_device;
}

}  // namespace kiosk::webview
