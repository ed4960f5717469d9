// Clients that trickle their requests, or open too many connections, cannot
// hold the service: a request's head and body have a deadline, each address and
// all clients together have a connection cap answered 503, and every other
// client is still answered.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "loopback_connect.hpp"
#include "service_process.hpp"

using content_test::ServiceProcess;

namespace {

// One raw connection from a chosen loopback address.
class RawClient {
 public:
  RawClient(const std::string& from, int port) : fd_(content_test::connect_from(from, port)), connected_(fd_ >= 0) {}
  ~RawClient() { close(); }
  RawClient(const RawClient&) = delete;
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool connected() const { return connected_; }
  bool send(const std::string& bytes) { return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0; }
  // Whether the service has answered or closed (anything to read, or the end).
  bool answered_or_closed() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }
  // Everything until the service closes (at most a minute of silence).
  std::string read_all() {
    std::string out;
    char chunk[4096];
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, 60000) > 0) {
      auto n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      out.append(chunk, static_cast<size_t>(n));
    }
    return out;
  }
  // One response read up to its body's end (Content-Length), the connection kept.
  std::string read_response() {
    std::string out;
    char chunk[4096];
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, 60000) > 0) {
      auto n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      out.append(chunk, static_cast<size_t>(n));
      auto head_end = out.find("\r\n\r\n");
      auto length_at = out.find("Content-Length: ");
      if (head_end == std::string::npos || length_at == std::string::npos) continue;
      if (out.size() >= head_end + 4 + std::stoul(out.substr(length_at + 16))) break;
    }
    return out;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

int status_of(const std::string& response) {
  return response.starts_with("HTTP/1.1 ") ? std::atoi(response.c_str() + 9) : 0;
}

std::string get_request(const std::string& path, bool keep_alive) {
  return "GET " + path + " HTTP/1.1\r\nHost: kiosk\r\nAuthorization: Bearer " + content_test::kServiceKey +
         "\r\nConnection: " + (keep_alive ? "keep-alive" : "close") + "\r\n\r\n";
}

int get_from(const std::string& from, int port, const std::string& path = "/api/kits/1") {
  RawClient c(from, port);
  if (!c.connected() || !c.send(get_request(path, false))) return 0;
  return status_of(c.read_all());
}

// Connections that each send a request head one byte at a time, a byte every 100 ms.
class Tricklers {
 public:
  Tricklers() : thread_([this] { run(); }) {}
  ~Tricklers() {
    stop_ = true;
    thread_.join();
  }
  // A connection that has first had one whole request answered (so the service holds it), then trickles.
  bool add(const std::string& from, int port) {
    auto c = std::make_unique<RawClient>(from, port);
    if (!c->connected() || !c->send(get_request("/api/config", true))) return false;
    if (status_of(c->read_response()) != 200) return false;
    if (!c->send("GET /api/kits HTTP/1.1\r\nHost: kiosk\r\nX-Slow: ")) return false;
    std::lock_guard lock(mutex_);
    clients_.push_back(std::move(c));
    return true;
  }
  void close_all() {
    std::lock_guard lock(mutex_);
    clients_.clear();
  }

 private:
  void run() {
    while (!stop_) {
      {
        std::lock_guard lock(mutex_);
        for (auto& c : clients_) c->send("a");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the trickle's pace
    }
  }
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::unique_ptr<RawClient>> clients_;
  std::thread thread_;
};

TEST(SlowClients, TricklingClientsDoNotHoldOrdinaryRequests) {
  ServiceProcess service;
  ASSERT_TRUE(service.ready()) << service.start().output;
  Tricklers slow;
  // More than a small worker pool would have: each one holds its connection as long as it trickles.
  for (int n = 0; n < 24; ++n) ASSERT_TRUE(slow.add("127.0.0.1", service.port())) << n;
  for (int n = 0; n < 10; ++n) {
    auto [status, body] = service.get("/api/kits?pagination[pageSize]=2");
    ASSERT_EQ(status, 200) << n;
    EXPECT_EQ(body["data"].size(), 2u);
  }
  auto token = service.login("estoque", "estoque-senha");
  EXPECT_FALSE(token.empty());
}

// Connections from several addresses that each trickle a request head a byte every 100 ms,
// and connect again whenever the service ends one, as many as the service takes.
class Crowd {
 public:
  Crowd(const std::vector<std::string>& addresses, int per_address, int port) : port_(port) {
    for (const auto& a : addresses)
      for (int n = 0; n < per_address; ++n) clients_.push_back({a, nullptr});
    thread_ = std::thread([this] { run(); });
  }
  ~Crowd() {
    stop_ = true;
    thread_.join();
  }
  // Waits until every member has been connected and sent bytes a few times.
  void wait_settled() const {
    while (passes_ < 5) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

 private:
  struct Member {
    std::string from;
    std::unique_ptr<RawClient> client;
  };
  void run() {
    while (!stop_) {
      for (auto& m : clients_) {
        if (m.client && !m.client->answered_or_closed() && m.client->send("a")) continue;
        m.client = std::make_unique<RawClient>(m.from, port_);
        m.client->send("GET /api/kits HTTP/1.1\r\nHost: kiosk\r\nX-Slow: ");
      }
      ++passes_;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the trickle's pace
    }
  }
  int port_;
  std::vector<Member> clients_;
  std::atomic<bool> stop_{false};
  std::atomic<int> passes_{0};
  std::thread thread_;
};

TEST(SlowClients, SlowConnectionsFromFourAddressesGiveWayToAKioskAtAnother) {
  ServiceProcess service({"--seed", "test", "--max-connections", "40", "--max-connections-per-address", "30"});
  ASSERT_TRUE(service.ready()) << service.start().output;
  // Every slot, and more: twelve from each of four addresses, each connecting again when cut.
  Crowd crowd({"127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14"}, 12, service.port());
  crowd.wait_settled();
  for (int n = 0; n < 12; ++n) {
    EXPECT_EQ(get_from("127.0.0.20", service.port()), 200) << "kiosk request " << n;
    if (n == 5) EXPECT_EQ(service.get("/api/kits/1").first, 200);  // from 127.0.0.1, the suite's own
  }
}

long threads_of(pid_t pid) {
  return std::distance(std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"),
                       std::filesystem::directory_iterator());
}

// A service that has answered a few requests holds a few threads, and a connection held open costs none.
TEST(SlowClients, AServiceHoldsTheWorkersItsTrafficNeeds) {
  ServiceProcess service;
  ASSERT_TRUE(service.ready()) << service.start().output;
  for (int n = 0; n < 5; ++n) ASSERT_EQ(service.get("/api/kits/1").first, 200);
  EXPECT_LT(threads_of(service.pid()), 32) << "threads of the service";
  Tricklers held;
  for (int n = 0; n < 100; ++n) ASSERT_TRUE(held.add("127.0.0.1", service.port())) << n;
  EXPECT_EQ(service.get("/api/kits/1").first, 200);
  EXPECT_LT(threads_of(service.pid()), 32) << "threads of the service while 100 connections are held";
}

// A handler that takes long (here a request held by the test hooks for a minute) holds up only its own request.
TEST(SlowClients, ASlowHandlerHoldsOnlyItsOwnRequest) {
  ServiceProcess service;
  ASSERT_TRUE(service.ready()) << service.start().output;
  auto cl = service.client();
  auto rule = cl.Post("/__test/fail", R"({"path":"/api/kits/1","kind":"slow","delayMs":60000})", "application/json");
  ASSERT_TRUE(rule && rule->status == 200);
  RawClient held("127.0.0.1", service.port());
  ASSERT_TRUE(held.connected() && held.send(get_request("/api/kits/1", false)));
  // Its handler is at work once the request is in the log.
  for (bool logged = false; !logged;) {
    auto log = cl.Get("/__test/requests");
    ASSERT_TRUE(log);
    logged = log->body.find(R"("path":"/api/kits/1")") != std::string::npos;
    if (!logged) std::this_thread::sleep_for(std::chrono::milliseconds(10));  // between looks at the log
  }
  for (int n = 0; n < 20; ++n) EXPECT_EQ(get_from("127.0.0.2", service.port(), "/api/kits/2"), 200) << n;
  EXPECT_FALSE(service.login("estoque", "estoque-senha").empty());
  EXPECT_FALSE(held.answered_or_closed()) << "the held request was answered before its minute";
}

// Kiosks signing in, each login held here for a minute by the test hooks, more of them than the
// service has workers: the reads sent after them are answered before any login is.
TEST(SlowClients, LoginsThatWaitDoNotHoldUpReads) {
  ServiceProcess service;
  ASSERT_TRUE(service.ready()) << service.start().output;
  auto cl = service.client();
  auto rule = cl.Post("/__test/fail", R"({"path":"/api/auth/local","kind":"slow","delayMs":60000,"count":24})",
                      "application/json");
  ASSERT_TRUE(rule && rule->status == 200);
  const std::string login = R"({"identifier":"estoque","password":"estoque-senha"})";
  const std::string request =
      "POST /api/auth/local HTTP/1.1\r\nHost: kiosk\r\nAuthorization: Bearer " + content_test::kServiceKey +
      "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " + std::to_string(login.size()) +
      "\r\n\r\n" + login;
  std::vector<std::unique_ptr<RawClient>> logins;
  for (int n = 0; n < 24; ++n) {
    logins.push_back(std::make_unique<RawClient>("127.0.0.3", service.port()));
    ASSERT_TRUE(logins.back()->connected() && logins.back()->send(request)) << n;
  }
  for (int n = 0; n < 10; ++n) EXPECT_EQ(get_from("127.0.0.2", service.port(), "/api/kits/2"), 200) << n;
  for (const auto& l : logins) EXPECT_FALSE(l->answered_or_closed()) << "a login was answered before its minute";
}

TEST(SlowClients, ARequestTrickledPastTheDeadlineIsCut) {
  ServiceProcess service({"--seed", "test", "--request-deadline", "1"});
  ASSERT_TRUE(service.ready()) << service.start().output;
  struct Case {
    const char* what;
    std::string start;
  };
  const Case cases[] = {
      {"a head", "GET /api/kits HTTP/1.1\r\nHost: kiosk\r\nX-Slow: "},
      {"a body",
       "POST /api/auth/local HTTP/1.1\r\nHost: kiosk\r\nContent-Type: application/json\r\n"
       "Content-Length: 100000\r\n\r\n{\"identifier\":\""},
  };
  for (const auto& c : cases) {
    RawClient client("127.0.0.1", service.port());
    ASSERT_TRUE(client.connected() && client.send(c.start)) << c.what;
    // Each byte comes well within any read time-out; only a deadline for the whole request ends it.
    int sent = 0;
    while (sent < 6000 && !client.answered_or_closed() && client.send("a")) {
      ++sent;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the trickle's pace
    }
    EXPECT_LT(sent, 6000) << c.what << " was never cut";
    const std::string answer = client.read_all();
    EXPECT_TRUE(answer.empty() || status_of(answer) == 400 || status_of(answer) == 408) << c.what << ": " << answer;
    EXPECT_EQ(get_from("127.0.0.1", service.port()), 200) << c.what;
  }
}

TEST(SlowClients, PastAConnectionCapA503IsAnsweredAndOtherAddressesAreServed) {
  ServiceProcess service({"--seed", "test", "--max-connections", "6", "--max-connections-per-address", "4"});
  ASSERT_TRUE(service.ready()) << service.start().output;
  const int port = service.port();
  {
    Tricklers held;
    for (int n = 0; n < 4; ++n) ASSERT_TRUE(held.add("127.0.0.1", port)) << n;
    // This address is full, another is not.
    RawClient fifth("127.0.0.1", port);
    ASSERT_TRUE(fifth.send(get_request("/api/kits/1", false)));
    const std::string refused = fifth.read_all();
    EXPECT_EQ(status_of(refused), 503) << refused;
    EXPECT_NE(refused.find("Retry-After: 1"), std::string::npos) << refused;
    EXPECT_NE(refused.find("Too many open connections"), std::string::npos) << refused;
    EXPECT_EQ(get_from("127.0.0.2", port), 200);
    // Now every client together is at the cap: a client at a third address takes the slot
    // of the longest-waiting trickler at the most crowded address.
    for (int n = 0; n < 2; ++n) ASSERT_TRUE(held.add("127.0.0.2", port)) << n;
    EXPECT_EQ(get_from("127.0.0.3", port), 200);
    held.close_all();
    // The slots come back as the service sees the connections end.
    int status = 0;
    for (int n = 0; n < 600 && status != 200; ++n) {
      status = get_from("127.0.0.1", port);
      if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, 200);
  }
  EXPECT_EQ(service.get("/api/kits/1").first, 200);
}

// An upload read back a few hundred bytes at a time is cut once it falls behind the least
// rate, while a client that takes it at once gets it whole, and others are served meanwhile.
TEST(SlowClients, AnAnswerReadTooSlowlyIsCut) {
  ServiceProcess service({"--seed", "test", "--request-deadline", "1"});
  ASSERT_TRUE(service.ready()) << service.start().output;
  const std::string token = service.login("estoque", "estoque-senha");
  std::string bytes(std::size_t{4} * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  auto cl = service.client();
  auto stored =
      cl.Post("/api/kits?populate=photo", ServiceProcess::bearer(token),
              httplib::MultipartFormDataItems{{"files.photo", bytes, "manual.bin", "application/octet-stream"},
                                              {"data", R"({"name":"Manual"})", "", ""}});
  ASSERT_TRUE(stored && stored->status == 200) << (stored ? stored->body : "no answer");
  const std::string url = content_test::reply_json(stored->body)["data"]["photo"]["url"];

  // A small receive window: the service's writes wait on this reader's pace.
  const int slow = content_test::connect_with_window(service.port(), 4096);
  ASSERT_GE(slow, 0);
  const std::string request = get_request(url, false);
  ASSERT_GT(::send(slow, request.data(), request.size(), MSG_NOSIGNAL), 0);
  std::size_t received = 0;
  bool cut = false;
  // 256 bytes every 20 ms, about 12 KiB/s: the whole file would take more than five minutes.
  for (int n = 0; n < 3000 && !cut; ++n) {
    char chunk[256];
    const auto got = ::recv(slow, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) cut = true;
    if (got > 0) received += static_cast<std::size_t>(got);
    if (n % 50 == 0) EXPECT_EQ(get_from("127.0.0.2", service.port()), 200) << "while a slow reader is served";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the slow reader's pace
  }
  ::close(slow);
  EXPECT_TRUE(cut) << "a reader at 12 KiB/s kept its answer for a minute; " << received << " bytes read";
  EXPECT_LT(received, bytes.size());

  auto whole = cl.Get(url);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_TRUE(whole->body == bytes) << "the file read at once differs, " << whole->body.size() << " bytes";
  EXPECT_EQ(service.get("/api/kits/1").first, 200);
}

}  // namespace
