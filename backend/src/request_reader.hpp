#pragma once
// Reads one request as libmicrohttpd hands it over: its head, then its body in
// pieces, a multipart form through the library's form reader, each part held
// once. Past the limits the rest is read and dropped, so that the client reads
// the refusal instead of a reset connection.
#include <microhttpd.h>

#include <cstddef>
#include <string>

#include "http_message.hpp"

namespace content {

// The request target's longest form; longer is answered 414.
inline constexpr std::size_t kMostTargetBytes = 8192;

class RequestReader {
 public:
  // target: the request line's target as sent, path and query.
  explicit RequestReader(std::string target) : target_(std::move(target)) {}
  RequestReader(const RequestReader&) = delete;
  ~RequestReader();

  bool started() const { return started_; }
  // The head has arrived; 0, or the status that refuses the request (414; 400 for a write whose length is not told).
  int start(MHD_Connection* connection, const char* method);
  void take(const char* data, std::size_t size);
  // The body is whole; 0 when the request goes to the routes, or the status refusing it (400, 413).
  int finish();
  HttpRequest& request() { return request_; }

 private:
  static MHD_Result on_part(void* cls, MHD_ValueKind kind, const char* key, const char* filename,
                            const char* content_type, const char* encoding, const char* data, std::uint64_t offset,
                            std::size_t size);
  std::string target_;
  HttpRequest request_;
  MHD_PostProcessor* form_ = nullptr;
  std::size_t received_ = 0;
  bool started_ = false, too_large_ = false, malformed_ = false;
};

}  // namespace content
