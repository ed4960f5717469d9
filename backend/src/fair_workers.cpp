#include "fair_workers.hpp"

#include <cstdio>
#include <exception>

namespace content {

FairWorkers::FairWorkers(unsigned workers, unsigned per_address) : per_address_(per_address) {
  threads_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

FairWorkers::~FairWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  threads_.clear();  // joins them while the members they use still exist
}

void FairWorkers::spawn(const std::string& address, std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    lanes_[address].waiting.push_back(std::move(task));
  }
  ready_.notify_one();
}

std::map<std::string, FairWorkers::Lane>::iterator FairWorkers::next_lane() {
  auto chosen = lanes_.end();
  for (auto it = lanes_.begin(); it != lanes_.end(); ++it) {
    const Lane& lane = it->second;
    if (lane.waiting.empty() || lane.running >= per_address_) continue;
    if (chosen == lanes_.end() || lane.running < chosen->second.running) chosen = it;
  }
  return chosen;
}

void FairWorkers::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    auto lane = lanes_.end();
    ready_.wait(lock, [&] { return stopping_ || (lane = next_lane()) != lanes_.end(); });
    if (stopping_) return;
    std::function<void()> task = std::move(lane->second.waiting.front());
    lane->second.waiting.pop_front();
    ++lane->second.running;
    const std::string address = lane->first;
    lock.unlock();
    try {
      task();
    } catch (const std::exception& e) {
      // A task must not take its worker down with it.
      (void)std::fprintf(stderr, "task failed: %s\n", e.what());
    } catch (...) {
      (void)std::fprintf(stderr, "task failed\n");
    }
    lock.lock();
    auto done = lanes_.find(address);
    // A task of this address that waited only for its share is taken by this worker's next look.
    if (--done->second.running == 0 && done->second.waiting.empty()) lanes_.erase(done);
  }
}

}  // namespace content
