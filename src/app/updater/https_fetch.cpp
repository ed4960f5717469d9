#include "app/updater/https_fetch.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>

#include <curl/curl.h>

namespace kiosk::updater {
namespace {

struct Transfer {
  CURL* curl = nullptr;
  const ChunkCallback* on_chunk = nullptr;
  std::vector<std::uint8_t> body;
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::size_t length = size * count;
  try {
    transfer.body.insert(transfer.body.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    // No exception may cross curl's C frames; a short count aborts the transfer.
    return 0;
  }
  if (transfer.on_chunk && *transfer.on_chunk) {
    curl_off_t announced = -1;
    curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    std::optional<std::uint64_t> content_length;
    if (announced >= 0) content_length = static_cast<std::uint64_t>(announced);
    (*transfer.on_chunk)(length, content_length);
  }
  return length;
}

void global_init_once() {
  static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)done;
}

}  // namespace

Result<void> require_https(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  bool secure = url.size() > scheme.size() &&
                std::equal(scheme.begin(), scheme.end(), url.begin(),
                           [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
  if (!secure) return fail("refusing an update address that is not https: " + std::string(url));
  return {};
}

Result<std::vector<std::uint8_t>> https_get(std::string_view url, const FetchOptions& options,
                                            const ChunkCallback& on_chunk) {
  if (auto ok = require_https(url); !ok) return std::unexpected(ok.error());
  global_init_once();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return fail("could not start an HTTP transfer");

  Transfer transfer{curl.get(), &on_chunk, {}};
  std::string address(url);
  char error[CURL_ERROR_SIZE] = "";
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, address.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // A stalled server must not hold the worker thread forever.
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, "velmora-kelto-updater");
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receive);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  std::string ca_bundle = options.ca_bundle.string();
  if (!ca_bundle.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca_bundle.c_str());

  CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) return fail(error[0] ? std::string(error) : std::string(curl_easy_strerror(code)));
  return std::move(transfer.body);
}

}  // namespace kiosk::updater
