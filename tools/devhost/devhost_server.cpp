/*
 * Serves the page's assets and its command calls over HTTP. Every request first passes the Host
 * and Origin checks; a GET is then answered from the assets, and a POST to /ipc goes through
 * answer_ipc, which hands the call to the runtime and blocks until its reply arrives. The handlers
 * share one State, whose port must be set by bind() before run() starts taking requests.
 */
#include "devhost_server.hpp"

#include <future>
#include <memory>
#include <utility>

#include <httplib.h>

#include "app/assets/asset_server.hpp"
#include "app/startup_page_calls.hpp"
#include "app/thread_pool_runtime.hpp"
#include "common/json_nesting.hpp"
#include "accept_encoding.hpp"
#include "loopback_listener.hpp"
#include "request_guard.hpp"

namespace kiosk::devhost {

namespace {

// Enough handler threads that page calls waiting on the backend or the scale
// do not queue behind each other.
constexpr std::size_t kHandlerThreads = 96;

std::string reply_text(bool ok, const Json& value) {
  Json reply = Json::object();
  reply["ok"] = ok;
  reply[ok ? "value" : "error"] = value;
  // With the replace handler, invalid UTF-8 in a value becomes the replacement character; the
  // default handler would throw here.
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The path part of the raw request target, still percent-encoded: the asset
// rule decodes it once itself.
std::string raw_path(const httplib::Request& request) {
  // "/a%20b.js?v=1" gives "/a%20b.js". The library's path is already decoded, so it serves only as
  // a fallback.
  std::string target = request.target.empty() ? request.path : request.target;
  if (auto query = target.find_first_of("?#"); query != std::string::npos) target.erase(query);
  return target;
}

}  // namespace

IpcReply answer_ipc(std::string_view request_body, const CommandBodies& bodies, TaskRuntime& runtime) {
  // The depth is checked before parsing, so a body nested too deep never reaches the full parser;
  // only its head is read, to name the command in the error.
  const bool too_deep = json_nests_too_deep(request_body);
  Json request =
      too_deep ? parse_call_head(request_body) : Json::parse(request_body, nullptr, /*allow_exceptions=*/false);
  // The order matters: a failed parse comes back as a discarded value, and indexing by name is
  // valid only on an object.
  if (request.is_discarded() || !request.is_object() || !request.contains("command") ||
      !request["command"].is_string()) {
    return {400, reply_text(false, Json("the request body must be a JSON object with a text `command`"))};
  }
  // Answered as the window's shell answers it.
  if (too_deep) {
    return {200, reply_text(false, Json(call_too_deep_text(request["command"].get<std::string>())))};
  }
  // A call without args gets an empty object, while an explicit null is passed on as JSON null.
  std::optional<Json> args = Json::object();
  if (auto found = request.find("args"); found != request.end()) args = std::move(*found);

  // The callback shares ownership of the promise, so it stays alive until set_value has finished
  // even if this function has already returned. The callback may run only once, as a second
  // set_value throws.
  auto answered = std::make_shared<std::promise<std::pair<bool, Json>>>();
  auto answer = answered->get_future();
  route_page_call(PageCall{request["command"].get<std::string>(), std::move(args),
                           [answered](bool ok, Json value) {
                             answered->set_value({ok, std::move(value)});
                           }},
                  bodies, runtime);
  // Blocks the calling thread. A command that fails is still HTTP 200, with ok false in the body;
  // 400 is kept for malformed requests.
  auto [ok, value] = answer.get();
  return {200, reply_text(ok, value)};
}

// Members are destroyed in reverse order: http and its handlers go first, and bodies, which the
// handlers pass on by reference, goes last.
struct Server::State {
  State(CommandBodies b, unsigned workers) : bodies(std::move(b)), runtime(workers) {}
  CommandBodies bodies;
  ThreadPoolRuntime runtime;
  httplib::Server http;
  int port = 0;
};

Server::Server(CommandBodies bodies, unsigned workers) : state_(std::make_unique<State>(std::move(bodies), workers)) {
  auto& http = state_->http;
  // The handlers keep this raw pointer. It stays valid because State lives on the heap and owns
  // the http object that holds them.
  State* state = state_.get();
  http.new_task_queue = [] { return new httplib::ThreadPool(kHandlerThreads); };

  http.set_pre_routing_handler([state](const httplib::Request& request, httplib::Response& response) {
    const bool host_ok = host_allowed(request.get_header_value("Host"), state->port);
    // Origin is checked for POST only, and a POST without one passes; Host is checked for every
    // method.
    const bool origin_ok = request.method != "POST" || !request.has_header("Origin") ||
                           origin_allowed(request.get_header_value("Origin"), state->port);
    if (host_ok && origin_ok) return httplib::Server::HandlerResponse::Unhandled;
    response.status = 403;
    response.set_content("forbidden", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });

  http.Get(".*", [](const httplib::Request& request, httplib::Response& response) {
    response.set_header("Cache-Control", "no-store");
    // The same URL has two encodings, so a cache must keep them apart.
    response.set_header("Vary", "Accept-Encoding");
    // Either answer goes out through a content provider, which the library never
    // compresses again: compressing the page script on every request took seconds
    // per page load.
    if (accepts_brotli(request.get_header_value("Accept-Encoding"))) {
      CompressedAsset asset = serve_compressed_asset(raw_path(request));
      // Without a Brotli stream the request falls through to the plain answer below.
      if (!asset.brotli.empty()) {
        response.set_header("Content-Encoding", "br");
        const auto stream = asset.brotli;
        response.set_content_provider(stream.size(), asset.content_type,
                                      [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                        return sink.write(reinterpret_cast<const char*>(stream.data()) + offset,
                                                          length);
                                      });
        return;
      }
    }
    // The provider runs after this handler has returned, so the shared pointer keeps the body
    // alive until it is sent.
    auto asset = std::make_shared<ServedAsset>(serve_asset(raw_path(request)));
    response.set_content_provider(asset->body.size(), asset->content_type,
                                  [asset](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                    return sink.write(asset->body.data() + offset, length);
                                  });
  });

  http.Post("/ipc", [state](const httplib::Request& request, httplib::Response& response) {
    IpcReply reply = answer_ipc(request.body, state->bodies, state->runtime);
    response.status = reply.status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(reply.body, "application/json");
  });
}

Server::~Server() {
  stop();
}

Result<int> Server::bind(int port) {
  auto bound = bind_loopback(state_->http, port);
  // The request checks compare against the port really bound, which differs from the argument when
  // that is 0.
  if (bound) state_->port = *bound;
  return bound;
}

bool Server::run() {
  // Blocks until the server stops, so stop() has to come from another thread.
  return state_->http.listen_after_bind();
}

void Server::stop() {
  state_->http.stop();
}

}  // namespace kiosk::devhost
