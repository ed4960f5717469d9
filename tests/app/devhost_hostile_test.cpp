// devhost (the page's real command layer) against a content service that sends what no real
// one would: replies nested tens of thousands deep, endless or trickled replies, or no answer at
// all; and against a logger file with no reading near its end. Each call ends with an error
// text, devhost stays up, and the next ordinary call still reads.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/result.hpp"
#include "devhost_backend.hpp"
#include "devhost_process.hpp"
#include "devices/thermometer.hpp"

namespace kiosk {
namespace {

using testing::DevhostProcess;
using testing::FakeBackend;

std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

constexpr const char* kOrdinaryCall = R"({"command":"get","args":{"input":{"entity":"kits","id":"2"}}})";
constexpr const char* kOrdinaryReply = R"({"ok":true,"value":{"data":{"id":2,"name":"Caixa 2"}}})";
constexpr const char* kTooDeepReply =
    R"({"ok":false,"error":"error decoding response body: JSON nested deeper than 64 levels"})";

std::string call(int port, const std::string& body) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(120, 0);
  auto response = client.Post("/ipc", body, "application/json");
  return response ? response->body : "(no answer: devhost is gone)";
}

TEST(DevhostHostileBackend, RepliesAndCallsNestedTooDeepAreAnsweredWithAnErrorText) {
  std::mutex mutex;
  std::vector<std::string> requests;
  FakeBackend backend([&](const httplib::Request& request, httplib::Response& response) {
    {
      std::lock_guard lock(mutex);
      requests.push_back(request.method + " " + request.path);
    }
    std::string body;
    if (request.path == "/api/kits/2") {
      body = R"({"data":{"id":2,"name":"Caixa 2"}})";
    } else if (request.path == "/api/kits/1") {
      // A kit whose stored JSON field nests 48,000 deep.
      body = R"({"data":{"id":1,"layout":)" + nested(48000) + "}}";
    } else if (request.path == "/api/kits/64") {
      body = R"({"data":)" + nested(63) + "}";
    } else if (request.path == "/api/kits/65") {
      body = R"({"data":)" + nested(64) + "}";
    } else {
      body = nested(50000);
    }
    response.set_content(body, "application/json");
  });
  DevhostProcess devhost({"--backend", backend.url()});
  const std::string deep_body = nested(30000);
  struct Case {
    const char* what;
    std::string call;
    std::string reply;
    bool sent = true;  // whether the call reaches the backend
  };
  const std::vector<Case> cases{
      {"get of a kit whose field nests 48,000 deep", R"({"command":"get","args":{"input":{"entity":"kits","id":"1"}}})",
       kTooDeepReply},
      {"delete of that kit", R"({"command":"delete","args":{"input":{"entity":"kits","id":"1"},"token":"t"}})",
       kTooDeepReply},
      {"get of a list nested 50,000 deep", R"({"command":"get","args":{"input":{"entity":"kits"}}})", kTooDeepReply},
      {"save answered 50,000 deep",
       R"({"command":"save","args":{"input":{"entity":"kits","body":{"name":"A"}},"token":"t"}})", kTooDeepReply},
      {"save of a body nested 30,000 deep",
       R"({"command":"save","args":{"input":{"entity":"kits","body":{"layout":)" + deep_body + R"(}},"token":"t"}})",
       R"({"ok":false,"error":"invalid args for command `save`: JSON nested deeper than 64 levels"})", false},
      {"a reply nested 64 deep, the limit", R"({"command":"get","args":{"input":{"entity":"kits","id":"64"}}})",
       R"({"ok":true,"value":{"data":)" + nested(63) + "}}"},
      {"a reply nested 65 deep", R"({"command":"get","args":{"input":{"entity":"kits","id":"65"}}})", kTooDeepReply},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::lock_guard lock(mutex);
      requests.clear();
    }
    EXPECT_EQ(call(devhost.port(), c.call), c.reply);
    EXPECT_EQ(call(devhost.port(), kOrdinaryCall), kOrdinaryReply);
    std::lock_guard lock(mutex);
    EXPECT_EQ(requests.size(), c.sent ? 2u : 1u) << "a call refused before sending reached the backend";
    EXPECT_EQ(requests.back(), "GET /api/kits/2");
  }
}

// Holds every request to `stalled_path` unanswered until released; answers the rest.
class StallingBackend {
 public:
  explicit StallingBackend(std::string stalled_path)
      : backend_([this, stalled_path](const httplib::Request& request, httplib::Response& response) {
          if (request.path == stalled_path) {
            std::unique_lock lock(mutex_);
            ++held_;
            released_signal_.wait(lock, [&] { return released_; });
            return;
          }
          if (request.path == "/api/trickle") return trickle(response);
          response.set_content(R"({"data":{"id":2,"name":"Caixa 2"}})", "application/json");
        }) {}
  ~StallingBackend() { release(); }

  std::string url() const { return backend_.url(); }
  int held() {
    std::lock_guard lock(mutex_);
    return held_;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    released_signal_.notify_all();
  }

 private:
  // A slow but live reply: one byte at a time, far more often than the stall limit, for longer
  // than the stall limit in all.
  static void trickle(httplib::Response& response) {
    const std::string body = R"({"data":{"id":7,"note":")" + std::string(60, 'x') + R"("}})";
    response.set_chunked_content_provider("application/json", [body](std::size_t offset, httplib::DataSink& sink) {
      if (offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (offset < body.size() && !sink.write(body.data() + offset, 1)) return false;
      if (offset + 1 >= body.size()) sink.done();
      return true;
    });
  }

  std::mutex mutex_;
  std::condition_variable released_signal_;
  bool released_ = false;
  int held_ = 0;
  FakeBackend backend_;
};

TEST(DevhostHostileBackend, AServiceThatNeverAnswersFailsTheCallAfterTheStallTime) {
  StallingBackend backend("/api/config");
  DevhostProcess devhost({"--backend", backend.url(), "--backend-stall-seconds", "2"});

  const std::string stalled = call(devhost.port(), R"({"command":"get","args":{"input":{"entity":"config"}}})");
  const Json reply = Json::parse(stalled, nullptr, false);
  ASSERT_TRUE(reply.is_object()) << stalled;
  EXPECT_EQ(reply["ok"], false) << stalled;
  EXPECT_TRUE(reply["error"].get<std::string>().starts_with("error sending request: ")) << stalled;
  EXPECT_EQ(backend.held(), 1);

  // 3 s of one byte every 50 ms is slow, not stalled.
  const Json trickled =
      Json::parse(call(devhost.port(), R"({"command":"get","args":{"input":{"entity":"trickle"}}})"), nullptr, false);
  EXPECT_EQ(trickled.value("ok", false), true) << trickled.dump();
  EXPECT_EQ(call(devhost.port(), kOrdinaryCall), kOrdinaryReply);
}

// Texts that begin with "data:" (Portuguese for "date") are saved as the texts they are; only
// a whole data URL goes up as a file.
TEST(DevhostHostileBackend, TextsThatBeginWithDataAreSavedAsText) {
  std::mutex mutex;
  std::string data_part;
  std::vector<std::string> file_parts;
  FakeBackend backend([&](const httplib::Request& request, httplib::Response& response) {
    if (request.method == "PUT") {
      std::lock_guard lock(mutex);
      for (const auto& [name, part] : request.files) {
        if (name == "data") {
          data_part = part.content;
        } else {
          file_parts.push_back(name + " " + part.content_type + " " + part.content);
        }
      }
    }
    response.set_content(R"({"data":{"id":2,"name":"Caixa 2"}})", "application/json");
  });
  DevhostProcess devhost({"--backend", backend.url()});
  const std::string save = R"({"command":"save","args":{"token":"t","input":{"entity":"kit-items","id":"5","body":{)"
                           R"("description":"data: 12/05 revisar pinça","note":"data:12/05, revisar",)"
                           R"("photo":"data:image/png;base64,UE5HIQ=="}}}})";
  EXPECT_EQ(call(devhost.port(), save), R"({"ok":true,"value":{"data":{"id":2,"name":"Caixa 2"}}})");
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(data_part, R"({"description":"data: 12/05 revisar pinça","note":"data:12/05, revisar"})");
    EXPECT_EQ(file_parts, std::vector<std::string>{"files.photo image/png PNG!"});
  }
  EXPECT_EQ(call(devhost.port(), kOrdinaryCall), kOrdinaryReply);
}

// Bytes a fake backend's reply provider has sent, and how it ended; waited on once it has.
class SentBytes {
 public:
  void add(std::size_t length) {
    std::lock_guard lock(mutex_);
    sent_ += length;
  }
  void end(bool whole) {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
      whole_ = whole;
    }
    ended_signal_.notify_all();
  }
  // Whether the reply was sent whole, once its provider has ended; a safety net of a minute
  // keeps a broken run from hanging.
  std::pair<std::uint64_t, bool> wait_for_end() {
    std::unique_lock lock(mutex_);
    ended_signal_.wait_for(lock, std::chrono::minutes(1), [&] { return ended_; });
    EXPECT_TRUE(ended_) << "the reply's provider is still sending";
    return {sent_, whole_};
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_signal_;
  std::uint64_t sent_ = 0;
  bool ended_ = false;
  bool whole_ = false;
};

Json call_json(int port, const std::string& body) {
  const std::string reply = call(port, body);
  Json json = Json::parse(reply, nullptr, false);
  EXPECT_TRUE(json.is_object()) << reply;
  return json.is_object() ? json : Json::object();
}

std::string get_call(const std::string& entity) {
  return R"({"command":"get","args":{"input":{"entity":")" + entity + R"("}}})";
}

// A reply far larger than any content service's: 10 GiB announced, or a reply without a
// length that never ends. Each is cut at the limit (the announced one before its body is
// taken) and the call fails with the client's error text.
TEST(DevhostHostileBackend, AReplyLargerThanTheLimitFailsTheCallBeforeItTakesTheMemory) {
  SentBytes announced, endless;
  // Blanks are valid JSON around the "{}" that would end the reply; each reply stops at
  // twice the limit, so a client without one takes that much and no more.
  // The limit stands here as a number: 64 MiB, far past any real reply and far below the memory.
  constexpr std::uint64_t limit = 67'108'864;
  const std::uint64_t stop_at = 2 * limit;
  const std::string blanks(64 * 1024, ' ');
  FakeBackend backend([&](const httplib::Request& request, httplib::Response& response) {
    if (request.path == "/api/announced") {
      response.set_content_provider(std::uint64_t{10} * 1024 * 1024 * 1024, "application/json",
                                    [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      if (offset >= stop_at || !sink.write(blanks.data(), blanks.size())) {
                                        announced.end(false);
                                        return false;
                                      }
                                      announced.add(blanks.size());
                                      return true;
                                    });
    } else if (request.path == "/api/endless") {
      response.set_chunked_content_provider("application/json", [&](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= stop_at) {
          const bool sent = sink.write("{}", 2);
          sink.done();
          endless.end(sent);
          return sent;
        }
        if (!sink.write(blanks.data(), blanks.size())) {
          endless.end(false);
          return false;
        }
        endless.add(blanks.size());
        return true;
      });
    } else {
      response.set_content(R"({"data":{"id":2,"name":"Caixa 2"}})", "application/json");
    }
  });
  DevhostProcess devhost({"--backend", backend.url()});
  const std::string too_large =
      "error reading response body: the reply is larger than the 67108864 bytes a content service's reply may have";

  const Json cut_at_headers = call_json(devhost.port(), get_call("announced"));
  EXPECT_EQ(cut_at_headers.value("error", std::string()), too_large) << cut_at_headers.dump();
  const auto [announced_sent, announced_whole] = announced.wait_for_end();
  EXPECT_FALSE(announced_whole);
  // What the sockets' buffers held when the client let go; the limit was never read.
  EXPECT_LT(announced_sent, limit / 4);
  EXPECT_EQ(call(devhost.port(), kOrdinaryCall), kOrdinaryReply);

  const Json cut_at_limit = call_json(devhost.port(), get_call("endless"));
  EXPECT_EQ(cut_at_limit.value("error", std::string()), too_large) << cut_at_limit.dump();
  const auto [endless_sent, endless_whole] = endless.wait_for_end();
  EXPECT_FALSE(endless_whole) << endless_sent << " bytes sent";
  EXPECT_EQ(call(devhost.port(), kOrdinaryCall), kOrdinaryReply);
}

// A reply that keeps a few bytes moving (well above the stall limit's byte a second) and would
// take a minute ends at the command's deadline; so does a save whose every request is slow,
// though each alone ends within it: the deadline is the command's, not each request's.
TEST(DevhostHostileBackend, ATricklingServiceFailsTheCommandAtItsDeadline) {
  SentBytes trickled;
  std::mutex mutex;
  int slow_requests = 0;
  // Six bytes every half second, `length` bytes in all.
  const auto trickle = [](httplib::Response& response, std::string body, SentBytes* sent) {
    response.set_chunked_content_provider("application/json",
                                          [body, sent](std::size_t offset, httplib::DataSink& sink) {
                                            if (offset >= body.size()) {
                                              sink.done();
                                              if (sent) sent->end(true);
                                              return true;
                                            }
                                            if (offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
                                            const std::size_t length = std::min<std::size_t>(6, body.size() - offset);
                                            if (!sink.write(body.data() + offset, length)) {
                                              if (sent) sent->end(false);
                                              return false;
                                            }
                                            if (sent) sent->add(length);
                                            return true;
                                          });
  };
  FakeBackend backend([&](const httplib::Request& request, httplib::Response& response) {
    if (request.path == "/api/trickle") {
      // 720 bytes: a minute at this rate.
      return trickle(response, R"({"data":{"id":7,"note":")" + std::string(720 - 26, 'x') + R"("}})", &trickled);
    }
    if (request.path == "/api/kits/2") {
      response.set_content(R"({"data":{"id":2,"name":"Caixa 2"}})", "application/json");
      return;
    }
    {
      std::lock_guard lock(mutex);
      ++slow_requests;
    }
    // Each of a save's requests with its kit log: two seconds of trickle.
    std::string body = R"({"data":{"id":2,"name":"Caixa 2"}})";
    if (request.path == "/api/users/me") body = R"({"id":1,"name":"Ana","pad":")" + std::string(4, 'x') + R"("})";
    if (request.path == "/api/kit-log-types") body = R"({"data":[{"id":4,"code":"modified"}]})";
    trickle(response, body, nullptr);
  });
  DevhostProcess devhost(
      {"--backend", backend.url(), "--backend-stall-seconds", "2", "--backend-command-seconds", "3"});

  const Json cut = call_json(devhost.port(), get_call("trickle"));
  EXPECT_EQ(cut.value("ok", true), false) << cut.dump();
  EXPECT_TRUE(cut.value("error", std::string()).starts_with("error sending request: ")) << cut.dump();
  const auto [sent, whole] = trickled.wait_for_end();
  EXPECT_FALSE(whole) << sent << " bytes sent";
  EXPECT_EQ(call(devhost.port(), kOrdinaryCall), kOrdinaryReply);

  const Json save = call_json(
      devhost.port(), R"({"command":"save","args":{"token":"t","input":{"entity":"kits","id":"3","body":{"name":"A"},)"
                      R"("log":{"code":"modified"}}}})");
  EXPECT_EQ(save.value("ok", true), false) << save.dump();
  EXPECT_TRUE(save.value("error", std::string()).starts_with("error sending request: ")) << save.dump();
  {
    // A save with its kit log sends six requests; the deadline came before the last.
    std::lock_guard lock(mutex);
    EXPECT_LT(slow_requests, 6);
  }
  EXPECT_EQ(call(devhost.port(), kOrdinaryCall), kOrdinaryReply);
}

// A logger file whose only reading lies further back than the searched bytes, under lines of
// junk: the call answers as for a file without a reading, and reads one written at the end.
TEST(DevhostHostileLogger, AReadingFurtherBackThanTheSearchedBytesIsNotLookedFor) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("devhost-logger-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(dir);
  const std::string old_reading = "2026-12-15 10:00:00,23,5\u2103,40,1%RH\n";
  std::string junk;
  for (std::uint64_t i = 0; i < kThermometerSearchedBytes; ++i) junk += "x\n";
  std::ofstream(dir / "1.csv", std::ios::binary) << old_reading << junk;
  DevhostProcess devhost({});
  const std::string read = Json{{"command", "get_thermometer_data"}, {"args", {{"filePath", dir.string()}}}}.dump();

  EXPECT_EQ(call(devhost.port(), read), R"({"ok":false,"error":"No valid data found in the CSV file"})");
  std::ofstream(dir / "1.csv", std::ios::binary | std::ios::app) << "2026-12-15 10:01:00,23,7\u2103,40,2%RH\n";
  EXPECT_EQ(call(devhost.port(), read),
            R"({"ok":true,"value":{"datetime":"2026-12-15 10:01:00","temperature":23.7,"humidity":40.2}})");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kiosk
