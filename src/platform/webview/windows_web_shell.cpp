// The Windows shell: a Win32 window holding one WebView2 web view, whose runtime comes from the
// system (installed beside Windows 11, or by its installer) and is started through the loader
// DLL that ships beside the program.
#include <objbase.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "platform/webview/app_origin.hpp"
#include "platform/webview/web_shell.hpp"
#include "platform/webview/webview2_bridge.hpp"
#include "platform/webview/webview2_environment.hpp"
#include "platform/webview/webview2_policy.hpp"
#include "platform/webview/webview2_process_watchdog.hpp"
#include "platform/webview/webview2_script_dialogs.hpp"
#include "platform/webview/webview2_serving.hpp"
#include "platform/webview/webview2_storage_carry.hpp"
#include "platform/webview/wide_text.hpp"
#include "platform/webview/win32_console.hpp"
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

// The console's close ends the kiosk through its window, for as long as the window runs.
class ConsoleEnd {
 public:
  explicit ConsoleEnd(HWND window) {
    quiet_console();
    end_with_console(window);
  }
  ~ConsoleEnd() { end_with_console_done(); }
  ConsoleEnd(const ConsoleEnd&) = delete;
  ConsoleEnd& operator=(const ConsoleEnd&) = delete;
};

// What a new web view is opened in: the runtime as it runs, or a new start of it.
enum class Rebuild { none, view, runtime };

struct ShellState {
  ShellState(const WindowOptions& options, Win32Window& window, std::wstring data_folder, ShellHooks hooks,
             WatchdogActions actions)
      : options(options),
        window(window),
        data_folder(std::move(data_folder)),
        hooks(std::move(hooks)),
        watchdog(options.web_process_watch, std::move(actions)),
        carry(StorageCarry::for_data_folder(this->data_folder)) {}
  const WindowOptions& options;
  Win32Window& window;
  std::wstring data_folder;
  ShellHooks hooks;
  std::shared_ptr<PageHandle> page = std::make_shared<PageHandle>();
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  WebView2Watchdog watchdog;
  std::shared_ptr<StorageCarry> carry;
  bool started = false;             // the first web view is up
  bool opening = false;             // a web view is being opened
  Rebuild pending = Rebuild::none;  // a new web view the watchdog asked for and still wants
  std::optional<std::string> failure;
};

// The web view is up: it gets its rules, the page, and the window it fills.
Result<void> open_page(ShellState& state, WebViewParts parts) {
  state.environment = parts.environment;
  state.controller = parts.controller;
  state.page->view = parts.view;
  ICoreWebView2* view = parts.view.Get();
  // Every rule is in place before the page is asked for.
  if (auto locked = lock_settings(view); !locked) return locked;
  if (auto guarded = guard_page(view); !guarded) return guarded;
  if (auto asked = ask_page_dialogs(view, state.window.handle(), wide_from_utf8(state.options.title),
                                    [&state](bool open) { state.watchdog.page_dialog(open); });
      !asked) {
    return asked;
  }
  auto serve = [carry = state.carry, serve = state.hooks.serve](std::string_view path) {
    if (auto carried = carry->page_for(path)) return SchemeResponse{"text/html", std::move(*carried)};
    return serve(path);
  };
  if (auto served = serve_app_origin(view, parts.environment, std::move(serve)); !served) return served;
  if (state.carry->pending()) {
    if (auto carrying = state.carry->follow(view, parts.environment); !carrying) return carrying;
  }
  PageHooks page_hooks{state.hooks.on_call, [&state](bool open) { state.watchdog.print_dialog(open); },
                       [&state] { state.watchdog.new_document(); }};
  if (auto connected = connect_page_calls(state.page, std::move(page_hooks)); !connected) return connected;
  if (state.options.page_console_to_stdout) {
    if (auto console = print_page_console(view); !console) return console;
  }
  if (auto followed = state.watchdog.follow(parts.view); !followed) return followed;
  state.window.on_resize([controller = parts.controller](RECT area) { controller->put_Bounds(area); });
  // The runtime places its own pop-ups (a select's list, the dialogs) and what accessibility
  // tools read by where the window is.
  state.window.on_move([controller = parts.controller] { controller->NotifyParentWindowPositionChanged(); });
  // Keys go to the page, not to the empty window around it: a barcode reader types into the page
  // from the start, without a click first.
  state.window.on_focus(
      [controller = parts.controller] { controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC); });
  if (!state.started) state.window.show();
  parts.controller->put_Bounds(state.window.client_area());
  parts.controller->put_IsVisible(TRUE);
  const std::string first = state.carry->pending() ? StorageCarry::start_uri() : app_uri(state.options.page);
  if (FAILED(view->Navigate(wide_from_utf8(first).c_str()))) return fail("cannot open the page");
  parts.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  return {};
}

// The view in the window is gone or given up: nothing more reaches it.
void close_view(ShellState& state) {
  if (state.controller != nullptr) state.controller->Close();
  state.controller = nullptr;
  // Answers still queued hold the page handle, not the state.
  state.page->view = nullptr;
  state.watchdog.drop_view();
}

// A new web view with the page, for the watchdog. One that cannot be opened is tried again at the
// next heartbeat (a runtime that just ended may refuse a new start for a moment).
void rebuild(ShellState& state, Rebuild how) {
  close_view(state);
  if (how == Rebuild::runtime) state.environment = nullptr;
  state.pending = how;
  if (state.opening) return;
  state.opening = true;
  const auto ready = [&state](WebViewParts parts) {
    state.opening = false;
    if (auto opened = open_page(state, std::move(parts)); !opened) {
      std::fprintf(stderr, "the page cannot be opened again: %s; trying again\n", opened.error().c_str());
      close_view(state);
      state.environment = nullptr;
      return;
    }
    state.pending = Rebuild::none;
  };
  const auto failed = [&state](const std::string& error) {
    state.opening = false;
    state.pending = Rebuild::runtime;
    std::fprintf(stderr, "%s; trying again\n", error.c_str());
  };
  if (state.environment != nullptr) return open_web_view(state.environment, state.window.handle(), ready, failed);
  if (auto started = start_web_view(state.window.handle(), state.data_folder, ready, failed); !started) {
    failed(started.error());
  }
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
    const ConsoleEnd console(window.handle());

    ShellState* self = nullptr;
    WatchdogActions actions{[&self] { ++self->page->load; }, [&self] { rebuild(*self, Rebuild::view); },
                            [&self] { rebuild(*self, Rebuild::runtime); }};
    ShellState state(options, window, std::move(*data_folder), std::move(hooks), std::move(actions));
    self = &state;
    state.page->window = window.handle();
    // A failure at the start closes the window: the loop ends and run() reports it. No window
    // stays open.
    const auto stop = [&state, &window](std::string error) {
      if (!state.failure) state.failure = std::move(error);
      window.close();
    };
    window.on_destroy([&state] { close_view(state); });
    window.every(state.watchdog.timing().heartbeat, [&state] {
      if (state.pending != Rebuild::none && !state.opening) return rebuild(state, state.pending);
      // An earlier origin's page that never handed its storage over holds the page no longer.
      if (state.carry->pending() && state.page->view != nullptr && state.carry->waited_long()) {
        state.carry->give_up();
        state.page->view->Navigate(wide_from_utf8(app_uri(state.options.page)).c_str());
      }
      state.watchdog.tick();
    });
    auto started = start_web_view(
        window.handle(), state.data_folder,
        [&](WebViewParts parts) {
          if (auto opened = open_page(state, std::move(parts)); !opened) return stop(opened.error());
          state.started = true;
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
