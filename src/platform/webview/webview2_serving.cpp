/*
 * Answers the web view's requests to the application's origin from memory, with no server behind
 * them. serve_app_origin registers a filter and a handler; for each request the handler reduces
 * the URI to a path, asks `serve` for the content and wraps it in a response. The handler owns
 * `serve` and a reference to the environment, which makes the response objects.
 */
#include "platform/webview/webview2_serving.hpp"

#include <shlwapi.h>

#include <string>

#include "platform/webview/app_origin.hpp"
#include "platform/webview/wide_text.hpp"

namespace kiosk::webview {
namespace {

HRESULT answer_request(ICoreWebView2Environment* environment,
                       const std::function<SchemeResponse(std::string_view)>& serve,
                       ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  // S_OK without a response set leaves the request to the runtime's normal handling.
  if (FAILED(args->get_Request(&request))) return S_OK;
  LPWSTR uri = nullptr;
  request->get_Uri(&uri);
  const std::string path = app_path_of(take_co_text(uri));
  if (path.empty()) return S_OK;  // not the application's: the filter lets no such request through
  const SchemeResponse served = serve(path);
  // The stream keeps a copy of the bytes for as long as the runtime reads them.
  ComPtr<IStream> body;
  // Attach takes over the reference the new stream comes with; plain assignment would add a second
  // one and leak the stream.
  body.Attach(
      SHCreateMemStream(reinterpret_cast<const BYTE*>(served.body.data()), static_cast<UINT>(served.body.size())));
  if (body == nullptr) return E_OUTOFMEMORY;
  const std::wstring headers = L"Content-Type: " + wide_from_utf8(served.content_type);
  ComPtr<ICoreWebView2WebResourceResponse> response;
  const HRESULT made = environment->CreateWebResourceResponse(body.Get(), 200, L"OK", headers.c_str(), &response);
  if (FAILED(made)) return made;
  return args->put_Response(response.Get());
}

}  // namespace

Result<void> serve_app_origin(ICoreWebView2* view, const ComPtr<ICoreWebView2Environment>& environment,
                              std::function<SchemeResponse(std::string_view path)> serve) {
  // The wildcard covers every path, so the origin itself must not end in a slash.
  const std::wstring filter = wide_from_utf8(app_origin) + L"/*";
  if (FAILED(view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL))) {
    return fail("cannot serve the page's origin");
  }
  EventRegistrationToken token{};
  auto requested = make_callback<ICoreWebView2WebResourceRequestedEventHandler>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [environment, serve = std::move(serve)](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        return answer_request(environment.Get(), serve, args);
      });
  // Both steps are needed: the event is raised only for requests that match a filter.
  if (FAILED(view->add_WebResourceRequested(requested.Get(), &token))) return fail("cannot serve the page's origin");
  return {};
}

}  // namespace kiosk::webview
