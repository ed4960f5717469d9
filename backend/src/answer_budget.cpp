#include "answer_budget.hpp"

#include <algorithm>

namespace content {
namespace {

// Trimming walks the allocator's free lists: worth it once a few large answers have gone.
constexpr std::size_t kTrimAfterBytes = std::size_t{8} * 1024 * 1024;
constexpr std::chrono::seconds kQuietBeforeTrim{1};

}  // namespace

bool AnswerBudget::take(const std::string& address, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  auto mine = per_address_.find(address);
  const std::size_t theirs = mine == per_address_.end() ? 0 : mine->second;
  if (bytes > limits_.always_taken) last_large_ = Clock::now();
  if (bytes > limits_.always_taken && (held_ + bytes > limits_.total || theirs + bytes > limits_.per_address)) {
    // The refused answer was made and is dropped now.
    let_go_ += bytes;
    return false;
  }
  held_ += bytes;
  per_address_[address] = theirs + bytes;
  return true;
}

void AnswerBudget::release(const std::string& address, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  auto mine = per_address_.find(address);
  if (mine == per_address_.end()) return;
  const std::size_t given = std::min(bytes, mine->second);
  if (given > limits_.always_taken) last_large_ = Clock::now();
  held_ -= given;
  let_go_ += given;
  mine->second -= given;
  if (mine->second == 0) per_address_.erase(mine);
}

std::size_t AnswerBudget::held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

bool AnswerBudget::trim_due(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (let_go_ < kTrimAfterBytes || now - last_large_ < kQuietBeforeTrim) return false;
  let_go_ = 0;
  return true;
}

HttpResponse answers_busy() {
  HttpResponse res;
  res.status = 503;
  // A slow reader keeps its answer for minutes: asking again at once would only be refused again.
  res.set_header("Retry-After", "5");
  res.set_content(
      R"({"data":null,"error":{"status":503,"name":"ServiceUnavailableError","message":"Too many answers are waiting for their clients"}})",
      "application/json; charset=utf-8");
  return res;
}

}  // namespace content
