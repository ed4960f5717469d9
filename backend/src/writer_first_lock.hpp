#pragma once
// A shared lock that lets a waiting writer in before readers that arrive after
// it, so reads that keep overlapping cannot hold a write off for as long as
// they last (std::shared_mutex on glibc lets them). A reader must not take it
// twice in one thread: a writer waiting between the two would hold both off.
#include <pthread.h>

namespace content {

class WriterFirstLock {
 public:
  WriterFirstLock() = default;
  WriterFirstLock(const WriterFirstLock&) = delete;
  WriterFirstLock& operator=(const WriterFirstLock&) = delete;
  ~WriterFirstLock() { pthread_rwlock_destroy(&lock_); }

  // The calls fail only when misused (taken twice by one thread, released unheld).
  void lock() { (void)pthread_rwlock_wrlock(&lock_); }
  bool try_lock() { return pthread_rwlock_trywrlock(&lock_) == 0; }
  void unlock() { (void)pthread_rwlock_unlock(&lock_); }
  void lock_shared() { (void)pthread_rwlock_rdlock(&lock_); }
  bool try_lock_shared() { return pthread_rwlock_tryrdlock(&lock_) == 0; }
  void unlock_shared() { (void)pthread_rwlock_unlock(&lock_); }

 private:
  // glibc's writer-preferring kind; set by its initialiser, which cannot fail as an init call can.
  pthread_rwlock_t lock_ = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;
};

}  // namespace content
