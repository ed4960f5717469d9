#include "login_throttle.hpp"

#include <algorithm>

namespace content {

using std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

LoginThrottle::LoginThrottle(ThrottlePolicy per_name, ThrottlePolicy per_address, Clock clock)
    : names_{per_name, {}}, addresses_{per_address, {}}, clock_(std::move(clock)) {}

milliseconds LoginThrottle::wait_in(Book& book, const std::string& key, TimePoint now) {
  auto found = book.records.find(key);
  if (found == book.records.end()) return milliseconds(0);
  const Record& r = found->second;
  if (now - r.last >= book.policy.forget_after) {
    book.records.erase(found);
    return milliseconds(0);
  }
  const int over = r.failures - book.policy.free_failures;
  if (over <= 0) return milliseconds(0);
  milliseconds wait = book.policy.longest_wait;
  if (over <= 30) wait = std::min(wait, book.policy.first_wait * (std::int64_t{1} << (over - 1)));
  const TimePoint until = r.last + wait;
  if (until <= now) return milliseconds(0);
  // Rounded up: a client that waits exactly this long is let through.
  return std::chrono::ceil<milliseconds>(until - now);
}

void LoginThrottle::count(Book& book, const std::string& key, TimePoint now) {
  auto found = book.records.find(key);
  if (found == book.records.end()) {
    if (book.records.size() >= book.policy.most_tracked) {
      auto stalest = std::min_element(book.records.begin(), book.records.end(),
                                      [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
      book.records.erase(stalest);
    }
    found = book.records.emplace(key, Record{}).first;
  } else if (now - found->second.last >= book.policy.forget_after) {
    found->second.failures = 0;
  }
  ++found->second.failures;
  found->second.last = now;
}

milliseconds LoginThrottle::wait_for(const std::string& name, const std::string& address) {
  std::lock_guard lock(mutex_);
  const TimePoint now = clock_();
  milliseconds wait = wait_in(addresses_, address, now);
  if (!name.empty()) wait = std::max(wait, wait_in(names_, name, now));
  return wait;
}

void LoginThrottle::failed(const std::string& name, const std::string& address) {
  std::lock_guard lock(mutex_);
  const TimePoint now = clock_();
  count(addresses_, address, now);
  if (!name.empty()) count(names_, name, now);
}

void LoginThrottle::succeeded(const std::string& name, const std::string& address) {
  std::lock_guard lock(mutex_);
  addresses_.records.erase(address);
  if (!name.empty()) names_.records.erase(name);
}

void LoginThrottle::clear() {
  std::lock_guard lock(mutex_);
  names_.records.clear();
  addresses_.records.clear();
}

}  // namespace content
