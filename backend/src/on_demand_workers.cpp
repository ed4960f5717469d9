/*
 * Runs tasks on detached threads, with running_, stopping_ and the queue guarded by one mutex. A
 * worker that ends a task takes the next queued one and leaves when there is none; the destructor
 * waits for running_ to reach zero.
 */
#include "on_demand_workers.hpp"

#include <system_error>
#include <thread>

namespace content {

OnDemandWorkers::~OnDemandWorkers() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  queue_.clear();
  ended_.wait(lock, [this] { return running_ == 0; });
}

void OnDemandWorkers::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    if (running_ >= most_) {
      queue_.push_back(std::move(task));
      return;
    }
    ++running_;
  }
  try {
    // Copied, so the catch still has the task.
    std::thread([this, first = task]() mutable { work(std::move(first)); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: done here rather than left waiting for ever.
    work(std::move(task));
  }
}

void OnDemandWorkers::work(std::function<void()> task) {
  for (;;) {
    task();
    std::lock_guard lock(mutex_);
    if (stopping_ || queue_.empty()) {
      --running_;
      ended_.notify_all();
      return;
    }
    task = std::move(queue_.front());
    queue_.pop_front();
  }
}

}  // namespace content
