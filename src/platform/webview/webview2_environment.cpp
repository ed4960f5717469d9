/*
 * Starts the WebView2 runtime for a window and delivers its environment, controller and view.
 * start_web_view loads the loader, requests an environment and returns; the completion calls
 * open_web_view, which requests a controller and takes the view from it. An error up to the
 * environment request comes back as the Result, a later one reaches the failed callback, so a
 * caller has to handle both.
 */
#include "platform/webview/webview2_environment.hpp"

#include <shlobj.h>

#include <cstdio>
#include <memory>

#include "platform/webview/wide_text.hpp"

namespace kiosk::webview {
namespace {

// "0x" and eight hex digits take ten characters plus the terminator, so 16 suffice; E_POINTER
// reads 0x80004003.
std::string hresult_text(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

// The loader ships in the program's own folder and is taken only from there (or the system's
// folder for what it needs itself), never from the working directory. It stays loaded: the
// runtime's objects run its code until the process ends.
Result<CreateEnvironment> load_loader() {
  HMODULE loader = LoadLibraryExW(L"WebView2Loader.dll", nullptr,
                                  LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (loader == nullptr) {
    return fail("the WebView2 runtime cannot be started: WebView2Loader.dll is missing beside the program");
  }
  FARPROC entry = GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions");
  if (entry == nullptr) {
    return fail(
        "the WebView2 runtime cannot be started: WebView2Loader.dll has no CreateCoreWebView2EnvironmentWithOptions");
  }
  return reinterpret_cast<CreateEnvironment>(reinterpret_cast<void*>(entry));
}

std::string not_installed(HRESULT result) {
  return "the WebView2 runtime is not installed or cannot be started (environment: HRESULT " + hresult_text(result) +
         ")";
}

}  // namespace

Result<std::wstring> user_data_folder(const WindowOptions& options) {
  // A given directory is used as it stands; storage_name is appended only to the local application
  // data folder.
  if (!options.data_directory.empty()) return wide_from_utf8(options.data_directory);
  PWSTR local = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local);
  if (FAILED(found)) {
    // The shell's string is the caller's to free even when the call fails, and CoTaskMemFree
    // accepts null.
    CoTaskMemFree(local);
    return fail("the local application data folder is unknown (HRESULT " + hresult_text(found) + ")");
  }
  std::wstring folder = local;
  CoTaskMemFree(local);
  return folder + L"\\" + wide_from_utf8(options.storage_name);
}

// The completion captures the environment, which keeps it alive until the controller is made and
// then passes it on in the parts.
void open_web_view(ComPtr<ICoreWebView2Environment> environment, HWND window, std::function<void(WebViewParts)> ready,
                   std::function<void(std::string)> failed) {
  // Shared because on_failed is needed both in the completion and below, where the request itself
  // is refused.
  auto on_ready = std::make_shared<std::function<void(WebViewParts)>>(std::move(ready));
  auto on_failed = std::make_shared<std::function<void(std::string)>>(std::move(failed));
  auto controller_done = make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
      [environment, on_ready, on_failed](HRESULT made, ICoreWebView2Controller* controller) -> HRESULT {
        WebViewParts parts{environment, controller, nullptr};
        // Reusing `made` lets one check cover a failed controller and a failed view.
        if (SUCCEEDED(made) && controller != nullptr) made = controller->get_CoreWebView2(&parts.view);
        // A success code with no view still counts as failure and is reported as E_POINTER.
        if (FAILED(made) || parts.view == nullptr) {
          (*on_failed)("the WebView2 runtime cannot open its web view (controller: HRESULT " +
                       hresult_text(FAILED(made) ? made : E_POINTER) + ")");
          return S_OK;
        }
        (*on_ready)(std::move(parts));
        return S_OK;
      });
  const HRESULT asked = environment->CreateCoreWebView2Controller(window, controller_done.Get());
  if (FAILED(asked)) {
    (*on_failed)("the WebView2 runtime cannot open its web view (controller: HRESULT " + hresult_text(asked) + ")");
  }
}

Result<void> start_web_view(HWND window, const std::wstring& data_folder, std::function<void(WebViewParts)> ready,
                            std::function<void(std::string)> failed) {
  auto create = load_loader();
  if (!create) return fail(create.error());
  // Both completions share the callers' functions; each runs at most once.
  auto on_ready = std::make_shared<std::function<void(WebViewParts)>>(std::move(ready));
  auto on_failed = std::make_shared<std::function<void(std::string)>>(std::move(failed));

  auto environment_done = make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [window, on_ready, on_failed](HRESULT result, ICoreWebView2Environment* created) -> HRESULT {
        if (FAILED(result) || created == nullptr) {
          (*on_failed)(not_installed(FAILED(result) ? result : E_POINTER));
          return S_OK;
        }
        // The ComPtr takes its own reference, so the environment outlives this callback, while the
        // controller is still being made.
        open_web_view(
            ComPtr<ICoreWebView2Environment>(created), window,
            [on_ready](WebViewParts parts) { (*on_ready)(std::move(parts)); },
            [on_failed](std::string error) { (*on_failed)(std::move(error)); });
        return S_OK;
      });
  // The first null selects the installed runtime instead of a fixed browser folder, the second
  // leaves the environment options at their defaults.
  const HRESULT started = (*create)(nullptr, data_folder.c_str(), nullptr, environment_done.Get());
  // A request refused at once is returned here and does not go through on_failed.
  if (FAILED(started)) return fail(not_installed(started));
  return {};
}

}  // namespace kiosk::webview
