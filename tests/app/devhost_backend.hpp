#pragma once
// A stand-in for the backend content service on a free loopback port: one handler answers
// every GET, POST, PUT and DELETE.
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "loopback_listener.hpp"

namespace kiosk::testing {

class FakeBackend {
 public:
  explicit FakeBackend(httplib::Server::Handler handler) {
    server_.new_task_queue = [] { return new httplib::ThreadPool(80); };
    // A reply of many megabytes goes out while the client may be starved for seconds on a
    // loaded machine (under Wine most of all): the library's 5 s write time-out then cut the
    // reply short, and the client saw a truncated transfer instead of what the test meant.
    server_.set_write_timeout(std::chrono::seconds(120));
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    server_.Put(".*", handler);
    server_.Delete(".*", handler);
    port_ = devhost::bind_loopback(server_, 0).value_or(0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~FakeBackend() {
    server_.stop();
    thread_.join();
  }
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace kiosk::testing
