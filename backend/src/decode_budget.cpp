/*
 * Shares out a fixed number of bytes among holders: take() queues the caller and blocks until its
 * turn and its bytes have come, and the returned Share gives them back when destroyed.
 */
#include "decode_budget.hpp"

#include <algorithm>
#include <tuple>

namespace content {

const DecodeBudget::Waiter* DecodeBudget::next_in_turn() const {
  const Waiter* next = nullptr;
  auto order = [this](const Waiter& w) { return std::tuple(holders_.at(w.holder).served, w.ticket); };
  for (const Waiter& w : waiting_)
    if (!next || order(w) < order(*next)) next = &w;
  return next;
}

std::optional<DecodeBudget::Share> DecodeBudget::take(std::size_t bytes, std::int64_t holder) {
  // Unclamped, a larger request could never meet the wait's condition.
  bytes = std::min(bytes, per_holder_);
  std::unique_lock lock(mutex_);
  // The reference outlives the wait: the map entry stays while `under_way` is above 0.
  Holder& own = holders_[holder];
  if (own.under_way >= most_per_holder_) return std::nullopt;
  ++own.under_way;
  const std::uint64_t ticket = next_ticket_++;
  auto me = waiting_.insert(waiting_.end(), Waiter{ticket, holder});
  freed_.wait(lock, [&] { return next_in_turn() == &*me && left_ >= bytes && own.held + bytes <= per_holder_; });
  waiting_.erase(me);
  left_ -= bytes;
  own.held += bytes;
  own.served = ++turns_;
  freed_.notify_all();  // the next in turn may fit too
  return Share(this, holder, bytes);
}

void DecodeBudget::give_back(std::int64_t holder, std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    left_ += bytes;
    Holder& own = holders_[holder];
    own.held -= bytes;
    // A holder with nothing under way is forgotten: it comes back as one never served.
    if (--own.under_way == 0) holders_.erase(holder);
  }
  // Wakes all, since only the one whose turn it is can go on.
  freed_.notify_all();
}

}  // namespace content
