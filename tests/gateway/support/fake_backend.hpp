#pragma once
// A recording stand-in for the content service on 127.0.0.1 (free port):
// answers each method and path from a script and keeps every request.
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace kiosk::testing {

struct ReceivedPart {
  std::string name;
  std::string file_name;
  std::string content_type;
  std::string content;
};

struct ReceivedRequest {
  std::string method;
  std::string target;  // as on the request line
  std::string path;
  std::string query;  // raw, after "?"
  httplib::Headers headers;
  std::string body;  // non-multipart bodies
  bool multipart = false;
  std::vector<ReceivedPart> parts;

  std::string header(const std::string& name) const;
};

struct ScriptedReply {
  int status = 200;
  std::string body = "{}";
  std::chrono::milliseconds delay{0};
  std::shared_future<void> gate;  // when set, the reply waits until it is ready
};

class FakeBackend {
 public:
  FakeBackend();
  ~FakeBackend();
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  std::string base_url() const;

  // Replies for "METHOD /path" in turn; the last one repeats. Unscripted
  // routes answer 404 with a JSON error.
  void on(const std::string& method, const std::string& path, std::vector<ScriptedReply> replies);
  void on(const std::string& method, const std::string& path, int status, std::string body);

  std::vector<ReceivedRequest> requests() const;

 private:
  void handle(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader* reader);

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, std::deque<ScriptedReply>> script_;
  std::vector<ReceivedRequest> received_;
};

}  // namespace kiosk::testing
