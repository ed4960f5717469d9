#pragma once
// A fixed number of threads that run the service's handlers, which block on
// SQLite, password checks and image decoding. The HTTP server's own thread
// never runs one: a slow handler holds a worker, never the other connections.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace content {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  WorkerPool(const WorkerPool&) = delete;
  // Runs what is queued, then ends every worker.
  ~WorkerPool();
  void submit(std::function<void()> job);

 private:
  void work();
  std::mutex mutex_;
  std::condition_variable has_work_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace content
