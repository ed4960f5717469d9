#pragma once
// Bytes of decoded pixels that may be held at once across every upload being
// reduced: a request takes its share before its pictures are decoded and waits
// its turn while the others hold what it needs. One holder (a user) holds at
// most a part of the whole, so the rest stays free for the others, and has a
// few requests waiting at most: past them it is refused at once, so no user
// keeps every upload worker waiting. Turns go round the holders: the holder
// served longest ago (or never) goes next, so one user's many pictures do not
// keep another's waiting behind all of them.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <optional>

namespace content {

class DecodeBudget {
 public:
  DecodeBudget(std::size_t total, std::size_t per_holder, int most_per_holder)
      : left_(total), per_holder_(per_holder), most_per_holder_(most_per_holder) {}
  DecodeBudget(const DecodeBudget&) = delete;

  class Share {
   public:
    Share(DecodeBudget* budget, std::int64_t holder, std::size_t bytes)
        : budget_(budget), holder_(holder), bytes_(bytes) {}
    Share(Share&& other) noexcept : budget_(other.budget_), holder_(other.holder_), bytes_(other.bytes_) {
      other.budget_ = nullptr;
    }
    Share& operator=(Share&&) = delete;
    ~Share() {
      if (budget_) budget_->give_back(holder_, bytes_);
    }

   private:
    DecodeBudget* budget_;
    std::int64_t holder_;
    std::size_t bytes_;
  };

  // Waits for the holder's turn and for `bytes` (at most a holder's part) to be free; nothing,
  // at once, when the holder already has its most requests waiting or decoding.
  std::optional<Share> take(std::size_t bytes, std::int64_t holder);

 private:
  struct Holder {
    std::size_t held = 0;
    int under_way = 0;
    std::uint64_t served = 0;  // when its last share was given; 0: never
  };
  struct Waiter {
    std::uint64_t ticket;
    std::int64_t holder;
  };
  void give_back(std::int64_t holder, std::size_t bytes);
  const Waiter* next_in_turn() const;

  std::mutex mutex_;
  std::condition_variable freed_;
  std::size_t left_;
  const std::size_t per_holder_;
  const int most_per_holder_;
  std::map<std::int64_t, Holder> holders_;
  std::list<Waiter> waiting_;
  std::uint64_t next_ticket_ = 0, turns_ = 0;
};

}  // namespace content
