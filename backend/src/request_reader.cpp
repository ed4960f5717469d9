#include "request_reader.hpp"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "media_store.hpp"
#include "socket_address.hpp"

namespace content {
namespace {

// A whole request body: the largest upload, with the form around it.
constexpr std::size_t kMostBodyBytes = kMaxUploadBytes + std::size_t{1024} * 1024;
// The form reader's buffer for a part's head and each piece of its bytes.
constexpr std::size_t kFormBuffer = std::size_t{64} * 1024;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent escapes decoded ('+' stays): the path the routes match.
std::string decode_path(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The body's length is told one way, once: a head that also names other codings, or two lengths,
// would let the service and a proxy before it disagree on where the next request starts.
bool framed_once(const HttpRequest& request) {
  std::vector<std::string_view> lengths, codings;
  for (const auto& [name, value] : request.headers) {
    if (::strcasecmp(name.c_str(), "Content-Length") == 0) lengths.emplace_back(value);
    if (::strcasecmp(name.c_str(), "Transfer-Encoding") == 0) codings.emplace_back(value);
  }
  if (!codings.empty())
    return lengths.empty() && codings.size() == 1 && ::strcasecmp(std::string(codings[0]).c_str(), "chunked") == 0;
  return std::ranges::all_of(lengths, [&](std::string_view l) { return l == lengths.front(); });
}

MHD_Result on_header(void* cls, MHD_ValueKind, const char* key, const char* value) {
  static_cast<HttpRequest*>(cls)->headers.emplace_back(key ? key : "", value ? value : "");
  return MHD_YES;
}

}  // namespace

RequestReader::~RequestReader() {
  if (form_) MHD_destroy_post_processor(form_);
}

MHD_Result RequestReader::on_part(void* cls, MHD_ValueKind, const char* key, const char* filename,
                                  const char* content_type, const char*, const char* data, std::uint64_t offset,
                                  std::size_t size) {
  auto& parts = static_cast<RequestReader*>(cls)->request_.parts;
  const std::string name = key ? key : "";
  // A part's first call starts at offset 0; an empty first call may come before its bytes.
  const bool same = !parts.empty() && parts.back().name == name && parts.back().content.empty() && size > 0;
  if (offset == 0 && !same) parts.push_back({name, filename ? filename : "", content_type ? content_type : "", {}});
  if (size > 0 && !parts.empty()) parts.back().content.append(data, size);
  return MHD_YES;
}

int RequestReader::start(MHD_Connection* connection, const char* method) {
  started_ = true;
  if (target_.size() > kMostTargetBytes) return 414;
  request_.method = method ? method : "";
  const auto q = target_.find('?');
  request_.path = decode_path(target_.substr(0, q));
  if (q != std::string::npos) request_.query = target_.substr(q + 1);
  MHD_get_connection_values(connection, MHD_HEADER_KIND, on_header, &request_);
  if (const auto* client = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
    request_.remote_addr = address_of(client->client_addr);
  // A write that tells neither its length nor its chunks is answered 400, as it always was.
  const bool writes = request_.method == "POST" || request_.method == "PUT" || request_.method == "PATCH";
  if (writes && request_.header("Content-Length").empty() && request_.header("Transfer-Encoding").empty()) return 400;
  if (!framed_once(request_)) return 400;
  // A client that waits to be told to send its body is told at once that it is too large.
  const std::string length = request_.header("Content-Length");
  std::uint64_t declared = 0;
  const bool told = std::from_chars(length.data(), length.data() + length.size(), declared).ec == std::errc{};
  if (told && declared > kMostBodyBytes && ::strcasecmp(request_.header("Expect").c_str(), "100-continue") == 0)
    return 413;
  const std::string type = request_.header("Content-Type");
  if (::strncasecmp(type.c_str(), "multipart/form-data", 19) == 0) {
    request_.multipart = true;
    form_ = MHD_create_post_processor(connection, kFormBuffer, on_part, this);
    malformed_ = form_ == nullptr;
  }
  return 0;
}

void RequestReader::take(const char* data, std::size_t size) {
  received_ += size;
  if (too_large_ || malformed_) return;
  if (received_ > kMostBodyBytes) {
    too_large_ = true;
    request_.parts = {};
    request_.body = {};
    return;
  }
  if (form_)
    malformed_ = MHD_post_process(form_, data, size) != MHD_YES;
  else
    request_.body.append(data, size);
}

int RequestReader::finish() {
  if (form_) {
    // Ending the form reader hands over its last part.
    if (MHD_destroy_post_processor(form_) != MHD_YES) malformed_ = true;
    form_ = nullptr;
  }
  if (too_large_) return 413;
  return malformed_ ? 400 : 0;
}

}  // namespace content
