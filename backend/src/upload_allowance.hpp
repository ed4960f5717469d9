#pragma once
// What each user may add to the media folder in a day: the bytes of the files
// they uploaded in the last 24 hours (by the hour), so that one signed-in user
// cannot fill the disk with large uploads sent back to back. Kept in memory
// only, like the sign-in failures.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace content {

class UploadAllowance {
 public:
  explicit UploadAllowance(std::uint64_t bytes_per_day) : bytes_per_day_(bytes_per_day) {}
  UploadAllowance(const UploadAllowance&) = delete;

  // Bytes taken from a user's allowance, given back when it ends unless kept (the write was saved).
  class Charge {
   public:
    Charge(UploadAllowance* owner, std::int64_t user, std::int64_t hour, std::uint64_t bytes)
        : owner_(owner), user_(user), hour_(hour), bytes_(bytes) {}
    Charge(Charge&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), user_(other.user_), hour_(other.hour_), bytes_(other.bytes_) {}
    Charge(const Charge&) = delete;
    ~Charge() {
      if (owner_) owner_->give_back(user_, hour_, bytes_);
    }
    void keep() { owner_ = nullptr; }

   private:
    UploadAllowance* owner_;
    std::int64_t user_, hour_;
    std::uint64_t bytes_;
  };

  // Takes bytes for user at now_seconds; nothing when that would pass the day's allowance.
  std::optional<Charge> take(std::int64_t user, std::uint64_t bytes, std::int64_t now_seconds);
  void clear();  // the test hooks' reset

 private:
  void give_back(std::int64_t user, std::int64_t hour, std::uint64_t bytes);
  const std::uint64_t bytes_per_day_;
  std::mutex mutex_;
  std::map<std::int64_t, std::map<std::int64_t, std::uint64_t>> by_user_hour_;  // bytes by user, then by hour
};

}  // namespace content
