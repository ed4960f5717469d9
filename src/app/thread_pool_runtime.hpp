#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "app/task_runtime.hpp"

namespace kiosk {

// A fixed set of worker threads taking spawned tasks in order. Tasks still
// queued when the runtime is destroyed are dropped; running ones finish.
class ThreadPoolRuntime final : public TaskRuntime {
 public:
  explicit ThreadPoolRuntime(unsigned workers = default_workers());
  ~ThreadPoolRuntime() override;
  ThreadPoolRuntime(const ThreadPoolRuntime&) = delete;
  ThreadPoolRuntime& operator=(const ThreadPoolRuntime&) = delete;

  void spawn(std::function<void()> task) override;

  static unsigned default_workers();

 private:
  void work();

  std::mutex mutex_;
  // A plain condition variable: the stop-token kind signals under a lock of
  // its own, so a worker it wakes often sleeps again at once on that lock.
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::jthread> workers_;
};

}  // namespace kiosk
