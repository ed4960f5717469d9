/*
 * Finds request headers and gives an answer sole ownership of its open file, which a move hands
 * over and the destructor closes.
 */
#include "http_message.hpp"

#include <strings.h>
#include <unistd.h>

namespace content {

std::string HttpRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (::strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  return {};
}

HttpResponse::HttpResponse(HttpResponse&& other) noexcept
    : status(other.status),
      headers(std::move(other.headers)),
      content_type(std::move(other.content_type)),
      body(std::move(other.body)),
      file(std::exchange(other.file, -1)),
      file_size(other.file_size),
      drop(other.drop) {}

HttpResponse& HttpResponse::operator=(HttpResponse&& other) noexcept {
  // Without this check a self-move would close the file the answer still owns.
  if (this == &other) return *this;
  if (file >= 0) ::close(file);
  status = other.status;
  headers = std::move(other.headers);
  content_type = std::move(other.content_type);
  body = std::move(other.body);
  // The -1 left in `other` keeps its destructor from closing the same descriptor.
  file = std::exchange(other.file, -1);
  file_size = other.file_size;
  drop = other.drop;
  return *this;
}

HttpResponse::~HttpResponse() {
  if (file >= 0) ::close(file);
}

}  // namespace content
