#pragma once
// Memory for answers that wait for their clients. An answer is made whole
// before it is sent, and a client that takes it slowly keeps it in memory for
// as long as it reads; those answers share one budget, and each client address
// a part of it, so that slow readers of large answers cannot take the
// service's memory. An answer past it is refused (503) at once instead.
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "http_message.hpp"

namespace content {

struct AnswerLimits {
  std::size_t total;         // bytes of every answer held
  std::size_t per_address;   // bytes of the answers held for one client address
  std::size_t always_taken;  // an answer this small is never refused (the page's own answers are smaller)
};

class AnswerBudget {
 public:
  using Clock = std::chrono::steady_clock;
  explicit AnswerBudget(AnswerLimits limits) : limits_(limits) {}
  AnswerBudget(const AnswerBudget&) = delete;

  // Holds `bytes` for `address` until release; false (nothing held) when that would pass
  // the address's part or the whole, for an answer larger than always_taken.
  bool take(const std::string& address, std::size_t bytes);
  void release(const std::string& address, std::size_t bytes);
  std::size_t held() const;
  // True once enough answer memory has been let go since the last true that the
  // allocator's free pages are worth handing back to the system, and no large answer
  // has been taken, refused or let go for a second (a burst is over).
  bool trim_due(Clock::time_point now);

 private:
  const AnswerLimits limits_;
  mutable std::mutex mutex_;
  std::map<std::string, std::size_t> per_address_;
  std::size_t held_ = 0;
  std::size_t let_go_ = 0;  // since the last trim
  Clock::time_point last_large_{};
};

// The refusal of an answer past the budget.
HttpResponse answers_busy();

}  // namespace content
