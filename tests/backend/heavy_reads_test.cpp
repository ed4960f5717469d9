// Heavy requests from one client address leave the service to the others: one
// address holds a share of the workers, and answers that wait in memory for a
// slow reader hold a share of the answer memory, past which a large answer is
// refused 503 with Retry-After while other addresses are still answered.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "loopback_connect.hpp"
#include "service_process.hpp"

using content_test::ServiceProcess;

namespace {

// A connection from a chosen loopback address; a small receive window makes it a slow reader.
class LoopbackReader {
 public:
  LoopbackReader(const std::string& from, int port, int window = 0)
      : fd_(content_test::connect_from(from, port, window)), connected_(fd_ >= 0) {}
  ~LoopbackReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  LoopbackReader(const LoopbackReader&) = delete;

  bool get(const std::string& target) {
    const std::string req = "GET " + target + " HTTP/1.1\r\nHost: kiosk\r\nAuthorization: Bearer " +
                            content_test::kServiceKey + "\r\nConnection: close\r\n\r\n";
    return connected_ && ::send(fd_, req.data(), req.size(), MSG_NOSIGNAL) > 0;
  }
  // The answer's head (up to its blank line), read as it comes; "" when none came within a minute.
  std::string head() {
    std::string out;
    char c = 0;
    pollfd p{fd_, POLLIN, 0};
    while (!out.ends_with("\r\n\r\n") && ::poll(&p, 1, 60000) > 0 && ::recv(fd_, &c, 1, 0) == 1) out.push_back(c);
    return out;
  }
  // Everything to the end; its status.
  int status() {
    const std::string h = head();
    char chunk[65536];
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, 60000) > 0 && ::recv(fd_, chunk, sizeof chunk, 0) > 0) {
    }
    return status_of(h);
  }
  bool answered_or_closed() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }
  static int status_of(const std::string& head) {
    return head.starts_with("HTTP/1.1 ") ? std::atoi(head.c_str() + 9) : 0;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// Requests from one address held by the test hooks, more than the service has workers: a
// request from another address is answered before any of them.
TEST(HeavyReads, OneAddressCannotHoldEveryWorker) {
  ServiceProcess service;
  ASSERT_TRUE(service.ready()) << service.start().output;
  auto cl = service.client();
  auto rule =
      cl.Post("/__test/fail", R"({"path":"/api/kits/1","kind":"slow","delayMs":60000,"count":20})", "application/json");
  ASSERT_TRUE(rule && rule->status == 200);
  std::vector<std::unique_ptr<LoopbackReader>> held;
  for (int n = 0; n < 20; ++n) {
    held.push_back(std::make_unique<LoopbackReader>("127.0.0.7", service.port()));
    ASSERT_TRUE(held.back()->get("/api/kits/1")) << n;
  }
  // Their handlers are at work once they are in the log (a dozen or more of them).
  for (std::size_t logged = 0; logged < 12;) {
    auto log = cl.Get("/__test/requests");
    ASSERT_TRUE(log);
    logged = content_test::reply_json(log->body)["data"].size();
    if (logged < 12) std::this_thread::sleep_for(std::chrono::milliseconds(10));  // between looks at the log
  }
  for (int n = 0; n < 5; ++n) {
    LoopbackReader other("127.0.0.8", service.port());
    ASSERT_TRUE(other.get("/api/kits/2"));
    EXPECT_EQ(other.status(), 200) << n;
  }
  for (const auto& h : held) EXPECT_FALSE(h->answered_or_closed()) << "a held request was answered before its minute";
}

// A history page of about 25 MB: 100 entries whose oldData and newData are near their largest.
void fill_large_history(const ServiceProcess& service) {
  const std::string token = service.login("estoque", "estoque-senha");
  ASSERT_FALSE(token.empty());
  auto c = service.client();
  const std::string note(125000, 'n');
  for (int i = 0; i < 100; ++i) {
    const kiosk::Json entry = {
        {"data",
         {{"kit", 1}, {"kitLogType", 2}, {"user", 1}, {"oldData", {{"name", note}}}, {"newData", {{"name", note}}}}}};
    auto res = c.Post("/api/kit-logs", ServiceProcess::bearer(token), entry.dump(), "application/json");
    ASSERT_TRUE(res && res->status == 200) << i << " " << (res ? res->body.substr(0, 200) : "no answer");
  }
}

const std::string kLargeHistoryPage = "/api/kit-logs?filters[kit][id][$eq]=1&pagination[pageSize]=100";

TEST(HeavyReads, SlowReadersOfLargeAnswersShareTheAnswerMemory) {
  ServiceProcess service;
  ASSERT_TRUE(service.ready()) << service.start().output;
  fill_large_history(service);
  const int port = service.port();
  // Three slow readers at once: two hold their answers (about 50 MB), the third answer that large
  // is refused. Sent together, their answers are made together, well within the time a stalled
  // reader keeps its connection.
  std::vector<std::unique_ptr<LoopbackReader>> slow;
  for (int n = 0; n < 3; ++n) {
    slow.push_back(std::make_unique<LoopbackReader>("127.0.0.5", port, 4096));
    ASSERT_TRUE(slow.back()->get(kLargeHistoryPage));
  }
  std::vector<int> statuses;
  std::string refused;
  for (auto& reader : slow) {
    const std::string head = reader->head();
    statuses.push_back(LoopbackReader::status_of(head));
    if (statuses.back() == 503) refused = head;
  }
  std::ranges::sort(statuses);
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 503}));
  EXPECT_NE(refused.find("Retry-After: 5"), std::string::npos) << refused;
  // The same address's small answers, and another address's large one, are still answered.
  LoopbackReader small("127.0.0.5", port);
  ASSERT_TRUE(small.get("/api/kits/1"));
  EXPECT_EQ(small.status(), 200);
  LoopbackReader other("127.0.0.6", port);
  ASSERT_TRUE(other.get(kLargeHistoryPage));
  EXPECT_EQ(other.status(), 200);
  // Once the slow readers have gone, their memory is the address's again.
  slow.clear();
  int status = 0;
  for (int n = 0; n < 600 && status != 200; ++n) {
    LoopbackReader again("127.0.0.5", port);
    ASSERT_TRUE(again.get(kLargeHistoryPage));
    status = again.status();
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the service sees them close
  }
  EXPECT_EQ(status, 200);
}

}  // namespace
