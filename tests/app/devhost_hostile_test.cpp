// devhost (the page's real command layer) against a content service that sends what no real
// one would: replies nested tens of thousands deep, or no answer at all. Each call ends with an
// error text, devhost stays up, and the next ordinary call still reads.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/result.hpp"
#include "devhost_backend.hpp"
#include "devhost_process.hpp"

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

}  // namespace
}  // namespace kiosk
