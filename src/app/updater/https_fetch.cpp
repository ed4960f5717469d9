/*
 * Downloads over HTTPS with curl, either into memory or into a stream. The two public GET
 * functions wrap their destination in a Sink and share perform_get, which checks the address, sets
 * up one transfer and blocks until it ends. Meanwhile curl passes each piece to receive, which
 * checks the size limit, stores the piece, counts it and then reports progress.
 */
#include "app/updater/https_fetch.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>

#include <curl/curl.h>

namespace kiosk::updater {
namespace {

// Takes one piece of the body; false ends the transfer.
using Sink = std::function<bool(const char* data, std::size_t length)>;

// State that receive reaches through curl's user pointer. Its pointers borrow from perform_get and
// its callers, so it is valid only during that call. The received count never passes max_bytes,
// which keeps the subtraction in receive from wrapping.
struct Transfer {
  CURL* curl = nullptr;
  const ChunkCallback* on_chunk = nullptr;
  const Sink* sink = nullptr;
  std::uint64_t max_bytes = 0;
  std::uint64_t received = 0;
  std::optional<std::string> refusal;  // why the transfer was ended from here
};

std::string too_large(std::uint64_t max_bytes) {
  return "the server sends more than the " + std::to_string(max_bytes) + " bytes an update may have";
}

// curl gives -1 when the server announced no length; the starting value covers a failed query too.
std::optional<std::uint64_t> announced_length(CURL* curl) {
  curl_off_t announced = -1;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (announced < 0) return std::nullopt;
  return static_cast<std::uint64_t>(announced);
}

std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  const auto content_length = announced_length(transfer.curl);
  // Compares with the room left instead of adding, so nothing can overflow: with a limit of 100
  // and 90 received, a piece of 11 is refused and one of 10 passes. An announced length over the
  // limit is refused at the first piece, before anything is stored.
  if ((content_length && *content_length > transfer.max_bytes) || length > transfer.max_bytes - transfer.received) {
    transfer.refusal = too_large(transfer.max_bytes);
    return 0;  // a short count aborts the transfer
  }
  // No exception may cross curl's C frames.
  try {
    if (!(*transfer.sink)(data, length)) {
      transfer.refusal = "could not store the download";
      return 0;
    }
  } catch (const std::bad_alloc&) {
    transfer.refusal = "out of memory while downloading";
    return 0;
  }
  // Counted only once the sink has taken the piece, so progress never includes bytes that were not
  // stored.
  transfer.received += length;
  if (transfer.on_chunk && *transfer.on_chunk) (*transfer.on_chunk)(length, content_length);
  return length;
}

// A static local is initialised once even when several threads arrive together, so curl's global
// setup runs before the first handle is made.
void global_init_once() {
  static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)done;
}

Result<std::uint64_t> perform_get(std::string_view url, const FetchOptions& options, std::uint64_t max_bytes,
                                  const Sink& sink, const ChunkCallback& on_chunk) {
  if (auto ok = require_https(url); !ok) return std::unexpected(ok.error());
  global_init_once();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return fail("could not start an HTTP transfer");

  Transfer transfer{curl.get(), &on_chunk, &sink, max_bytes, 0, std::nullopt};
  std::string address(url);
  char error[CURL_ERROR_SIZE] = "";
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, address.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  // Turns statuses of 400 and above into errors, so a server's error page is never taken for the
  // body.
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  // Keeps curl from using signals for timeouts, which do not mix with several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // A stalled server must not hold the worker thread forever.
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
  // Together with the next option, ends a transfer that stays below 1 byte per second for 60
  // seconds; a slow download that keeps moving has no overall time limit.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, "velmora-kelto-updater");
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receive);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  std::string ca_bundle = options.ca_bundle.string();
  if (!ca_bundle.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca_bundle.c_str());

  CURLcode code = curl_easy_perform(h);
  // Checked first because curl itself would only report a write error for a piece that receive
  // turned down.
  if (transfer.refusal) return fail(*transfer.refusal);
  if (code != CURLE_OK) return fail(error[0] ? std::string(error) : std::string(curl_easy_strerror(code)));
  return transfer.received;
}

}  // namespace

Result<void> require_https(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  bool secure = url.size() > scheme.size() && std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
                  return a == std::tolower(static_cast<unsigned char>(b));
                });
  if (!secure) return fail("refusing an update address that is not https: " + std::string(url));
  return {};
}

Result<std::vector<std::uint8_t>> https_get(std::string_view url, const FetchOptions& options, std::uint64_t max_bytes,
                                            const ChunkCallback& on_chunk) {
  // Filled piece by piece; a failed transfer discards what had arrived.
  std::vector<std::uint8_t> body;
  const Sink append = [&body](const char* data, std::size_t length) {
    body.insert(body.end(), data, data + length);
    return true;
  };
  auto got = perform_get(url, options, max_bytes, append, on_chunk);
  if (!got) return std::unexpected(got.error());
  return body;
}

Result<std::uint64_t> https_download(std::string_view url, const FetchOptions& options, std::ostream& out,
                                     std::uint64_t max_bytes, const ChunkCallback& on_chunk) {
  // A stream that fails makes this false, which ends the transfer. Pieces written before a failure
  // stay in the stream, so its content counts only when the result is a success.
  const Sink write = [&out](const char* data, std::size_t length) {
    out.write(data, static_cast<std::streamsize>(length));
    return static_cast<bool>(out);
  };
  return perform_get(url, options, max_bytes, write, on_chunk);
}

}  // namespace kiosk::updater
