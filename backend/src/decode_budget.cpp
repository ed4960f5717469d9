#include "decode_budget.hpp"

#include <algorithm>

namespace content {

DecodeBudget::Share DecodeBudget::take(std::size_t bytes) {
  bytes = std::min(bytes, total_);
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  freed_.wait(lock, [&] { return serving_ == ticket && left_ >= bytes; });
  left_ -= bytes;
  ++serving_;
  freed_.notify_all();  // the next in line may fit too
  return Share(this, bytes);
}

void DecodeBudget::give_back(std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    left_ += bytes;
  }
  freed_.notify_all();
}

}  // namespace content
