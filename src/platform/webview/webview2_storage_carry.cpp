/*
 * Moves the page's local storage from its earlier origin to today's, once per data folder. Storage
 * is readable only from its own origin, so the move takes two small pages. The view opens
 * start_uri(), where the first page posts its entries as a web message; the handler keeps them and
 * navigates to the carry path on today's origin. There page_for() gives out the second page, which
 * stores the entries and goes on to the application. A marker file in the data folder keeps later
 * starts from repeating this.
 */
#include "platform/webview/webview2_storage_carry.hpp"

#include <shlwapi.h>

#include <filesystem>
#include <fstream>

#include "common/json_nesting.hpp"
#include "platform/webview/app_origin.hpp"
#include "platform/webview/wide_text.hpp"

namespace kiosk::webview {
namespace {

// The origin the page was served from before it moved to plain http.
constexpr std::string_view old_origin = "https://kiosk.localhost";

// Posts every entry of the old origin's local storage, as texts.
constexpr std::string_view old_page = R"(<!doctype html><meta charset="utf-8"><script>
const entries = {};
for (let i = 0; i < localStorage.length; i++) entries[localStorage.key(i)] = localStorage.getItem(localStorage.key(i));
window.chrome.webview.postMessage({ carriedStorage: entries });
</script>)";

// Writes them where today's origin has nothing stored yet, then opens the page.
std::string new_page(const std::string& entries_json) {
  std::string safe;
  for (char c : entries_json) safe += c == '<' ? std::string("\\u003c") : std::string(1, c);
  return R"(<!doctype html><meta charset="utf-8"><script>
const entries = )" +
         safe +
         R"(;
if (localStorage.length === 0) for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
location.replace('/');
</script>)";
}

HRESULT answer_old_origin(ICoreWebView2Environment* environment, ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(&request))) return S_OK;
  LPWSTR uri = nullptr;
  request->get_Uri(&uri);
  // Compared as a whole URI; a request for anything else gets no response from here.
  if (take_co_text(uri) != StorageCarry::start_uri()) return S_OK;
  ComPtr<IStream> stream;
  stream.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(old_page.data()), static_cast<UINT>(old_page.size())));
  if (stream == nullptr) return E_OUTOFMEMORY;
  ComPtr<ICoreWebView2WebResourceResponse> response;
  const HRESULT made =
      environment->CreateWebResourceResponse(stream.Get(), 200, L"OK", L"Content-Type: text/html", &response);
  if (FAILED(made)) return made;
  return args->put_Response(response.Get());
}

}  // namespace

// The object must live in a shared_ptr, since follow() calls shared_from_this().
std::shared_ptr<StorageCarry> StorageCarry::for_data_folder(const std::wstring& data_folder) {
  const std::filesystem::path folder(data_folder);
  std::shared_ptr<StorageCarry> carry(new StorageCarry((folder / L"storage-carried").wstring()));
  // The overloads taking an error_code report a failed lookup there and do not throw.
  std::error_code error;
  // The runtime keeps its own files under EBWebView: without them nothing was ever stored.
  carry->done_ =
      std::filesystem::exists(carry->marker_, error) || !std::filesystem::exists(folder / L"EBWebView", error);
  return carry;
}

std::string StorageCarry::start_uri() {
  return std::string(old_origin) + std::string(storage_carry_path);
}

// Gives the page out once: the entries are dropped as it is built, so a second request for the
// same path gets nothing.
std::optional<std::string> StorageCarry::page_for(std::string_view path) {
  if (path != storage_carry_path || !entries_) return std::nullopt;
  std::string page = new_page(*entries_);
  entries_.reset();
  return page;
}

// done_ settles the matter for this run, and the marker for later ones, where for_data_folder
// finds it.
void StorageCarry::take(const std::string& entries_json) {
  entries_ = entries_json;
  done_ = true;
  std::ofstream(std::filesystem::path(marker_)) << "carried from " << old_origin << "\n";
}

// Call it before navigating to start_uri(), or that request finds no handler to answer it.
Result<void> StorageCarry::follow(ICoreWebView2* view, const ComPtr<ICoreWebView2Environment>& environment) {
  // Only that page: nothing else of the old origin is the program's any more.
  const std::wstring filter = wide_from_utf8(start_uri());
  EventRegistrationToken token{};
  auto requested = make_callback<ICoreWebView2WebResourceRequestedEventHandler>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [environment](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        return answer_old_origin(environment.Get(), args);
      });
  // Holds the carry alive for as long as the view keeps the handler. The view is captured as a
  // plain pointer, since a counted one would make view and handler keep each other alive.
  auto received = make_callback<ICoreWebView2WebMessageReceivedEventHandler>(
      IID_ICoreWebView2WebMessageReceivedEventHandler,
      [self = shared_from_this(), view](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        LPWSTR source = nullptr;
        args->get_Source(&source);
        // Messages from all the view's pages come through this event, so the sender's address
        // decides, and only while the carry is still pending.
        if (take_co_text(source) != start_uri() || !self->pending()) return S_OK;
        LPWSTR json = nullptr;
        if (FAILED(args->get_WebMessageAsJson(&json))) return S_OK;
        const std::string text = take_co_text(json);
        if (json_nests_too_deep(text)) return S_OK;
        const Json message = Json::parse(text, nullptr, false);
        // The contains() test must come first: on a const value, operator[] with a missing key is
        // undefined.
        if (!message.is_object() || !message.contains("carriedStorage") || !message["carriedStorage"].is_object()) {
          return S_OK;
        }
        // Taken before navigating, because the request that follows is answered from these
        // entries.
        self->take(message["carriedStorage"].dump());
        view->Navigate(wide_from_utf8(std::string(app_origin) + std::string(storage_carry_path)).c_str());
        return S_OK;
      });
  if (FAILED(view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL)) ||
      FAILED(view->add_WebResourceRequested(requested.Get(), &token)) ||
      FAILED(view->add_WebMessageReceived(received.Get(), &token))) {
    return fail("cannot carry the page's storage from its earlier origin");
  }
  return {};
}

}  // namespace kiosk::webview
