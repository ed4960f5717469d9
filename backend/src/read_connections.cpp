#include "read_connections.hpp"

namespace content {

kiosk::Result<ReadConnections::Lease> ReadConnections::lease() {
  {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return !free_.empty() || open_ < most_; });
    if (!free_.empty()) {
      auto db = std::move(free_.back());
      free_.pop_back();
      return Lease(this, std::move(db));
    }
    ++open_;
  }
  auto opened = Database::open(path_);
  kiosk::Result<void> read_only = opened ? opened->exec("PRAGMA query_only=1") : kiosk::fail(opened.error());
  if (!read_only) {
    std::lock_guard lock(mutex_);
    --open_;
    returned_.notify_one();
    return kiosk::fail(read_only.error());
  }
  return Lease(this, std::make_unique<Database>(std::move(*opened)));
}

void ReadConnections::give_back(std::unique_ptr<Database> db) {
  {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(db));
  }
  returned_.notify_one();
}

}  // namespace content
