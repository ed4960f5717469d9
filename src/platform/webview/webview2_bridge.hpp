#pragma once
// Page calls over the web view's message channel, and the answers back to the page.
#include <functional>
#include <memory>
#include <string>

#include "app/page_call.hpp"
#include "common/result.hpp"
#include "platform/webview/webview2_callback.hpp"

namespace kiosk::webview {

// What answers from any thread need to find the page. The window never changes; the view and
// the load count are read and written on the window thread only.
struct PageHandle {
  HWND window = nullptr;
  ComPtr<ICoreWebView2> view;
  // Counts page loads: an answer to a call of an earlier load is dropped, so a reload can't
  // receive an old answer under a reused call id.
  unsigned load = 0;
};

// Runs `script` in the page of load `load`, on the window thread, after what is queued there;
// from any thread. Dropped when another page has loaded since, or the view is gone.
void run_in_page(const std::shared_ptr<PageHandle>& page, unsigned load, std::string script);

struct PageHooks {
  std::function<void(PageCall)> on_call;
  std::function<void(bool open)> on_print_dialog;  // the page's print dialog opens or has closed
  std::function<void()> on_new_document;
};

// Hands every call the page on the application-local origin posts
// (window.chrome.webview.postMessage) to `on_call` on the window thread, with a responder whose
// answer reaches that page, and its print dialog notices to `on_print_dialog`; counts the page's
// loads.
Result<void> connect_page_calls(const std::shared_ptr<PageHandle>& page, PageHooks hooks);

}  // namespace kiosk::webview
