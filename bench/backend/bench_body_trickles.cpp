// Clients that hold every connection slot by sending a whole POST head with a
// large Content-Length, then a byte of the body every 3 s (connecting again
// whenever the service ends one), against kiosks at other addresses: how many
// of the kiosks' requests are answered within 5 s. Two crowds: 384 + 128
// connections from two addresses, and 128 from each of four.
//
// bench_body_trickles [BASELINE_BINARY]: with another build of the service,
// the same runs against it too, each figure printed beside that build's.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "loopback_connect.hpp"
#include "service_process.hpp"

using content_test::connect_from;
using content_test::ServiceProcess;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

constexpr auto kTricklePause = std::chrono::seconds(3);
constexpr auto kAnswerWithin = std::chrono::seconds(5);

// Trickling connections, each connecting again a second after the service ends it.
class Crowd {
 public:
  Crowd(const std::vector<std::pair<std::string, int>>& addresses, int port) : port_(port) {
    for (const auto& [from, count] : addresses)
      for (int n = 0; n < count; ++n) members_.push_back({from});
    thread_ = std::thread([this] { run(); });
  }
  ~Crowd() {
    stop_ = true;
    thread_.join();
    for (auto& m : members_)
      if (m.fd >= 0) ::close(m.fd);
  }
  int connected() const { return connected_; }

 private:
  struct Member {
    std::string from;
    int fd = -1;
    Clock::time_point last{};
  };
  void run() {
    const std::string head = "POST /api/auth/local HTTP/1.1\r\nHost: kiosk\r\nAuthorization: Bearer " +
                             content_test::kServiceKey +
                             "\r\nContent-Type: application/json\r\nContent-Length: 1000000\r\n\r\n{";
    while (!stop_) {
      int open = 0;
      const auto now = Clock::now();
      for (auto& m : members_) {
        if (m.fd >= 0) {
          pollfd p{m.fd, POLLIN, 0};
          if (::poll(&p, 1, 0) > 0) {  // answered (503, 400) or ended: it comes back later
            ::close(m.fd);
            m.fd = -1;
            m.last = now;
          } else if (now - m.last >= kTricklePause) {
            ::send(m.fd, " ", 1, MSG_NOSIGNAL);
            m.last = now;
          }
        }
        if (m.fd < 0 && now - m.last >= std::chrono::seconds(1)) {
          m.fd = connect_from(m.from, port_);
          if (m.fd >= 0) ::send(m.fd, head.data(), head.size(), MSG_NOSIGNAL);
          m.last = now;
        }
        open += m.fd >= 0 ? 1 : 0;
      }
      connected_ = open;
      std::this_thread::sleep_for(milliseconds(100));
    }
  }
  int port_;
  std::vector<Member> members_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connected_{0};
  std::thread thread_;
};

// One kiosk read on a new connection: whether a 200 came within kAnswerWithin.
bool answered(const std::string& from, int port) {
  const int fd = connect_from(from, port);
  if (fd < 0) return false;
  const std::string request = "GET /api/kits/1 HTTP/1.1\r\nHost: kiosk\r\nAuthorization: Bearer " +
                              content_test::kServiceKey + "\r\nConnection: close\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  const auto until = Clock::now() + kAnswerWithin;
  std::string got;
  char chunk[4096];
  while (got.size() < 12 && Clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
    if (::poll(&p, 1, static_cast<int>(std::max<long>(left, 0))) <= 0) break;
    const auto n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return got.starts_with("HTTP/1.1 200");
}

// Kiosk reads from `from` addresses, `each` from every one of them at once, 200 ms apart; how many were answered.
int kiosk_reads(const std::vector<std::string>& from, int each, int port) {
  std::atomic<int> ok{0};
  std::vector<std::thread> kiosks;
  for (const auto& address : from)
    kiosks.emplace_back([&, address] {
      for (int n = 0; n < each; ++n) {
        ok += answered(address, port) ? 1 : 0;
        std::this_thread::sleep_for(milliseconds(200));
      }
    });
  for (auto& k : kiosks) k.join();
  return ok;
}

struct Figures {
  int two_addresses = 0, four_addresses = 0;
  bool started = true;
};

int crowded(const std::string& binary, const std::vector<std::pair<std::string, int>>& crowd,
            const std::vector<std::string>& kiosks, int each, bool& started) {
  ServiceProcess service({"--seed", "test"}, {}, {}, binary);
  if (!service.ready()) {
    std::fprintf(stderr, "service did not start: %s\n", service.start().output.c_str());
    started = false;
    return 0;
  }
  Crowd trickles(crowd, service.port());
  int total = 0;
  for (const auto& [_, count] : crowd) total += count;
  // Every slot taken, and each trickle past its first seconds.
  for (int n = 0; n < 100 && trickles.connected() < total; ++n) std::this_thread::sleep_for(milliseconds(100));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  std::printf("  %d trickling connections held\n", trickles.connected());
  return kiosk_reads(kiosks, each, service.port());
}

Figures measure(const std::string& binary = CONTENT_SERVICE_BINARY) {
  Figures f;
  f.two_addresses =
      crowded(binary, {{"127.0.0.11", 384}, {"127.0.0.12", 128}},
              {"127.0.0.21", "127.0.0.22", "127.0.0.23", "127.0.0.24", "127.0.0.25", "127.0.0.26"}, 10, f.started);
  std::printf(
      "sheet|backend: reads from 6 other addresses answered within 5 s among 384+128 body trickles|%d|of "
      "60|all|60\n",
      f.two_addresses);
  f.four_addresses =
      crowded(binary, {{"127.0.0.11", 128}, {"127.0.0.12", 128}, {"127.0.0.13", 128}, {"127.0.0.14", 128}},
              {"127.0.0.20"}, 70, f.started);
  std::printf(
      "sheet|backend: a kiosk at a fifth address answered within 5 s among 4x128 body trickles|%d|of 70|all|70\n",
      f.four_addresses);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  // The crowd holds more sockets than a process may open by default.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  const Figures mine = measure();
  if (argc < 2) return mine.started ? 0 : 1;
  std::printf("--- the same traffic against the baseline %s\n", argv[1]);
  const Figures base = measure(argv[1]);
  std::printf(
      "sheet|backend, this build against the baseline: reads answered within 5 s among 384+128 body "
      "trickles|%d|of 60|baseline build|%d\n",
      mine.two_addresses, base.two_addresses);
  std::printf(
      "sheet|backend, this build against the baseline: a fifth address's kiosk answered within 5 s among 4x128 "
      "body trickles|%d|of 70|baseline build|%d\n",
      mine.four_addresses, base.four_addresses);
  return mine.started && base.started ? 0 : 1;
}
