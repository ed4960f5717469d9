/*
 * Carries the HTTP requests of backend commands over libcurl and hands each outcome to a
 * continuation. create_http_client fixes the Authorization value, then HttpClient::send works out
 * the time left, wraps the request in an Exchange and gives that to the CurlLoop. While the
 * transfer runs, collect gathers the body under a size limit; finish then turns curl's result and
 * the reason collect noted into one reply or error text. An HTTP error status still counts as a
 * reply, so callers check success() themselves.
 */
#include "gateway/http_client.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "app/product.hpp"
#include "common/json_nesting.hpp"
#include "gateway/url_text.hpp"
#include "gateway/utf8_text.hpp"

namespace kiosk {
namespace {

// Control bytes are refused because a CR or LF would end the header line and begin another. The
// cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and count
// as below 0x20.
bool can_form_header_value(std::string_view text) {
  return std::ranges::none_of(text, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// The service key must never reach the page, even inside a transport error.
std::string scrub(std::string text, const std::string& secret) {
  // An empty search text matches at every position, so the loop below would insert asterisks
  // without end.
  if (secret.empty()) return text;
  for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
    text.replace(at, secret.size(), "***");
  }
  return text;
}

// Owns the easy handle and everything curl only points to during the transfer: header list, form,
// JSON body and error buffer. It must therefore outlive the transfer.
class Exchange final : public CurlTransfer {
 public:
  Exchange(Then<HttpReply> done, std::string secret, std::shared_ptr<CurlLoop> loop)
      : easy_(curl_easy_init()), done_(std::move(done)), secret_(std::move(secret)), loop_(std::move(loop)) {
    // finish takes an empty first byte to mean that curl wrote no message of its own.
    error_[0] = '\0';
  }
  ~Exchange() override {
    if (mime_) curl_mime_free(mime_);
    if (easy_) curl_easy_cleanup(easy_);
    curl_slist_free_all(headers_);
  }

  CURL* handle() const override { return easy_; }

  void finish(CURLcode result) override {
    // The cut is looked at before the general error branch, since a short count from collect
    // reaches curl as a plain write error that does not tell why. An oversized reply shows up in
    // two ways: curl refuses the announced length, or collect counts past the limit.
    if (cut_ == Cut::too_large || result == CURLE_FILESIZE_EXCEEDED) {
      deliver(fail("error reading response body: the reply is larger than the " + std::to_string(max_reply_bytes_) +
                   " bytes a content service's reply may have"));
      return;
    }
    if (cut_ == Cut::out_of_memory) {
      deliver(fail("error reading response body: out of memory"));
      return;
    }
    if (result != CURLE_OK) {
      const std::string detail = error_[0] ? std::string(error_) : std::string(curl_easy_strerror(result));
      deliver(fail(scrub("error sending request: " + detail, secret_)));
      return;
    }
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    deliver(HttpReply{status, std::move(response_)});
  }

  // Empties done_ before calling it, so a second delivery, even one made from inside the
  // continuation, does nothing. The explicit nullptr is needed because a moved-from std::function
  // has no guaranteed state.
  void deliver(Result<HttpReply> result) {
    if (!done_) return;
    auto done = std::move(done_);
    done_ = nullptr;
    done(std::move(result));
  }

  Result<void> prepare(HttpRequest& request, const std::string& authorization, const Backend& backend,
                       std::chrono::milliseconds time_left) {
    if (!easy_) return fail("error building request: curl_easy_init failed");
    const HttpTimeouts& timeouts = backend.timeouts;
    max_reply_bytes_ = backend.max_reply_bytes;
    const std::string url = sendable_url(request.url);
    // curl copies string options such as this one, so the local url may go when prepare returns.
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, user_agent().c_str());
    // Keeps curl from using signals for its time-outs, which would not suit a process with several
    // threads.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, timeouts.connect_seconds);
    // Below one byte a second for the whole stall time: nothing moved.
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, timeouts.stall_seconds);
    // send lets only 1 ms or more through; curl would read 0 as no time limit.
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(time_left.count()));
    // An announced length over the limit ends the exchange at its headers.
    curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_reply_bytes_));
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Exchange::collect);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);

    add_header("Authorization: " + authorization);
    // Send uploads at once instead of waiting for a 100 Continue.
    add_header("Expect:");
    if (request.json_body) {
      add_header("Content-Type: application/json");
      // curl does not copy CURLOPT_POSTFIELDS, so the text moves into a member that lives as long
      // as the transfer. The explicit size spares curl from measuring the text up to its first
      // zero byte.
      request_body_ = std::move(*request.json_body);
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_body_.size()));
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, request_body_.c_str());
    } else if (request.form) {
      if (auto built = build_form(*request.form); !built) return built;
      curl_easy_setopt(easy_, CURLOPT_MIMEPOST, mime_);
    }
    // For PUT and DELETE only the verb is replaced; a body set above is still sent. The optional
    // json_body stays engaged after its text was moved out, so a POST with JSON does not fall into
    // the empty-body branch.
    if (request.method != "GET" && request.method != "POST") {
      curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "POST" && !request.json_body && !request.form) {
      // Without post fields curl would send a GET; the empty field gives a POST with a body of
      // length 0.
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, 0L);
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, "");
    }
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    return {};
  }

 private:
  // A short count ends the transfer. No exception may cross curl's C frames.
  static size_t collect(char* data, size_t size, size_t count, void* self) {
    auto& exchange = *static_cast<Exchange*>(self);
    const size_t length = size * count;
    // response_ never grows past the limit, so the subtraction cannot wrap. With a limit of 100
    // and 90 bytes held, a block of 10 is taken and one of 11 ends the transfer.
    if (length > exchange.max_reply_bytes_ - exchange.response_.size()) {
      exchange.cut_ = Cut::too_large;
      return 0;
    }
    try {
      std::string& response = exchange.response_;
      // Grown by doubling, as append would, but never past the limit.
      if (response.capacity() - response.size() < length) {
        // With capacity 100, 90 bytes held, 20 arriving and a limit of 150, doubling asks for 200
        // and the limit makes it 150. The check above ensures that the limit itself has room for
        // the block.
        response.reserve(
            std::min(std::max(2 * response.capacity(), response.size() + length), exchange.max_reply_bytes_));
      }
      response.append(data, length);
    } catch (const std::bad_alloc&) {
      exchange.cut_ = Cut::out_of_memory;
      return 0;
    }
    return length;
  }

  void add_header(const std::string& line) { headers_ = curl_slist_append(headers_, line.c_str()); }

  Result<void> build_form(const std::vector<FormPart>& parts) {
    // Stored in the member at once, so the destructor frees the form when a later part fails.
    mime_ = curl_mime_init(easy_);
    if (!mime_) return fail("error building request: curl_mime_init failed");
    for (const auto& source : parts) {
      curl_mimepart* part = curl_mime_addpart(mime_);
      if (!part) return fail("error building request: curl_mime_addpart failed");
      curl_mime_name(part, source.name.c_str());
      // curl copies the content, and the explicit size keeps zero bytes in a binary file intact.
      curl_mime_data(part, source.content.data(), source.content.size());
      if (source.file_name) curl_mime_filename(part, source.file_name->c_str());
      if (source.content_type) {
        if (const CURLcode code = curl_mime_type(part, source.content_type->c_str()); code != CURLE_OK) {
          return fail(std::string("Failed to set MIME type: ") + curl_easy_strerror(code));
        }
      }
    }
    return {};
  }

  // Why collect ended the transfer; set without allocating.
  enum class Cut { none, too_large, out_of_memory };

  CURL* easy_;
  Cut cut_ = Cut::none;
  std::size_t max_reply_bytes_ = kMaxReplyBytes;
  curl_slist* headers_ = nullptr;
  curl_mime* mime_ = nullptr;
  std::string request_body_;
  std::string response_;
  char error_[CURL_ERROR_SIZE];
  Then<HttpReply> done_;
  std::string secret_;
  // A request in flight keeps its loop running, even when every command body
  // is gone.
  std::shared_ptr<CurlLoop> loop_;
};

}  // namespace

const std::string& user_agent() {
  static const std::string text = std::string(kProductName) + "/" + std::string(kProductVersion);
  return text;
}

Result<HttpClient> create_http_client(const Backend& backend, const std::optional<std::string>& token) {
  // A token that is present replaces the service key, even when it is empty.
  const std::string& credential = token ? *token : backend.service_key;
  if (!can_form_header_value(credential)) {
    return fail(token ? "Invalid session token: it cannot form an Authorization header value"
                      : "Invalid service key: it cannot form an Authorization header value");
  }
  return HttpClient(backend, "Bearer " + credential);
}

// The deadline is a point in time, not a duration, so requests sent one after another share it:
// with a limit of 600 s, a request begun 200 s into the command gets 400 s.
Backend for_one_command(const Backend& backend) {
  Backend command = backend;
  command.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(backend.timeouts.command_seconds);
  return command;
}

void HttpClient::send(HttpRequest request, Then<HttpReply> done) const {
  using std::chrono::milliseconds;
  // The cast drops fractions, so less than 1 ms left counts as passed. Without a deadline the
  // request gets the whole command limit for itself.
  const milliseconds time_left =
      backend_.deadline
          ? std::chrono::duration_cast<milliseconds>(*backend_.deadline - std::chrono::steady_clock::now())
          : milliseconds(backend_.timeouts.command_seconds * 1000);
  if (time_left.count() <= 0) {
    return done(fail("error sending request: the command's deadline of " +
                     std::to_string(backend_.timeouts.command_seconds) + " s has passed"));
  }
  auto exchange = std::make_unique<Exchange>(std::move(done), backend_.service_key, backend_.loop);
  if (auto prepared = exchange->prepare(request, authorization_, backend_, time_left); !prepared) {
    // done has already moved into the exchange, so the error has to go out through it.
    exchange->deliver(fail(prepared.error()));
    return;
  }
  backend_.loop->add(std::move(exchange));
}

Result<Json> reply_json(const HttpReply& reply) {
  auto json = parse_outside_json(reply.body);
  if (!json) return fail("error decoding response body: " + json.error());
  return json;
}

std::string reply_text(const HttpReply& reply) {
  return utf8_lossy(reply.body);
}

}  // namespace kiosk
