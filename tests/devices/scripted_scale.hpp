#pragma once
// A scale on a serial line that the test scripts reply by reply: a
// pseudo-terminal on Linux, a relayed COM port under Wine.
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "host_line.hpp"
using ScaleLine = host_line::SerialLine;
#else
#include "pty_pair.hpp"
using ScaleLine = PtyPair;
#endif

class ScriptedScale {
 public:
  // Each request gets the next reply; nullopt stays silent. When the script
  // runs out, REPEAT (if any) answers every further request.
  explicit ScriptedScale(std::vector<std::optional<std::string>> replies,
                         std::optional<std::string> repeat = std::nullopt)
      : replies_(replies.begin(), replies.end()), repeat_(std::move(repeat)) {
    worker_ = std::thread([this] { run(); });
  }

  ~ScriptedScale() {
    stop_ = true;
    worker_.join();
  }

  const std::string& path() const { return line_.path; }

  // Every 4-byte request received so far, in order.
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void run() {
    std::string pending;
    while (!stop_) {
      pending += line_.receive(std::chrono::milliseconds(20));
      while (pending.size() >= 4) {
        std::string request = pending.substr(0, 4);
        pending.erase(0, 4);
        std::optional<std::string> reply;
        {
          std::lock_guard lock(mutex_);
          requests_.push_back(request);
          if (!replies_.empty()) {
            reply = replies_.front();
            replies_.pop_front();
          } else {
            reply = repeat_;
          }
        }
        if (reply) line_.send(*reply);
      }
    }
  }

  ScaleLine line_;
  std::deque<std::optional<std::string>> replies_;
  std::optional<std::string> repeat_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

inline const std::string weight_request_bytes("CC\0\0", 4);
inline const std::string tare_request_bytes("EB\0\0", 4);
