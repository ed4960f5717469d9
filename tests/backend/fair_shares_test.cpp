// One client address cannot take every worker or every read connection: a
// request from another address still finds one while that address's tasks wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fair_workers.hpp"
#include "read_connections.hpp"

namespace {

// A gate the tasks wait at until the test opens it.
class TaskGate {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// What ran, in order, and a way to wait until `count` have started.
class StartLog {
 public:
  void add(const std::string& what) {
    {
      std::lock_guard lock(mutex_);
      started_.push_back(what);
    }
    changed_.notify_all();
  }
  // False when they did not all start within a minute (a service that has no worker left for them).
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return started_.size() >= count; });
  }
  std::vector<std::string> started() {
    std::lock_guard lock(mutex_);
    return started_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> started_;
};

TEST(FairWorkers, OneAddressLeavesWorkersToAnother) {
  TaskGate held;
  StartLog log;
  std::optional<content::FairWorkers> workers(std::in_place, 4, 3);
  // More held tasks from one address than there are workers.
  for (int n = 0; n < 5; ++n)
    workers->spawn("10.0.0.1", [&, n] {
      log.add("a" + std::to_string(n));
      held.wait();
    });
  ASSERT_TRUE(log.wait_for(3));
  workers->spawn("10.0.0.2", [&] { log.add("b"); });
  ASSERT_TRUE(log.wait_for(4)) << "the other address's task did not run while the first held its share";
  auto started = log.started();
  std::sort(started.begin(), started.begin() + 3);  // the first address's three start in any order
  EXPECT_EQ(started, (std::vector<std::string>{"a0", "a1", "a2", "b"}));
  held.open();
  ASSERT_TRUE(log.wait_for(6));
  workers.reset();
}

TEST(FairWorkers, AFreeWorkerGoesToTheAddressWithFewestAtWork) {
  TaskGate first, second;
  StartLog log;
  content::FairWorkers workers(2, 2);
  workers.spawn("10.0.0.1", [&] {
    log.add("a0");
    first.wait();
  });
  workers.spawn("10.0.0.1", [&] {
    log.add("a1");
    second.wait();
  });
  ASSERT_TRUE(log.wait_for(2));
  // Queued while both workers are busy: the first address's before the second's.
  workers.spawn("10.0.0.1", [&] { log.add("a2"); });
  workers.spawn("10.0.0.2", [&] { log.add("b"); });
  first.open();
  ASSERT_TRUE(log.wait_for(3));
  EXPECT_EQ(log.started().at(2), "b") << "the address with one task at work went before the one with none";
  second.open();
  ASSERT_TRUE(log.wait_for(4));
}

class ReadShares : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("read-shares-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    auto db = content::Database::open((dir_ / "db.sqlite").string());
    ASSERT_TRUE(db) << db.error();
    ASSERT_TRUE(db->exec("PRAGMA journal_mode=WAL; CREATE TABLE t (x INTEGER)"));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path() const { return (dir_ / "db.sqlite").string(); }

 private:
  std::filesystem::path dir_;
};

TEST_F(ReadShares, AnAddressAtItsShareWaitsWhileAnotherReads) {
  content::ReadConnections pool(path(), 3, 2);
  std::vector<content::ReadConnections::Lease> held;
  {
    const content::ReadConnections::ForClient a("10.0.0.1");
    for (int n = 0; n < 2; ++n) {
      auto lease = pool.lease();
      ASSERT_TRUE(lease) << lease.error();
      held.push_back(std::move(*lease));
    }
  }
  std::atomic<bool> third_leased{false};
  std::thread third([&] {
    const content::ReadConnections::ForClient a("10.0.0.1");
    auto lease = pool.lease();
    third_leased = lease.has_value();
  });
  while (!third_leased && pool.waiting() == 0) std::this_thread::yield();
  EXPECT_FALSE(third_leased) << "one address took every read connection";
  {
    const content::ReadConnections::ForClient b("10.0.0.2");
    auto other = pool.lease();
    ASSERT_TRUE(other) << other.error();
    EXPECT_TRUE((*other).db().query("SELECT count(*) FROM t", {}));
  }
  held.pop_back();  // the waiting read of the first address gets this one
  third.join();
  EXPECT_TRUE(third_leased);
}

}  // namespace
