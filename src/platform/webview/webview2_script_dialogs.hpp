#pragma once
// The page's own dialogs (alert, confirm, prompt, the leave question), asked by the window
// itself: the runtime's own dialogs tell the window nothing, so its watch would take the page's
// wait on the operator for a hang.
#include <windows.h>

#include <functional>
#include <string>

#include "common/result.hpp"
#include "platform/webview/webview2_callback.hpp"

namespace kiosk::webview {

// Each dialog the page opens is a message box over `window`, titled `title`; `waiting(true)` as it
// opens, `waiting(false)` once it has been answered and the page goes on. The runtime's default
// dialogs must be off (lock_settings), or it shows its own and raises nothing.
Result<void> ask_page_dialogs(ICoreWebView2* view, HWND window, std::wstring title,
                              std::function<void(bool waiting)> waiting);

}  // namespace kiosk::webview
