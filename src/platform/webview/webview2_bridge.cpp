/*
 * Carries page calls from the web view's message event to the window's hooks and sends answers
 * back as scripts. An incoming message is either a print dialog notice or goes to
 * deliver_page_message along with a maker of responders; a responder posts its script to the
 * window's queue. The load count ties both directions together, as a script posted for an earlier
 * count is not run.
 */
#include "platform/webview/webview2_bridge.hpp"

#include "platform/webview/app_origin.hpp"
#include "platform/webview/bridge_message.hpp"
#include "platform/webview/wide_text.hpp"
#include "platform/webview/win32_window.hpp"

namespace kiosk::webview {
namespace {

// Answers always go through the window's queue, also from the window thread, so the page sees
// them in the order the commands completed.
Responder page_responder(const std::shared_ptr<PageHandle>& page, Json id) {
  // Taken when the responder is made, not when it answers: a call from load 3 answered once the
  // count is 4 gets dropped.
  const unsigned load = page->load;
  return [page, load, id = std::move(id)](bool ok, const Json& value) {
    run_in_page(page, load, answer_script(id, ok, value));
  };
}

void on_page_message(const std::shared_ptr<PageHandle>& page, const PageHooks& hooks,
                     ICoreWebView2WebMessageReceivedEventArgs* args) {
  LPWSTR source = nullptr;
  args->get_Source(&source);
  const std::string page_uri = take_co_text(source);
  LPWSTR json = nullptr;
  if (FAILED(args->get_WebMessageAsJson(&json))) json = nullptr;
  const std::string text = take_co_text(json);
  if (const auto notice = print_dialog_notice(text); notice && is_app_origin_uri(page_uri)) {
    if (hooks.on_print_dialog) hooks.on_print_dialog(*notice);
    return;
  }
  deliver_page_message(
      page_uri, text, [&page](Json id) { return page_responder(page, std::move(id)); }, hooks.on_call);
}

}  // namespace

void run_in_page(const std::shared_ptr<PageHandle>& page, unsigned load, std::string script) {
  post_to_window(page->window, [page, load, script = std::move(script)] {
    // Tested when the queued work runs, since the view and the count can change while it waits.
    if (page->view == nullptr || page->load != load) return;
    page->view->ExecuteScript(wide_from_utf8(script).c_str(), nullptr);
  });
}

Result<void> connect_page_calls(const std::shared_ptr<PageHandle>& page, PageHooks hooks) {
  EventRegistrationToken token{};
  // Shared, so both handlers use one copy of the hooks after this call has returned.
  auto shared = std::make_shared<PageHooks>(std::move(hooks));
  auto received = make_callback<ICoreWebView2WebMessageReceivedEventHandler>(
      IID_ICoreWebView2WebMessageReceivedEventHandler,
      [page, shared](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        on_page_message(page, *shared, args);
        return S_OK;
      });
  if (FAILED(page->view->add_WebMessageReceived(received.Get(), &token))) {
    return fail("cannot register the page's message handler");
  }
  // A new document replaces the page: what the old one asked is no longer awaited.
  auto loading = make_callback<ICoreWebView2ContentLoadingEventHandler>(
      IID_ICoreWebView2ContentLoadingEventHandler,
      [page, shared](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
        // Raised before the hook runs, so whatever the hook triggers already sees the new load.
        ++page->load;
        if (shared->on_new_document) shared->on_new_document();
        return S_OK;
      });
  if (FAILED(page->view->add_ContentLoading(loading.Get(), &token))) {
    return fail("cannot follow the page's loads");
  }
  return {};
}

}  // namespace kiosk::webview
