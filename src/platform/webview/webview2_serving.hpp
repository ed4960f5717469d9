#pragma once
// The page and its files, served from the program to the web view under the application-local origin.
#include <functional>
#include <string_view>

#include "common/result.hpp"
#include "platform/webview/web_shell.hpp"
#include "platform/webview/webview2_callback.hpp"

namespace kiosk::webview {

// Every request of the view to the application-local origin is answered by `serve` (with the
// path as requested, without its query), with the served type in the Content-Type header: a fetch
// reads the type from there, and compiling WebAssembly as it arrives needs it.
Result<void> serve_app_origin(ICoreWebView2* view, const ComPtr<ICoreWebView2Environment>& environment,
                              std::function<SchemeResponse(std::string_view path)> serve);

}  // namespace kiosk::webview
