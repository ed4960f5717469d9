#pragma once
// The routes' workers, shared out by client address: at most `per_address` of
// them work for one address at once, and a free worker takes the oldest
// request of an address that has the fewest at work. Many slow requests from
// one address (heavy reads, say) wait their turn without a worker and leave
// the rest to every other address; one address alone (a hospital's NAT) still
// has most of them.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace content {

class FairWorkers {
 public:
  FairWorkers(unsigned workers, unsigned per_address);
  ~FairWorkers();  // running tasks finish; waiting ones are dropped
  FairWorkers(const FairWorkers&) = delete;
  FairWorkers& operator=(const FairWorkers&) = delete;

  void spawn(const std::string& address, std::function<void()> task);

 private:
  struct Lane {
    std::deque<std::function<void()>> waiting;
    unsigned running = 0;
  };
  void work();
  // The lane whose oldest task goes next, or end(); caller holds the lock.
  std::map<std::string, Lane>::iterator next_lane();

  const unsigned per_address_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::map<std::string, Lane> lanes_;
  bool stopping_ = false;
  std::vector<std::jthread> threads_;
};

}  // namespace content
