#pragma once
// One TCP connection to the service from a chosen loopback address, byte for
// byte: for requests no HTTP client would send, sent as slowly as a test needs.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "loopback_connect.hpp"

namespace content_test {

class RawClient {
 public:
  // window: the receive buffer's size when set (a reader that takes little holds the service to its pace).
  RawClient(const std::string& from, int port, int window = 0)
      : fd_(connect_from(from, port, window)), connected_(fd_ >= 0) {}
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawClient(const RawClient&) = delete;

  bool connected() const { return connected_; }
  bool send(const std::string& bytes) const {
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  enum class End { Open, Closed, Reset };
  // What has arrived within `wait`, and whether the service closed (or reset) the connection meanwhile.
  // Reads until the end, or until `wait` passes without a byte.
  End read(std::string& out, std::chrono::milliseconds wait) const {
    char chunk[4096];
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, static_cast<int>(wait.count())) > 0) {
      const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n == 0) return End::Closed;
      if (n < 0) return errno == ECONNRESET ? End::Reset : End::Closed;
      out.append(chunk, static_cast<std::size_t>(n));
    }
    return End::Open;
  }
  // One answer read to its body's end (Content-Length), or an interim one to its head's; the connection
  // kept; empty when none came.
  std::string read_answer(std::chrono::milliseconds wait = std::chrono::seconds(60)) const {
    std::string out;
    char chunk[4096];
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, static_cast<int>(wait.count())) > 0) {
      const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      out.append(chunk, static_cast<std::size_t>(n));
      const auto head_end = out.find("\r\n\r\n");
      const auto length_at = out.find("Content-Length: ");
      if (head_end != std::string::npos && out.starts_with("HTTP/1.1 1")) break;  // an interim answer has no body
      if (head_end == std::string::npos || length_at == std::string::npos) continue;
      if (out.size() >= head_end + 4 + std::stoul(out.substr(length_at + 16))) break;
    }
    return out;
  }
  // Takes at most `most` bytes of what has arrived, without waiting; got: how many.
  End read_some(std::size_t most, std::size_t& got) const {
    char chunk[4096];
    const auto n = ::recv(fd_, chunk, std::min(most, sizeof chunk), MSG_DONTWAIT);
    got = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (n == 0) return End::Closed;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno == ECONNRESET ? End::Reset : End::Closed;
    return End::Open;
  }
  // Whether the service has closed the connection (a pending answer is read and dropped).
  bool closed() const {
    std::string ignored;
    return read(ignored, std::chrono::milliseconds(0)) != End::Open;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

inline int status_of(const std::string& answer) {
  return answer.starts_with("HTTP/1.1 ") ? std::atoi(answer.c_str() + 9) : 0;
}

}  // namespace content_test
