#include "login_throttle.hpp"

#include <algorithm>

namespace content {

using std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

LoginThrottle::LoginThrottle(ThrottlePolicy per_name, ThrottlePolicy per_address, Clock clock)
    : names_{per_name, {}}, addresses_{per_address, {}}, name_at_address_{per_name, {}}, clock_(std::move(clock)) {}

namespace {

std::string pair_key(const std::string& name, const std::string& address) {
  return name + '\n' + address;
}

}  // namespace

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

void LoginThrottle::touch(Book& book, const std::string& key, TimePoint now) {
  if (auto found = book.records.find(key); found != book.records.end()) found->second.last = now;
}

milliseconds LoginThrottle::wait_for(const std::string& name, const std::string& address) {
  std::lock_guard lock(mutex_);
  const TimePoint now = clock_();
  milliseconds wait = wait_in(addresses_, address, now);
  if (!name.empty()) wait = std::max(wait, wait_in(names_, name, now));
  return wait;
}

milliseconds LoginThrottle::admit(const std::string& name, const std::string& address) {
  std::lock_guard lock(mutex_);
  const TimePoint now = clock_();
  milliseconds wait = wait_in(addresses_, address, now);
  if (!name.empty()) wait = std::max(wait, wait_in(names_, name, now));
  if (wait.count() > 0) return wait;
  // Counted before the check: a try sent beside this one sees it.
  count(addresses_, address, now);
  if (!name.empty()) {
    count(names_, name, now);
    count(name_at_address_, pair_key(name, address), now);
  }
  return milliseconds(0);
}

void LoginThrottle::failed_check(const std::string& name, const std::string& address) {
  std::lock_guard lock(mutex_);
  const TimePoint now = clock_();
  touch(addresses_, address, now);
  if (!name.empty()) {
    touch(names_, name, now);
    touch(name_at_address_, pair_key(name, address), now);
  }
}

void LoginThrottle::succeeded(const std::string& name, const std::string& address) {
  std::lock_guard lock(mutex_);
  // A face has no name: only its own try is taken back.
  int own = 1;
  if (!name.empty()) {
    names_.records.erase(name);
    auto pair = name_at_address_.records.find(pair_key(name, address));
    own = pair == name_at_address_.records.end() ? 0 : pair->second.failures;
    if (pair != name_at_address_.records.end()) name_at_address_.records.erase(pair);
  }
  if (auto found = addresses_.records.find(address); found != addresses_.records.end()) {
    found->second.failures -= std::min(own, found->second.failures);
    if (found->second.failures == 0) addresses_.records.erase(found);
  }
}

void LoginThrottle::clear() {
  std::lock_guard lock(mutex_);
  names_.records.clear();
  addresses_.records.clear();
  name_at_address_.records.clear();
}

}  // namespace content
