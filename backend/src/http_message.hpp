#pragma once
// One HTTP request as the routes see it, and the answer they give: the server
// (event_server.cpp) fills the one and sends the other.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace content {

// A part of a multipart form: its name, file name, type and bytes.
struct FormPart {
  std::string name, filename, content_type, content;
};

struct HttpRequest {
  std::string method;
  std::string path;   // percent-decoded, without the query
  std::string query;  // as sent, after '?'
  std::string remote_addr;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;             // when not a multipart form
  std::vector<FormPart> parts;  // a multipart form's parts, in order
  bool multipart = false;
  std::vector<std::string> matches;  // the route's captures; [0] is the whole path

  // A header's first value ("" when absent); names match whatever their case.
  std::string header(const std::string& name) const;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string content_type;
  std::string body;
  // Sent from this open file instead of body; the answer owns it.
  int file = -1;
  std::uint64_t file_size = 0;
  // Headers promising as many bytes as body holds, then the connection closes before any (a test hook).
  bool drop = false;

  HttpResponse() = default;
  HttpResponse(const HttpResponse&) = delete;
  HttpResponse& operator=(const HttpResponse&) = delete;
  HttpResponse(HttpResponse&& other) noexcept;
  HttpResponse& operator=(HttpResponse&& other) noexcept;
  ~HttpResponse();

  void set_content(std::string text, std::string type) {
    body = std::move(text);
    content_type = std::move(type);
  }
  void set_header(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
};

}  // namespace content
