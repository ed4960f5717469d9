#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "gateway/curl_loop.hpp"

namespace kiosk {

// Continuation of an asynchronous step; may run on the loop thread, or before
// the call that started the step returns.
template <class T>
using Then = std::function<void(Result<T>)>;

// How long a request may wait. A connection to the content service on the
// hospital's network takes well under a second; 15 s covers a slow route and a
// busy server while it still lets the page say the server is out of reach.
// The stall limit (no byte either way for that long) ends a request to a peer
// that holds the connection open and never answers. The command limit ends a
// command whose peer keeps a few bytes moving and never finishes: every request
// of one command shares it. The largest request the page makes, a save with a
// 20 MiB photo, takes 328 s over a 512 kbit/s link.
struct HttpTimeouts {
  long connect_seconds = 15;
  long stall_seconds = 60;
  long command_seconds = 600;
};

// The most a reply's body may hold. The page's largest reads (100 kits with their
// items and photos, 100 kit-log entries with the changed records) answer some
// 70 KB on the demo hospital's records and a few MB at a large hospital's (50
// items a kit); a reply past this is no content service's answer, and it is cut
// before it takes the memory.
inline constexpr std::size_t kMaxReplyBytes = std::size_t{64} * 1024 * 1024;

// What every backend command needs: the loop that carries its requests, the
// base address and the service key.
struct Backend {
  std::shared_ptr<CurlLoop> loop;
  std::string base_url;
  std::string service_key;
  HttpTimeouts timeouts;
  std::size_t max_reply_bytes = kMaxReplyBytes;
  // When the command that sends through it must have ended; none outside a command.
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

// The backend as one command uses it: its requests end by one deadline,
// `timeouts.command_seconds` from now.
Backend for_one_command(const Backend& backend);

struct FormPart {
  std::string name;
  std::optional<std::string> file_name;     // file parts only
  std::optional<std::string> content_type;  // file parts only
  std::string content;
};

struct HttpRequest {
  std::string method = "GET";  // GET, POST, PUT or DELETE
  std::string url;             // plain text; bytes a URL cannot hold are escaped on sending
  std::optional<std::string> json_body;
  std::optional<std::vector<FormPart>> form;
};

struct HttpReply {
  long status = 0;
  std::string body;

  bool success() const { return status >= 200 && status <= 299; }
};

// The one user-agent text of every request: product name and version.
const std::string& user_agent();

// One command's client: the user-agent and the Authorization header
// ("Bearer " + token, or + the service key without a token) on every request.
// The backend's time-outs apply; no retry of its own.
class HttpClient {
 public:
  // Answers with the reply, or with the client's error text when the request
  // could not be sent or no reply came. Never calls `done` twice.
  void send(HttpRequest request, Then<HttpReply> done) const;

  const std::string& base_url() const { return backend_.base_url; }

 private:
  friend Result<HttpClient> create_http_client(const Backend&, const std::optional<std::string>&);
  HttpClient(Backend backend, std::string authorization)
      : backend_(std::move(backend)), authorization_(std::move(authorization)) {}

  Backend backend_;
  std::string authorization_;
};

// Refuses a token that cannot form a header value (control characters).
Result<HttpClient> create_http_client(const Backend& backend, const std::optional<std::string>& token);

// The body as JSON, or the client's decoding error text.
Result<Json> reply_json(const HttpReply& reply);

// The body as text for an error message (invalid UTF-8 replaced).
std::string reply_text(const HttpReply& reply);

}  // namespace kiosk
