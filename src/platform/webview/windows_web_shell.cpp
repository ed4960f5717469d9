// The Windows shell. Its web view is WebView2, whose SDK (header and loader)
// is not available where this tree is built, so the window is not part of this
// build: the program starts, builds its context, and then ends with this
// error instead of opening a window. The WebView2 shell belongs in this file.
#include "platform/webview/web_shell.hpp"

namespace kiosk::webview {
namespace {

class UnbuiltWebShell final : public WebShell {
 public:
  Result<void> run(const WindowOptions&, ShellHooks) override {
    return fail("web view not built on this machine (the WebView2 SDK was not available)");
  }
};

}  // namespace

std::unique_ptr<WebShell> make_platform_web_shell() {
  return std::make_unique<UnbuiltWebShell>();
}

}  // namespace kiosk::webview
