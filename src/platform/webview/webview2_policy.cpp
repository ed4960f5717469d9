/*
 * Holds the page to what the kiosk grants it, through a web view's events and settings.
 * Navigations, new windows and permission requests reach small handlers that judge each event by
 * its own arguments and keep no state between events. The settings are switched directly on the
 * view, and the DevTools protocol's console events become lines of text on standard output. The
 * setup functions each take a view and return a failure when a step they depend on is refused.
 */
#include "platform/webview/webview2_policy.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "common/json_nesting.hpp"
#include "platform/webview/page_policy.hpp"
#include "platform/webview/webview2_storage_carry.hpp"
#include "platform/webview/wide_text.hpp"

namespace kiosk::webview {
namespace {

// Every kind but camera and microphone falls to `other`, including any that a later runtime adds,
// so a new kind needs a case here before it can be told apart.
PermissionKind kind_of(COREWEBVIEW2_PERMISSION_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PERMISSION_KIND_CAMERA:
      return PermissionKind::camera;
    case COREWEBVIEW2_PERMISSION_KIND_MICROPHONE:
      return PermissionKind::microphone;
    default:
      return PermissionKind::other;
  }
}

// Handles the page and its frames alike, as guard_page registers one handler for both events.
// Returning without touching Cancel lets the navigation go on. The earlier origin's URI must match
// as a whole text, so that exception opens one address and not the rest of that origin.
HRESULT on_navigation(ICoreWebView2NavigationStartingEventArgs* args) {
  LPWSTR target = nullptr;
  args->get_Uri(&target);
  const std::string uri = take_co_text(target);
  // The program's own page on the earlier origin, which hands over that origin's storage.
  if (allow_navigation(uri) || uri == StorageCarry::start_uri()) return S_OK;
  std::fprintf(stderr, "navigation to %s refused\n", uri.c_str());
  return args->put_Cancel(TRUE);
}

HRESULT on_new_window(ICoreWebView2NewWindowRequestedEventArgs* args) {
  LPWSTR target = nullptr;
  args->get_Uri(&target);
  std::fprintf(stderr, "navigation to %s refused\n", take_co_text(target).c_str());
  // Handled without a window given: none opens.
  return args->put_Handled(TRUE);
}

HRESULT on_permission(ICoreWebView2PermissionRequestedEventArgs* args) {
  LPWSTR origin = nullptr;
  args->get_Uri(&origin);
  // Starts as unknown, so a kind that could not be read is judged as `other` and not as the
  // camera, whose enumerator must never be the fallback.
  COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  args->get_PermissionKind(&kind);
  const bool allowed = allow_permission(kind_of(kind), take_co_text(origin));
  // The state is set in both cases: left at its default, the runtime would ask the operator with a
  // prompt of its own.
  return args->put_State(allowed ? COREWEBVIEW2_PERMISSION_STATE_ALLOW : COREWEBVIEW2_PERMISSION_STATE_DENY);
}

// Text for one argument, a remote object of the protocol. A string value is printed bare and other
// values as JSON: {"type":"string","value":"ready"} gives ready, without quotes, and
// {"type":"number","value":3} gives 3.
std::string console_argument(const Json& value) {
  if (!value.is_object()) return {};
  if (const auto plain = value.find("value"); plain != value.end()) {
    return plain->is_string() ? plain->get<std::string>() : plain->dump();
  }
  // Tried from the most exact to the least: NaN has no JSON value but an unserializableValue, an
  // object passed by reference has a description, and undefined has only its type, which is then
  // the text.
  for (const char* key : {"unserializableValue", "description", "type"}) {
    if (const auto found = value.find(key); found != value.end() && found->is_string())
      return found->get<std::string>();
  }
  return {};
}

// A shared kiosk on a touch screen: a pinch or a swipe would zoom the page or leave it, and
// autofill would offer the next operator what the last one typed. Runtimes older than these
// settings have none of it to turn off.
void lock_touch_and_autofill(ICoreWebView2Settings* settings) {
  // Each interface is queried by itself, as a runtime may have an earlier one and lack a later
  // one; a refused query skips only its own settings.
  ComPtr<ICoreWebView2Settings4> autofill;
  if (SUCCEEDED(
          settings->QueryInterface(IID_ICoreWebView2Settings4, reinterpret_cast<void**>(autofill.GetAddressOf())))) {
    autofill->put_IsGeneralAutofillEnabled(FALSE);
    autofill->put_IsPasswordAutosaveEnabled(FALSE);
  }
  ComPtr<ICoreWebView2Settings5> pinch;
  if (SUCCEEDED(settings->QueryInterface(IID_ICoreWebView2Settings5, reinterpret_cast<void**>(pinch.GetAddressOf())))) {
    pinch->put_IsPinchZoomEnabled(FALSE);
  }
  ComPtr<ICoreWebView2Settings6> swipe;
  if (SUCCEEDED(settings->QueryInterface(IID_ICoreWebView2Settings6, reinterpret_cast<void**>(swipe.GetAddressOf())))) {
    swipe->put_IsSwipeNavigationEnabled(FALSE);
  }
}

}  // namespace

// The view takes its own reference to each handler as it is added, so the local pointers may go
// when this returns. The one token is overwritten by every registration, so no handler can be
// removed later by it.
Result<void> guard_page(ICoreWebView2* view) {
  EventRegistrationToken token{};
  auto navigating = make_callback<ICoreWebView2NavigationStartingEventHandler>(
      IID_ICoreWebView2NavigationStartingEventHandler,
      [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) { return on_navigation(args); });
  auto opening = make_callback<ICoreWebView2NewWindowRequestedEventHandler>(
      IID_ICoreWebView2NewWindowRequestedEventHandler,
      [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) { return on_new_window(args); });
  auto asking = make_callback<ICoreWebView2PermissionRequestedEventHandler>(
      IID_ICoreWebView2PermissionRequestedEventHandler,
      [](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) { return on_permission(args); });
  // The first refused registration stops the rest, while those before it stay attached. On failure
  // the caller has a view that is only partly guarded.
  if (FAILED(view->add_NavigationStarting(navigating.Get(), &token)) ||
      FAILED(view->add_FrameNavigationStarting(navigating.Get(), &token)) ||
      FAILED(view->add_NewWindowRequested(opening.Get(), &token)) ||
      FAILED(view->add_PermissionRequested(asking.Get(), &token))) {
    return fail("cannot watch the page's navigations and permissions");
  }
  return {};
}

// Call it before the page is loaded, as settings such as the script dialogs take effect with the
// next navigation. Only the settings object and the accelerator keys are required; the other
// results are not looked at.
Result<void> lock_settings(ICoreWebView2* view) {
  ComPtr<ICoreWebView2Settings> settings;
  if (FAILED(view->get_Settings(&settings))) return fail("cannot read the web view's settings");
  settings->put_IsScriptEnabled(TRUE);
  // StorageCarry receives the old origin's entries as a web message; with messages off its handler
  // would never be called.
  settings->put_IsWebMessageEnabled(TRUE);
  // The window asks the page's dialogs itself (webview2_script_dialogs), so that it knows when one is up.
  settings->put_AreDefaultScriptDialogsEnabled(FALSE);
  settings->put_AreDevToolsEnabled(FALSE);
  settings->put_AreDefaultContextMenusEnabled(FALSE);
  settings->put_IsZoomControlEnabled(FALSE);
  settings->put_IsStatusBarEnabled(FALSE);
  // Required, unlike the later settings interfaces: without it the browser's own shortcuts, such
  // as reload, print and find, would stay in the operator's reach.
  ComPtr<ICoreWebView2Settings3> keys;
  // By its IID from the header: mingw's ComPtr::As would need a __uuidof the header does not declare.
  if (FAILED(settings->QueryInterface(IID_ICoreWebView2Settings3, reinterpret_cast<void**>(keys.GetAddressOf()))) ||
      FAILED(keys->put_AreBrowserAcceleratorKeysEnabled(FALSE))) {
    return fail("the WebView2 runtime is too old: its accelerator keys cannot be turned off");
  }
  lock_touch_and_autofill(settings.Get());
  return {};
}

Result<void> print_page_console(ICoreWebView2* view) {
  ComPtr<ICoreWebView2DevToolsProtocolEventReceiver> receiver;
  if (FAILED(view->GetDevToolsProtocolEventReceiver(L"Runtime.consoleAPICalled", &receiver))) {
    return fail("cannot follow the page's console");
  }
  EventRegistrationToken token{};
  auto received = make_callback<ICoreWebView2DevToolsProtocolEventReceivedEventHandler>(
      IID_ICoreWebView2DevToolsProtocolEventReceivedEventHandler,
      [](ICoreWebView2*, ICoreWebView2DevToolsProtocolEventReceivedEventArgs* args) {
        LPWSTR parameters = nullptr;
        if (FAILED(args->get_ParameterObjectAsJson(&parameters))) return S_OK;
        // A callback for an event that cannot be read or formatted still returns S_OK; such an
        // event merely leaves no line.
        const std::string line = console_line(take_co_text(parameters));
        if (!line.empty()) {
          std::fprintf(stdout, "%s\n", line.c_str());
          // Standard output is buffered in blocks when it goes to a file or pipe; flushing shows
          // each line as the page writes it.
          std::fflush(stdout);
        }
        return S_OK;
      });
  // The protocol's events come only once its domain is enabled; the answer to that says nothing more.
  auto enabled = make_callback<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>(
      IID_ICoreWebView2CallDevToolsProtocolMethodCompletedHandler, [](HRESULT, LPCWSTR) { return S_OK; });
  // The handler is added before the domain is enabled, so no event that enabling sets off can
  // arrive with nobody listening.
  if (FAILED(receiver->add_DevToolsProtocolEventReceived(received.Get(), &token)) ||
      FAILED(view->CallDevToolsProtocolMethod(L"Runtime.enable", L"{}", enabled.Get()))) {
    return fail("cannot follow the page's console");
  }
  return {};
}

// With type "log" and the arguments "ready" and 3 the line is "CONSOLE LOG ready 3"; with an empty
// argument array it is just "CONSOLE LOG".
std::string console_line(std::string_view parameters_json) {
  // Depth is checked on the raw text, before the parser builds a value from it.
  if (json_nests_too_deep(parameters_json)) return {};
  // The last argument turns exceptions off: malformed JSON gives a discarded value, which is no
  // object and so ends in an empty line.
  const Json event = Json::parse(parameters_json, nullptr, false);
  if (!event.is_object()) return {};
  const auto type = event.find("type");
  const auto args = event.find("args");
  if (type == event.end() || !type->is_string() || args == event.end() || !args->is_array()) return {};
  std::string level = type->get<std::string>();
  // Taken as unsigned char because toupper is undefined for negative values, which a plain char
  // can hold.
  std::ranges::transform(level, level.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  std::string line = "CONSOLE " + level;
  for (const auto& argument : *args) line += " " + console_argument(argument);
  return line;
}

}  // namespace kiosk::webview
