// The Windows shell: a Win32 window holding one WebView2 web view, whose runtime comes from the
// system (installed beside Windows 11, or by its installer) and is started through the loader
// DLL that ships beside the program.
#include <objbase.h>

#include <memory>
#include <optional>

#include "platform/webview/app_origin.hpp"
#include "platform/webview/web_shell.hpp"
#include "platform/webview/webview2_bridge.hpp"
#include "platform/webview/webview2_environment.hpp"
#include "platform/webview/webview2_policy.hpp"
#include "platform/webview/webview2_serving.hpp"
#include "platform/webview/wide_text.hpp"
#include "platform/webview/win32_window.hpp"

namespace kiosk::webview {
namespace {

// The thread's COM apartment for the runtime's objects, for as long as the window lives.
class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

struct ShellState {
  ShellHooks hooks;
  std::shared_ptr<PageHandle> page = std::make_shared<PageHandle>();
  ComPtr<ICoreWebView2Controller> controller;
  std::optional<std::string> failure;
};

// The web view is up: it gets its rules, the page, and the window it fills.
Result<void> open_page(ShellState& state, Win32Window& window, const WindowOptions& options, WebViewParts parts) {
  state.controller = parts.controller;
  state.page->view = parts.view;
  ICoreWebView2* view = parts.view.Get();
  // Every rule is in place before the page is asked for.
  if (auto locked = lock_settings(view); !locked) return locked;
  if (auto guarded = guard_page(view); !guarded) return guarded;
  if (auto served = serve_app_origin(view, parts.environment, state.hooks.serve); !served) return served;
  if (auto connected = connect_page_calls(state.page, state.hooks.on_call); !connected) return connected;
  if (options.page_console_to_stdout) {
    if (auto console = print_page_console(view); !console) return console;
  }
  window.on_resize([controller = parts.controller](RECT area) { controller->put_Bounds(area); });
  // Keys go to the page, not to the empty window around it: a barcode reader types into the page
  // from the start, without a click first.
  window.on_focus(
      [controller = parts.controller] { controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC); });
  window.show();
  parts.controller->put_Bounds(window.client_area());
  parts.controller->put_IsVisible(TRUE);
  if (FAILED(view->Navigate(wide_from_utf8(app_uri(options.page)).c_str()))) return fail("cannot open the page");
  parts.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  return {};
}

class WindowsWebShell final : public WebShell {
 public:
  Result<void> run(const WindowOptions& options, ShellHooks hooks) override {
    const ComApartment apartment;
    if (!apartment.usable()) return fail("cannot start COM on the window thread");
    auto data_folder = user_data_folder(options);
    if (!data_folder) return fail(data_folder.error());
    auto made = Win32Window::create(options);
    if (!made) return fail(made.error());
    Win32Window& window = **made;

    ShellState state;
    state.hooks = std::move(hooks);
    state.page->window = window.handle();
    // A failure closes the window: the loop ends and run() reports it. No window stays open.
    const auto stop = [&state, &window](std::string error) {
      if (!state.failure) state.failure = std::move(error);
      window.close();
    };
    window.on_destroy([&state] {
      if (state.controller != nullptr) state.controller->Close();
      state.controller = nullptr;
      // Answers still queued hold the page handle, not the state.
      state.page->view = nullptr;
    });
    auto started = start_web_view(
        window.handle(), *data_folder,
        [&](WebViewParts parts) {
          if (auto opened = open_page(state, window, options, std::move(parts)); !opened) return stop(opened.error());
          if (state.hooks.on_ready) state.hooks.on_ready();
        },
        stop);
    if (!started) {
      window.close();
      return fail(started.error());
    }
    run_message_loop();
    if (state.failure) return fail(*state.failure);
    return {};
  }
};

}  // namespace

std::unique_ptr<WebShell> make_platform_web_shell() {
  return std::make_unique<WindowsWebShell>();
}

}  // namespace kiosk::webview
