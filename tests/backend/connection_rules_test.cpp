// The rules by which the service keeps or ends a connection: a body sent
// behind the least pace is cut, and gives way at the cap, while one that keeps
// the pace never does; the connection that gives way belongs to the most
// crowded address; a head is cut at the shorter of its bounds; a reader that
// falls behind is reset; a kept-alive connection outlives the page's poll.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "raw_client.hpp"
#include "service_process.hpp"

// Named, not anonymous: the test files are compiled together, and others have helpers of these names.
namespace connection_rules {

using content_test::RawClient;
using content_test::ServiceProcess;
using content_test::status_of;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

std::string get_request(const std::string& path, bool keep_alive) {
  return "GET " + path + " HTTP/1.1\r\nHost: kiosk\r\nAuthorization: Bearer " + content_test::kServiceKey +
         "\r\nConnection: " + (keep_alive ? "keep-alive" : "close") + "\r\n\r\n";
}

// A write's head; the body follows as the test sends it. The service key may not write, so a
// body that arrives whole is answered 403.
std::string post_head(std::size_t length, const std::string& more = {}) {
  return "POST /api/kits HTTP/1.1\r\nHost: kiosk\r\nAuthorization: Bearer " + content_test::kServiceKey +
         "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " + std::to_string(length) +
         "\r\n" + more + "\r\n";
}

// A body sent in steady pieces on its own thread, as a kiosk saving a photo sends it.
class SteadyBody {
 public:
  SteadyBody(const std::string& from, int port, std::size_t piece, int pieces, milliseconds every)
      : client_(from, port) {
    ok_ = client_.connected() && client_.send(post_head(piece * pieces));
    thread_ = std::thread([this, piece, pieces, every] {
      for (int n = 0; n < pieces && ok_; ++n) {
        ok_ = client_.send(std::string(piece, ' '));
        ++sent_;
        std::this_thread::sleep_for(every);  // the sender's pace
      }
    });
  }
  ~SteadyBody() {
    if (thread_.joinable()) thread_.join();
  }
  int sent() const { return sent_; }
  // The answer once the whole body is sent; 0 when the service cut it.
  int answer() {
    if (thread_.joinable()) thread_.join();
    return ok_ ? status_of(client_.read_answer()) : 0;
  }

 private:
  RawClient client_;
  std::atomic<bool> ok_{false};
  std::atomic<int> sent_{0};
  std::thread thread_;
};

// Asks from `from` until the service takes the request (it answers 503 while there is no room), for
// at most `most`; the last status.
int get_when_admitted(const std::string& from, int port, milliseconds most) {
  const auto until = Clock::now() + most;
  int status = 0;
  do {
    RawClient kiosk(from, port);
    if (kiosk.connected() && kiosk.send(get_request("/api/kits/1", false))) status = status_of(kiosk.read_answer());
    if (status == 503) std::this_thread::sleep_for(milliseconds(50));  // its Retry-After, shortened
  } while (status == 503 && Clock::now() < until);
  return status;
}

TEST(BodyPace, ABodyBehindTheLeastPaceGivesWayAtTheCapAndOneThatKeepsItNever) {
  ServiceProcess service({"--seed", "test", "--max-connections", "2", "--max-connections-per-address", "2"});
  ASSERT_TRUE(service.ready()) << service.start().output;
  // The longest-waiting connection: a body of 640 KiB at 80 KiB/s, still arriving while the kiosk asks.
  SteadyBody photo("127.0.0.1", service.port(), 4096, 160, milliseconds(50));
  while (photo.sent() < 3) std::this_thread::sleep_for(milliseconds(10));  // its head has been read
  // The cap's other slot: a body that stops after its first byte, once the service has read its head.
  RawClient trickle("127.0.0.1", service.port());
  ASSERT_TRUE(trickle.connected() && trickle.send(post_head(100000, "Expect: 100-continue\r\n")));
  ASSERT_TRUE(trickle.read_answer(seconds(10)).starts_with("HTTP/1.1 100 Continue"));
  ASSERT_TRUE(trickle.send("{"));
  // Well before its grace ends (and before a silent connection's inactivity time-out) the stalled body
  // makes room for a kiosk at another address.
  EXPECT_EQ(get_when_admitted("127.0.0.2", service.port(), seconds(4)), 200);
  EXPECT_TRUE(trickle.closed()) << "the stalled body should have given way";
  EXPECT_EQ(photo.answer(), 403) << "the steady body should have been read whole";
}

TEST(BodyPace, ABodyBelowTheLeastPaceIsCutLongBeforeTheRequestDeadline) {
  ServiceProcess service;  // a request deadline of 30 s
  ASSERT_TRUE(service.ready()) << service.start().output;
  // 4 KiB/s for 14 s: slow, but above the least pace all along.
  SteadyBody slow("127.0.0.1", service.port(), 2048, 28, milliseconds(500));
  RawClient trickle("127.0.0.1", service.port());
  ASSERT_TRUE(trickle.connected() && trickle.send(post_head(100000) + "{"));
  const auto start = Clock::now();
  // A byte every 300 ms, each well within any inactivity time-out.
  while (!trickle.closed() && Clock::now() - start < seconds(28) && trickle.send(" "))
    std::this_thread::sleep_for(milliseconds(300));
  EXPECT_LT(Clock::now() - start, seconds(20)) << "a body trickled at 3 bytes/s was kept";
  EXPECT_EQ(slow.answer(), 403) << "a body at 4 KiB/s should have been read whole";
}

TEST(ConnectionRules, TheConnectionThatGivesWayIsTheMostCrowdedAddresss) {
  ServiceProcess service({"--seed", "test", "--max-connections", "6", "--max-connections-per-address", "6"});
  ASSERT_TRUE(service.ready()) << service.start().output;
  // Kept-alive connections, idle after one answer each: two from one address (the longest waiting), then four from
  // another.
  std::vector<std::unique_ptr<RawClient>> few, many;
  auto open_idle = [&service](const std::string& from, std::vector<std::unique_ptr<RawClient>>& into) {
    into.push_back(std::make_unique<RawClient>(from, service.port()));
    ASSERT_TRUE(into.back()->connected() && into.back()->send(get_request("/api/config", true)));
    ASSERT_EQ(status_of(into.back()->read_answer()), 200);
  };
  for (int n = 0; n < 2; ++n) open_idle("127.0.0.2", few);
  for (int n = 0; n < 4; ++n) open_idle("127.0.0.1", many);
  EXPECT_EQ(get_when_admitted("127.0.0.3", service.port(), seconds(5)), 200);
  int closed_many = 0;
  for (int n = 0; n < 100 && closed_many == 0; ++n) {
    for (const auto& c : many) closed_many += c->closed() ? 1 : 0;
    if (closed_many == 0) std::this_thread::sleep_for(milliseconds(20));  // the close is on its way
  }
  EXPECT_EQ(closed_many, 1) << "one connection of the address that holds four should have given way";
  for (const auto& c : few) EXPECT_FALSE(c->closed()) << "a connection of the address that holds two gave way";
}

TEST(ConnectionRules, AHeadIsCutAtTheShorterOfItsBounds) {
  // The request deadline (1 s) is shorter than a head's own bound.
  ServiceProcess service({"--seed", "test", "--request-deadline", "1"});
  ASSERT_TRUE(service.ready()) << service.start().output;
  RawClient head("127.0.0.1", service.port());
  ASSERT_TRUE(head.connected() && head.send("GET /api/kits HTTP/1.1\r\nHost: kiosk\r\nX-Slow: "));
  const auto start = Clock::now();
  while (!head.closed() && Clock::now() - start < seconds(20) && head.send("a"))
    std::this_thread::sleep_for(milliseconds(100));  // the trickle's pace
  EXPECT_LT(Clock::now() - start, seconds(5)) << "a head trickled for more than 5 s under a 1 s deadline";
  EXPECT_EQ(service.get("/api/kits/1").first, 200);
}

TEST(ConnectionRules, AReaderThatFallsBehindIsReset) {
  ServiceProcess service({"--seed", "test", "--request-deadline", "1"});
  ASSERT_TRUE(service.ready()) << service.start().output;
  const std::string token = service.login("estoque", "estoque-senha");
  auto cl = service.client();
  auto stored = cl.Post("/api/kits?populate=photo", ServiceProcess::bearer(token),
                        httplib::MultipartFormDataItems{{"files.photo", std::string(std::size_t{4} * 1024 * 1024, 'x'),
                                                         "manual.bin", "application/octet-stream"},
                                                        {"data", R"({"name":"Manual"})", "", ""}});
  ASSERT_TRUE(stored && stored->status == 200) << (stored ? stored->body : "no answer");
  const std::string url = content_test::reply_json(stored->body)["data"]["photo"]["url"];

  RawClient slow("127.0.0.1", service.port(), 4096);
  ASSERT_TRUE(slow.connected() && slow.send(get_request(url, false)));
  // 256 bytes every 20 ms, about 12 KiB/s: far behind the least pace once the grace has passed.
  RawClient::End end = RawClient::End::Open;
  for (int n = 0; n < 3000 && end == RawClient::End::Open; ++n) {
    std::size_t got = 0;
    end = slow.read_some(256, got);
    std::this_thread::sleep_for(milliseconds(20));  // the slow reader's pace
  }
  EXPECT_EQ(end, RawClient::End::Reset) << "what was queued for the reader should be dropped, not trickled out";
}

TEST(KeptConnections, AKeptConnectionOutlivesThePagesPollAndSaysHowLong) {
  ServiceProcess service;
  ASSERT_TRUE(service.ready()) << service.start().output;
  RawClient kept("127.0.0.1", service.port());
  ASSERT_TRUE(kept.connected() && kept.send(get_request("/api/kits/1", true)));
  const std::string first = kept.read_answer();
  ASSERT_EQ(status_of(first), 200) << first;
  EXPECT_NE(first.find("Keep-Alive: timeout=15\r\n"), std::string::npos) << first;
  // The page polls every 5 s: its next request comes a little after that.
  std::this_thread::sleep_for(milliseconds(6000));
  ASSERT_TRUE(kept.send(get_request("/api/kits/1", true)));
  EXPECT_EQ(status_of(kept.read_answer()), 200) << "a connection idle for 6 s was closed";
  // Left idle, it is closed once the time it announced has passed.
  const auto idle_from = Clock::now();
  std::string rest;
  EXPECT_NE(kept.read(rest, seconds(40)), RawClient::End::Open);
  const auto idle = Clock::now() - idle_from;
  EXPECT_GT(idle, seconds(14));
  EXPECT_LT(idle, seconds(25));
  // An answer that ends its connection announces nothing.
  RawClient once("127.0.0.1", service.port());
  ASSERT_TRUE(once.connected() && once.send(get_request("/api/kits/1", false)));
  EXPECT_EQ(once.read_answer().find("Keep-Alive"), std::string::npos);
}

}  // namespace connection_rules
