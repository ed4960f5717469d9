#include "growing_thread_pool.hpp"

#include <thread>

namespace content {

void GrowingThreadPool::enqueue(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  jobs_.push_back(std::move(job));
  // Past the most workers a job waits for one to be free, as in a fixed pool.
  if (idle_ < jobs_.size() && threads_ < most_) {
    ++threads_;
    std::thread([this] { work(); }).detach();
  } else {
    has_work_.notify_one();
  }
}

void GrowingThreadPool::shutdown() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  has_work_.notify_all();
  ended_.wait(lock, [this] { return threads_ == 0; });
}

void GrowingThreadPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (jobs_.empty()) {
      if (stopping_) break;
      ++idle_;
      const bool woken = has_work_.wait_for(lock, idle_end_, [this] { return stopping_ || !jobs_.empty(); });
      --idle_;
      if (!woken) break;  // no work for a while: this worker ends
      continue;
    }
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
  --threads_;
  ended_.notify_all();
}

}  // namespace content
