// The service's shared lock: reads share it, a write has it alone, and a write
// that waits gets it before reads that keep arriving.
#include "writer_first_lock.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Handoffs between readers after the writer asked, past which it counts as held off for good.
constexpr long kHeldOff = 50000;

// Two readers hand the lock on to each other, each holding it until the next has arrived,
// so that the lock is never free of readers unless arrivals are held back for a writer.
// An arrival first tries to join the readers; when it may not, it waits like any reader.
// Answers whether the writer got in while readers still kept arriving.
template <class Lock>
bool writer_gets_in_between_readers() {
  Lock lock;
  std::mutex m;
  std::condition_variable changed;
  int turn = 0;
  long arrivals = 0;
  long handoffs_since_asked = 0;
  bool asked = false, written = false, stop = false, written_while_reading = false;

  auto reader = [&](int me) {
    std::unique_lock g(m);
    while (true) {
      changed.wait(g, [&] { return stop || turn == me; });
      if (stop) return;
      g.unlock();
      const bool joined = lock.try_lock_shared();
      g.lock();
      const long arrival = ++arrivals;
      changed.notify_all();
      if (!joined) {
        g.unlock();
        lock.lock_shared();
        g.lock();
      }
      if (asked && !written) ++handoffs_since_asked;
      if (written || handoffs_since_asked >= kHeldOff) stop = true;
      turn = 1 - me;
      changed.notify_all();
      changed.wait(g, [&] { return stop || arrivals > arrival; });
      g.unlock();
      lock.unlock_shared();
      g.lock();
    }
  };
  std::thread first(reader, 0), second(reader, 1);
  {
    std::unique_lock g(m);
    changed.wait(g, [&] { return arrivals >= 2; });  // the readers overlap
    asked = true;
  }
  lock.lock();
  {
    std::lock_guard g(m);
    written = true;
    written_while_reading = !stop;
    changed.notify_all();
  }
  lock.unlock();
  first.join();
  second.join();
  return written_while_reading;
}

TEST(WriterFirstLock, AWaitingWriterGetsInWhileReadersKeepArriving) {
  EXPECT_TRUE(writer_gets_in_between_readers<content::WriterFirstLock>());
}

TEST(WriterFirstLock, ReadersShareItAndAWriterHasItAlone) {
  content::WriterFirstLock lock;
  auto elsewhere = [&](auto attempt) {
    bool got = false;
    std::thread([&] { got = attempt(); }).join();
    return got;
  };
  auto share = [&] {
    const bool got = lock.try_lock_shared();
    if (got) lock.unlock_shared();
    return got;
  };
  auto own = [&] {
    const bool got = lock.try_lock();
    if (got) lock.unlock();
    return got;
  };
  lock.lock_shared();
  EXPECT_TRUE(elsewhere(share)) << "a second reader joins the first";
  EXPECT_FALSE(elsewhere(own)) << "a writer waits for the reader";
  lock.unlock_shared();
  lock.lock();
  EXPECT_FALSE(elsewhere(share)) << "a reader waits for the writer";
  EXPECT_FALSE(elsewhere(own)) << "a second writer waits for the first";
  lock.unlock();
  EXPECT_TRUE(elsewhere(own)) << "free again";
}

}  // namespace
