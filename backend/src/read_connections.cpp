#include "read_connections.hpp"

namespace content {
namespace {

thread_local std::string client_address;

// Idle connections that keep their page cache: the rest read their pages again from the file.
constexpr std::size_t kCachedWhenIdle = 1;

}  // namespace

ReadConnections::ForClient::ForClient(std::string address) : previous_(std::move(client_address)) {
  client_address = std::move(address);
}

ReadConnections::ForClient::~ForClient() {
  client_address = std::move(previous_);
}

kiosk::Result<ReadConnections::Lease> ReadConnections::lease() {
  const std::string address = client_address;
  {
    std::unique_lock lock(mutex_);
    ++waiting_;
    returned_.wait(lock, [&] {
      const auto mine = held_.find(address);
      return (!free_.empty() || open_ < most_) && (mine == held_.end() || mine->second < per_address_);
    });
    --waiting_;
    ++held_[address];
    if (!free_.empty()) {
      auto db = std::move(free_.back());
      free_.pop_back();
      return Lease(this, std::move(db), address);
    }
    ++open_;
  }
  auto opened = Database::open(path_);
  kiosk::Result<void> read_only = opened ? opened->exec("PRAGMA query_only=1") : kiosk::fail(opened.error());
  if (!read_only) {
    {
      std::lock_guard lock(mutex_);
      --open_;
      unhold(address);
    }
    returned_.notify_all();
    return kiosk::fail(read_only.error());
  }
  return Lease(this, std::make_unique<Database>(std::move(*opened)), address);
}

std::size_t ReadConnections::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void ReadConnections::unhold(const std::string& address) {
  auto mine = held_.find(address);
  if (mine != held_.end() && --mine->second == 0) held_.erase(mine);
}

void ReadConnections::give_back(std::unique_ptr<Database> db, const std::string& address) {
  {
    std::lock_guard lock(mutex_);
    // The connections a burst opened beyond the usual few keep no page cache while they idle:
    // memory goes back once the burst is over.
    if (free_.size() >= kCachedWhenIdle) db->release_memory();
    free_.push_back(std::move(db));
    unhold(address);
  }
  // The read this connection can go to may be any of those waiting: one past its address's share cannot take it.
  returned_.notify_all();
}

}  // namespace content
