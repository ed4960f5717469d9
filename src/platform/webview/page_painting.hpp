#pragma once
#include <optional>
#include <string_view>

namespace kiosk::webview {

// What decides how the web engine draws its pages.
struct GraphicsFacts {
  std::optional<std::string_view> software_gl;  // the GL library's "always software" switch, when set
  bool graphics_device = false;                 // a GPU render node is present
};

// Whether the engine composes its pages with GL. Where GL would be emulated in software (no
// graphics device, or asked for), the pages are painted and drawn on the processor instead: the
// emulated composition costs half a second before a page's first frame and the emulator's code in
// every process. WebGL works either way, though the face networks then run as WebAssembly.
bool compose_with_gl(const GraphicsFacts& facts);

}  // namespace kiosk::webview
