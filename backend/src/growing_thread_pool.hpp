#pragma once
// The server's workers, started as connections need them and ended after a
// while without work: a service that may hold hundreds of connections at a
// peak keeps only the threads (and their allocator pools) its traffic uses.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace content {

class GrowingThreadPool final : public httplib::TaskQueue {
 public:
  GrowingThreadPool(std::size_t most, std::chrono::milliseconds idle_end) : most_(most), idle_end_(idle_end) {}
  GrowingThreadPool(const GrowingThreadPool&) = delete;
  ~GrowingThreadPool() override { shutdown(); }

  void enqueue(std::function<void()> job) override;
  // Runs what is queued, then waits for every worker to end.
  void shutdown() override;

 private:
  void work();
  const std::size_t most_;
  const std::chrono::milliseconds idle_end_;
  std::mutex mutex_;
  std::condition_variable has_work_, ended_;
  std::deque<std::function<void()>> jobs_;
  std::size_t threads_ = 0, idle_ = 0;
  bool stopping_ = false;
};

}  // namespace content
