#pragma once
// The WebView2 runtime's environment and the web view's controller in a window.
#include <functional>
#include <string>

#include "common/result.hpp"
#include "platform/webview/web_shell.hpp"
#include "platform/webview/webview2_callback.hpp"

namespace kiosk::webview {

// The user data folder of the web view (its storage, cache and the runtime's own files):
// options.data_directory when set, else the user's local application data folder's folder of
// options.storage_name, where local storage and IndexedDB persist across starts and updates.
Result<std::wstring> user_data_folder(const WindowOptions& options);

struct WebViewParts {
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;
};

// Starts the runtime from the loader beside the program and opens a web view in the window.
// Both steps complete later, on the window thread, while its message loop runs: `ready` gets the
// parts, or `failed` the reason. Fails at once when the loader is missing or the runtime refuses
// to start; every error names the WebView2 runtime.
Result<void> start_web_view(HWND window, const std::wstring& data_folder, std::function<void(WebViewParts)> ready,
                            std::function<void(std::string)> failed);

// Opens another web view in the window, in an environment already started; as start_web_view.
void open_web_view(ComPtr<ICoreWebView2Environment> environment, HWND window, std::function<void(WebViewParts)> ready,
                   std::function<void(std::string)> failed);

}  // namespace kiosk::webview
