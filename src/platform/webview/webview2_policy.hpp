#pragma once
// What the page may do in the web view: where it may go, what it is granted, which of the
// runtime's own tools it gets.
#include <string>

#include "common/result.hpp"
#include "platform/webview/webview2_callback.hpp"

namespace kiosk::webview {

// Navigations of the page and its frames off the application-local origin are refused, with a
// line on standard error; the kiosk has one window, so no new window ever opens. Only the page on
// that origin gets the camera, without a prompt; every other permission is denied.
Result<void> guard_page(ICoreWebView2* view);

// No developer tools, no default context menu, no browser accelerator keys or zoom, no status bar;
// no pinch zoom, swipe navigation or autofill where the runtime has those settings.
Result<void> lock_settings(ICoreWebView2* view);

// The page's console lines on standard output (a development build), as "CONSOLE <LEVEL> <text>".
Result<void> print_page_console(ICoreWebView2* view);

// The line printed for one Runtime.consoleAPICalled event of the DevTools protocol (its
// parameters as JSON); empty when they are not such an event.
std::string console_line(std::string_view parameters_json);

}  // namespace kiosk::webview
