// Upload bodies as the content service reads them: the HTTP library's
// multipart reader, then the service's reading of the data and file parts.
// The input's first line is the boundary, the rest the body.
#include <httplib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "write_body.hpp"

namespace {

// The request bytes in, the reply bytes dropped.
class BufferStream : public httplib::Stream {
 public:
  explicit BufferStream(std::string bytes) : bytes_(std::move(bytes)) {}
  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    const size_t n = std::min(size, bytes_.size() - offset_);
    std::memcpy(ptr, bytes_.data() + offset_, n);
    offset_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char*, size_t size) override { return static_cast<ssize_t>(size); }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { ip = "127.0.0.1", port = 1; }
  void get_local_ip_and_port(std::string& ip, int& port) const override { ip = "127.0.0.1", port = 2; }
  socket_t socket() const override { return INVALID_SOCKET; }

 private:
  std::string bytes_;
  size_t offset_ = 0;
};

class UploadServer : public httplib::Server {
 public:
  UploadServer() {
    Post("/api/kits", [](const httplib::Request& req, httplib::Response& res) {
      auto body = content::read_write_body(req);
      res.status = body ? 200 : body.error().status;
    });
  }
  void take(BufferStream& stream) {
    bool closed = false;
    process_request(stream, true, closed, nullptr);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static UploadServer server;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto line_end = input.find('\n');
  if (line_end == std::string_view::npos) return 0;
  const std::string_view boundary = input.substr(0, line_end);
  if (boundary.find_first_of("\r\n") != std::string_view::npos) return 0;
  const std::string_view body = input.substr(line_end + 1);

  std::string request = "POST /api/kits HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  request += "Content-Type: multipart/form-data; boundary=" + std::string(boundary) + "\r\n";
  request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  request += body;
  BufferStream stream(std::move(request));
  server.take(stream);
  return 0;
}
