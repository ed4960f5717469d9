/*
 * Counts each user's uploaded bytes in hourly buckets and refuses an upload that would take their
 * sum past the limit. A granted take returns a Charge, which calls give_back for the same user and
 * hour when it ends without being kept.
 */
#include "upload_allowance.hpp"

#include <algorithm>

namespace content {
namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kHoursKept = 24;

}  // namespace

std::optional<UploadAllowance::Charge> UploadAllowance::take(std::int64_t user, std::uint64_t bytes,
                                                             std::int64_t now_seconds) {
  const std::int64_t hour = now_seconds / kHour;
  if (bytes == 0) return Charge(nullptr, user, hour, 0);
  std::lock_guard lock(mutex_);
  auto& hours = by_user_hour_[user];
  // At hour 100 the buckets up to 76 go, and 77 to 100 still count.
  std::erase_if(hours, [hour](const auto& entry) { return entry.first <= hour - kHoursKept; });
  std::uint64_t used = 0;
  for (const auto& [_, taken] : hours) used += taken;
  if (used + bytes > bytes_per_day_) {
    // The lookup above may have created this user's entry.
    if (hours.empty()) by_user_hour_.erase(user);
    return std::nullopt;
  }
  hours[hour] += bytes;
  return Charge(this, user, hour, bytes);
}

void UploadAllowance::clear() {
  std::lock_guard lock(mutex_);
  by_user_hour_.clear();
}

void UploadAllowance::give_back(std::int64_t user, std::int64_t hour, std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  auto found = by_user_hour_.find(user);
  if (found == by_user_hour_.end()) return;
  auto at = found->second.find(hour);
  if (at == found->second.end()) return;
  // The min keeps the unsigned count from wrapping below zero.
  at->second -= std::min(at->second, bytes);
  if (at->second == 0) found->second.erase(at);
  if (found->second.empty()) by_user_hour_.erase(found);
}

}  // namespace content
