#pragma once
// Bytes of decoded pixels that may be held at once across every upload being
// reduced: a decode takes its share before it starts and waits its turn, in
// order of arrival, while the others hold what it needs.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace content {

class DecodeBudget {
 public:
  explicit DecodeBudget(std::size_t bytes) : left_(bytes), total_(bytes) {}
  DecodeBudget(const DecodeBudget&) = delete;

  class Share {
   public:
    Share(DecodeBudget* budget, std::size_t bytes) : budget_(budget), bytes_(bytes) {}
    Share(Share&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) { other.budget_ = nullptr; }
    Share& operator=(Share&&) = delete;
    ~Share() {
      if (budget_) budget_->give_back(bytes_);
    }

   private:
    DecodeBudget* budget_;
    std::size_t bytes_;
  };

  // Waits until `bytes` (at most the whole budget) are free and every earlier taker has its share.
  Share take(std::size_t bytes);

 private:
  void give_back(std::size_t bytes);
  std::mutex mutex_;
  std::condition_variable freed_;
  std::size_t left_;
  const std::size_t total_;
  std::uint64_t next_ticket_ = 0, serving_ = 0;
};

}  // namespace content
