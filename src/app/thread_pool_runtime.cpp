#include "app/thread_pool_runtime.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace kiosk {

unsigned ThreadPoolRuntime::default_workers() {
  // Scale commands hold a worker for a whole exchange; keep a few spare.
  return std::max(4u, std::thread::hardware_concurrency());
}

ThreadPoolRuntime::ThreadPoolRuntime(unsigned workers) {
  workers_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) {
    workers_.emplace_back([this] { work(); });
  }
}

ThreadPoolRuntime::~ThreadPoolRuntime() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  workers_.clear();  // joins them while the members they use still exist
}

void ThreadPoolRuntime::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void ThreadPoolRuntime::work() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      // A task must not take its worker down with it.
      (void)std::fprintf(stderr, "task failed: %s\n", e.what());
    } catch (...) {
      (void)std::fprintf(stderr, "task failed\n");
    }
  }
}

}  // namespace kiosk
