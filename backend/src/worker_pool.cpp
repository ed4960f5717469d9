/*
 * Workers share one queue under a mutex and start its jobs in the order submitted.
 */
#include "worker_pool.hpp"

namespace content {

WorkerPool::WorkerPool(std::size_t threads) {
  for (std::size_t n = 0; n < threads; ++n) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  has_work_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::submit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  has_work_.notify_one();
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    has_work_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    // Waking to an empty queue means stopping_ is set, so queued jobs run before the workers end.
    if (jobs_.empty()) return;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    // Unlocked so others can submit and take jobs meanwhile.
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace content
