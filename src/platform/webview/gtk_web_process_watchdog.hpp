#pragma once
#include <functional>

#include <webkit2/webkit2.h>

#include "platform/webview/web_process_watch.hpp"

namespace kiosk::webview {

// A kiosk never stays a dead frame: a web process that ends (a crash, the memory limit) or stops
// answering is replaced and the page reloaded, with a line on standard error; the page's session
// and settings are in its storage. A dialog of the page's own (confirm) is no hang while it is up.
// `on_replaced` runs before each reload. Watches until the view is destroyed.
void watch_web_process(WebKitWebView* view, WatchTiming timing, std::function<void()> on_replaced);

// While the page waits on the window (its print() returns only when the print dialog has closed),
// its silence is no hang: each hold is released once.
void hold_web_process_watch(WebKitWebView* view);
void release_web_process_watch(WebKitWebView* view);

}  // namespace kiosk::webview
