#pragma once
// Connections of their own for reads: in WAL mode a read sees the last
// committed state without waiting for another read, so a slow read holds up
// only itself. At most `most` are open; a further read waits for one.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "sqlite_db.hpp"

namespace content {

class ReadConnections {
 public:
  ReadConnections(std::string path, std::size_t most) : path_(std::move(path)), most_(most) {}
  ReadConnections(const ReadConnections&) = delete;

  class Lease {
   public:
    Lease(ReadConnections* pool, std::unique_ptr<Database> db) : pool_(pool), db_(std::move(db)) {}
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease() {
      if (db_) pool_->give_back(std::move(db_));
    }
    Database& db() { return *db_; }

   private:
    ReadConnections* pool_;
    std::unique_ptr<Database> db_;
  };

  kiosk::Result<Lease> lease();

 private:
  void give_back(std::unique_ptr<Database> db);
  const std::string path_;
  const std::size_t most_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Database>> free_;
  std::size_t open_ = 0;
};

}  // namespace content
