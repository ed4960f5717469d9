#include "guarded_server.hpp"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "growing_thread_pool.hpp"

namespace content {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::string address_of(const sockaddr_storage& addr) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, text, sizeof text);
  else if (addr.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr, text, sizeof text);
  return text;
}

int port_of(const sockaddr_storage& addr) {
  if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
  if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
  return 0;
}

// Waits until fd is ready for `events`, at most `wait`; false on a time-out or error.
bool wait_ready(int fd, short events, milliseconds wait) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = ::poll(&p, 1, static_cast<int>(std::max<milliseconds::rep>(0, wait.count())));
    if (n < 0 && errno == EINTR) continue;
    return n > 0 && (p.revents & (events | POLLHUP)) != 0 && (p.revents & POLLNVAL) == 0;
  }
}

// An answer is taken at least this fast once its grace has passed: 20 MiB in
// about ten minutes, far below any kiosk's link, far above a reader that holds
// a connection by taking a few bytes at a time.
constexpr std::size_t kLeastAnswerBytesPerSecond = std::size_t{32} * 1024;
// A kiosk's request head (well under 2 KiB) comes in one packet; one trickled
// slower than this holds a slot for nothing.
constexpr milliseconds kHeadDeadline{10000};
// Far more than a loopback or LAN link needs in flight to run at full speed.
constexpr int kSendBufferBytes = 256 * 1024;

// A connection's socket whose reads stop at the request's deadline: each read
// waits at most the read time-out, and never past the deadline, however
// steadily a client trickles its bytes. An answer's writes stop once the
// client takes it slower than the least rate, after a grace as long as a
// request may take to arrive.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(int sock, milliseconds read_timeout, milliseconds write_timeout, milliseconds answer_grace)
      : sock_(sock), read_timeout_(read_timeout), write_timeout_(write_timeout), answer_grace_(answer_grace) {}

  // A new request: its head must arrive by head_deadline, the rest by body_deadline.
  void start_request(Clock::time_point head_deadline, Clock::time_point body_deadline) {
    deadline_ = head_deadline;
    body_deadline_ = body_deadline;
    head_ends_ = 0;
    answer_started_.reset();
    written_ = 0;
  }
  bool has_buffered() const { return offset_ < filled_; }
  // Whether an answer was cut because the client took it too slowly.
  bool too_slow() const { return too_slow_; }

  bool is_readable() const override {
    if (has_buffered()) return true;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline_ - Clock::now());
    if (left.count() <= 0) return false;
    return wait_ready(sock_, POLLIN, std::min(read_timeout_, left));
  }
  bool is_writable() const override { return wait_ready(sock_, POLLOUT, write_timeout_); }

  ssize_t read(char* ptr, size_t size) override {
    if (!has_buffered()) {
      if (!is_readable()) return -1;
      ssize_t n;
      do n = ::recv(sock_, buffer_, sizeof buffer_, 0);
      while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      offset_ = 0;
      filled_ = static_cast<size_t>(n);
    }
    const size_t take = std::min(size, filled_ - offset_);
    std::memcpy(ptr, buffer_ + offset_, take);
    offset_ += take;
    follow_head(ptr, take);
    return static_cast<ssize_t>(take);
  }

  ssize_t write(const char* ptr, size_t size) override {
    const auto now = Clock::now();
    if (!answer_started_) answer_started_ = now;
    // What the client has taken: the bytes written less those still queued in the socket's send buffer.
    int queued = 0;
    if (::ioctl(sock_, SIOCOUTQ, &queued) != 0) queued = 0;
    const std::size_t taken = written_ - std::min(written_, static_cast<std::size_t>(std::max(queued, 0)));
    const auto allowed = *answer_started_ + answer_grace_ +
                         milliseconds(static_cast<milliseconds::rep>(taken * 1000 / kLeastAnswerBytesPerSecond));
    const auto left = std::chrono::duration_cast<milliseconds>(allowed - now);
    if (left.count() <= 0 || !wait_ready(sock_, POLLOUT, std::min(write_timeout_, left))) {
      too_slow_ = true;
      return -1;
    }
    ssize_t n;
    do n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n > 0) written_ += static_cast<std::size_t>(n);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
    ip = address_of(addr);
    port = port_of(addr);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
    ip = address_of(addr);
    port = port_of(addr);
  }
  socket_t socket() const override { return sock_; }

 private:
  // Watches for the blank line that ends the head; from then on the body's deadline holds.
  void follow_head(const char* bytes, size_t size) {
    static constexpr char kEnd[] = "\r\n\r\n";
    for (size_t i = 0; i < size && head_ends_ < 4; ++i)
      head_ends_ = bytes[i] == kEnd[head_ends_] ? head_ends_ + 1 : (bytes[i] == '\r' ? 1 : 0);
    if (head_ends_ == 4) deadline_ = body_deadline_;
  }

  int sock_;
  milliseconds read_timeout_, write_timeout_, answer_grace_;
  Clock::time_point deadline_ = Clock::now(), body_deadline_ = Clock::now();
  int head_ends_ = 0;  // characters of the head's closing blank line seen so far
  std::optional<Clock::time_point> answer_started_;
  std::size_t written_ = 0;
  bool too_slow_ = false;
  char buffer_[4096];
  size_t offset_ = 0, filled_ = 0;
};

// Past a cap the connection is told so at once: the request is not read.
void refuse(int sock) {
  static const std::string body =
      R"({"data":null,"error":{"status":503,"name":"ServiceUnavailableError","message":"Too many open connections"}})";
  static const std::string answer =
      "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json; charset=utf-8\r\nRetry-After: 1\r\n"
      "Connection: close\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  if (!wait_ready(sock, POLLOUT, milliseconds(1000))) return;
  if (::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL) <= 0) return;
  // Closing with the request unread would reset the connection and could lose the answer: read a little first.
  ::shutdown(sock, SHUT_WR);
  char sink[4096];
  for (int n = 0; n < 16 && wait_ready(sock, POLLIN, milliseconds(100)); ++n)
    if (::recv(sock, sink, sizeof sink, 0) <= 0) break;
}

}  // namespace

GuardedServer::GuardedServer(ConnectionLimits limits) : limits_(limits), gate_(limits_) {
  // Every admitted connection has its own worker, and refusals find one too: a
  // slow client holds only its own.
  const std::size_t workers = limits_.most_open + 32;
  new_task_queue = [workers] { return new GrowingThreadPool(workers, std::chrono::seconds(10)); };
}

int GuardedServer::bind_and_listen_wide(const std::string& host, int port) {
  int bound = port;
  if (port == 0) {
    bound = bind_to_any_port(host);
  } else if (!bind_to_port(host, port)) {
    bound = -1;
  }
  if (bound < 0) return -1;
  // The library listens with a backlog of 5: many kiosks connecting at once would see refused
  // or dropped connections. Listening again on a listening socket widens its queue.
  if (::listen(svr_sock_, limits_.listen_backlog) != 0) return -1;
  return bound;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  sockaddr_storage peer{};
  socklen_t len = sizeof peer;
  std::string address;
  if (::getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &len) == 0) address = address_of(peer);
  bool ret = false, reset = false;
  if (auto admission = gate_.admit(address, sock)) {
    // A fixed send buffer: the kernel would otherwise grow it to megabytes for a reader
    // that takes nothing, and the answer's pace would be measured against that buffer.
    const int send_buffer = kSendBufferBytes;
    ::setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &send_buffer, sizeof send_buffer);
    const auto seconds = [](time_t s, time_t us) { return milliseconds(s * 1000 + us / 1000); };
    DeadlineStream stream(sock, seconds(read_timeout_sec_, read_timeout_usec_),
                          seconds(write_timeout_sec_, write_timeout_usec_), limits_.request_deadline);
    const milliseconds idle = seconds(keep_alive_timeout_sec_, 0);
    const milliseconds head_time = std::min(limits_.request_deadline, kHeadDeadline);
    for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
      // Between requests a connection may idle for the keep-alive time; the deadlines start with the next request.
      admission.enter(ConnectionGate::Phase::Idle);
      if (!stream.has_buffered() && !wait_ready(sock, POLLIN, idle)) break;
      admission.enter(ConnectionGate::Phase::Head);
      const auto now = Clock::now();
      stream.start_request(now + head_time, now + limits_.request_deadline);
      bool closed = false;
      // Once its head is read the request is at work: it no longer gives way to a new client.
      ret = process_request(stream, left == 1, closed,
                            [&](httplib::Request&) { admission.enter(ConnectionGate::Phase::Busy); });
      if (!ret || closed) break;
    }
    reset = stream.too_slow();
  } else {
    refuse(sock);
  }
  if (reset) {
    // What is still queued for a reader that fell behind is dropped, not delivered at its pace.
    const linger drop{1, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_LINGER, &drop, sizeof drop);
  } else {
    ::shutdown(sock, SHUT_RDWR);
  }
  ::close(sock);
  return ret;
}

}  // namespace content
