// Writes among reads that never stop: 4 threads read under the service's
// shared lock back to back (as its 4 read connections do when requests queue
// for them), each read 50 us, while one writer takes the lock every
// millisecond for a second. Prints the writes done and the writer's longest
// wait, with the service's lock beside std::shared_mutex (which lets readers
// that arrive while a writer waits go first).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "writer_first_lock.hpp"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kReaders = 4;
constexpr auto kRead = std::chrono::microseconds(50);
constexpr auto kPeriod = std::chrono::seconds(1);

struct Writes {
  int done = 0;
  double longest_wait_ms = 0;
  long reads = 0;
};

template <class Lock>
Writes writes_among_readers() {
  Lock lock;
  std::atomic<long> reads{0};
  std::vector<std::thread> readers;
  const auto end = Clock::now() + kPeriod;
  for (int r = 0; r < kReaders; ++r)
    readers.emplace_back([&] {
      while (Clock::now() < end) {
        std::shared_lock held(lock);
        const auto until = Clock::now() + kRead;
        while (Clock::now() < until) {
        }
        ++reads;
      }
    });
  Writes out;
  while (Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto asked = Clock::now();
    lock.lock();
    const auto in = Clock::now();
    lock.unlock();
    if (in > end) break;  // held off past the period: the readers' end let it in
    ++out.done;
    out.longest_wait_ms = std::max(out.longest_wait_ms, std::chrono::duration<double, std::milli>(in - asked).count());
  }
  for (auto& t : readers) t.join();
  out.reads = reads;
  return out;
}

}  // namespace

int main() {
  const auto fair = writes_among_readers<content::WriterFirstLock>();
  const auto plain = writes_among_readers<std::shared_mutex>();
  std::printf("service's lock: %d writes in 1 s, longest wait %.2f ms, %ld reads\n", fair.done, fair.longest_wait_ms,
              fair.reads);
  std::printf("std::shared_mutex: %d writes in 1 s, longest wait %.2f ms, %ld reads\n", plain.done,
              plain.longest_wait_ms, plain.reads);
  std::printf("sheet|backend: writes in 1 s among %d readers that never stop|%d|writes|with std::shared_mutex|%d\n",
              kReaders, fair.done, plain.done);
  std::printf("sheet|backend: reads in 1 s by %d readers, a write every ms|%ld|reads|with std::shared_mutex|%ld\n",
              kReaders, fair.reads, plain.reads);
  return 0;
}
