#pragma once
// Connections of their own for reads: in WAL mode a read sees the last
// committed state without waiting for another read, so a slow read holds up
// only itself. At most `most` are open; a further read waits for one. Reads
// for one client address hold at most `per_address` of them, so that one
// address's heavy reads always leave a connection to the others.
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "sqlite_db.hpp"

namespace content {

class ReadConnections {
 public:
  ReadConnections(std::string path, std::size_t most, std::size_t per_address)
      : path_(std::move(path)), most_(most), per_address_(per_address) {}
  ReadConnections(const ReadConnections&) = delete;

  // While it lives, the reads of this thread are for this client address (a request's handler
  // sets it, so the routes need not pass it to every read).
  class ForClient {
   public:
    explicit ForClient(std::string address);
    ~ForClient();
    ForClient(const ForClient&) = delete;
    ForClient& operator=(const ForClient&) = delete;

   private:
    std::string previous_;
  };

  class Lease {
   public:
    Lease(ReadConnections* pool, std::unique_ptr<Database> db, std::string address)
        : pool_(pool), db_(std::move(db)), address_(std::move(address)) {}
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease() {
      if (db_) pool_->give_back(std::move(db_), address_);
    }
    Database& db() { return *db_; }

   private:
    ReadConnections* pool_;
    std::unique_ptr<Database> db_;
    std::string address_;
  };

  kiosk::Result<Lease> lease();
  // Reads waiting for a connection now.
  std::size_t waiting() const;

 private:
  void give_back(std::unique_ptr<Database> db, const std::string& address);
  void unhold(const std::string& address);  // caller holds the lock
  const std::string path_;
  const std::size_t most_, per_address_;
  mutable std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Database>> free_;
  std::map<std::string, std::size_t> held_;  // leases out, by client address
  std::size_t open_ = 0, waiting_ = 0;
};

}  // namespace content
