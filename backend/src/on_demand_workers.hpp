#pragma once
// Worker threads started as work comes, up to a most, each ending when nothing
// is left queued: for work that comes seldom and may wait long (an upload
// waiting for its share of the decode budget), so that a quiet service keeps no
// thread for it.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace content {

class OnDemandWorkers {
 public:
  explicit OnDemandWorkers(unsigned most) : most_(most) {}
  // Tasks still queued are dropped; running ones finish first.
  ~OnDemandWorkers();
  OnDemandWorkers(const OnDemandWorkers&) = delete;
  OnDemandWorkers& operator=(const OnDemandWorkers&) = delete;

  void spawn(std::function<void()> task);

 private:
  void work(std::function<void()> task);

  std::mutex mutex_;
  std::condition_variable ended_;
  std::deque<std::function<void()>> queue_;
  const unsigned most_;
  unsigned running_ = 0;
  bool stopping_ = false;
};

}  // namespace content
