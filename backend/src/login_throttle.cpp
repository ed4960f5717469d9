/*
 * Keeps counts of failed sign-ins in five books guarded by one mutex, and turns them into waits
 * and delays. admit asks refusal whether a try must wait, then counts it as failed before its
 * check runs. The caller then reports the outcome: failed_check restarts the waits, and succeeded
 * takes the counts back and marks the pair as known. The books differ in their key and policy but
 * share the same helpers, which expect the mutex to be held.
 */
#include "login_throttle.hpp"

#include <algorithm>

namespace content {

using std::chrono::milliseconds;

LoginThrottle::LoginThrottle(SignInPolicy policy, Clock clock)
    : policy_(policy),
      pairs_{policy.name_at_address, {}},
      names_{policy.name, {}},
      addresses_{policy.address, {}},
      faces_{policy.faces_at_address, {}},
      known_{ThrottlePolicy{.forget_after = policy.known_for}, {}},
      clock_(std::move(clock)) {}

namespace {

// The newline keeps name "ab" at "c" apart from name "a" at "bc".
std::string pair_key(const std::string& name, const std::string& address) {
  return name + '\n' + address;
}

}  // namespace

// Expiry happens on lookup: a record left alone for forget_after is erased here, so the next
// failure starts from one. The pointer stays valid until that record is erased, since map nodes do
// not move.
LoginThrottle::Record* LoginThrottle::live(Book& book, const std::string& key, TimePoint now) {
  auto found = book.records.find(key);
  if (found == book.records.end()) return nullptr;
  if (now - found->second.last >= book.policy.forget_after) {
    book.records.erase(found);
    return nullptr;
  }
  return &found->second;
}

milliseconds LoginThrottle::wait_in(Book& book, const std::string& key, TimePoint now) {
  const Record* r = live(book, key, now);
  if (!r) return milliseconds(0);
  // With the default policy, failures 1 to 3 cost nothing, the 4th gives 1 s, the 5th 2 s, the 8th
  // 16 s, and the 9th would give 32 s but is capped at 30 s.
  const int over = r->failures - book.policy.free_failures;
  if (over <= 0) return milliseconds(0);
  milliseconds wait = book.policy.longest_wait;
  // The bound on the shift keeps the doubling from overflowing; past it the longest wait applies
  // anyway.
  if (over <= 30) wait = std::min(wait, book.policy.first_wait * (std::int64_t{1} << (over - 1)));
  const TimePoint until = r->last + wait;
  if (until <= now) return milliseconds(0);
  // Rounded up: a client that waits exactly this long is let through.
  return std::chrono::ceil<milliseconds>(until - now);
}

LoginThrottle::Record& LoginThrottle::count(Book& book, const std::string& key, TimePoint now) {
  Record* r = live(book, key, now);
  if (!r) {
    // Only a new key can push out another record, and finding the stalest reads the whole book.
    if (book.records.size() >= book.policy.most_tracked) {
      auto stalest = std::min_element(book.records.begin(), book.records.end(),
                                      [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
      book.records.erase(stalest);
    }
    r = &book.records.emplace(key, Record{}).first->second;
  }
  ++r->failures;
  r->last = now;
  return *r;
}

// Moves the start of the wait without adding a failure; a record that is gone is not created
// again.
void LoginThrottle::touch(Book& book, const std::string& key, TimePoint now) {
  if (auto found = book.records.find(key); found != book.records.end()) found->second.last = now;
}

// Never goes below zero. A record that reaches zero is erased, and its next_turn goes with it.
void LoginThrottle::take_back(Book& book, const std::string& key, int failures) {
  auto found = book.records.find(key);
  if (found == book.records.end()) return;
  found->second.failures -= std::min(failures, found->second.failures);
  if (found->second.failures == 0) book.records.erase(found);
}

// The narrower books are asked first and can refuse outright. The address book refuses only a
// name, or faces, already failing there; for others it sets paced and leaves the timing to admit.
milliseconds LoginThrottle::refusal(const std::string& name, const std::string& address, TimePoint now, bool& paced) {
  paced = false;
  bool failing = false;
  if (name.empty()) {
    if (auto wait = wait_in(faces_, address, now); wait.count() > 0) return wait;
    const Record* faces = live(faces_, address, now);
    failing = faces && faces->failures > 0;
  } else {
    const std::string key = pair_key(name, address);
    if (auto wait = wait_in(pairs_, key, now); wait.count() > 0) return wait;
    // Where the name signed in lately, the guesses from elsewhere do not hold it back.
    if (!live(known_, key, now))
      if (auto wait = wait_in(names_, name, now); wait.count() > 0) return wait;
    const Record* pair = live(pairs_, key, now);
    failing = pair && pair->failures > 0;
  }
  const milliseconds address_wait = wait_in(addresses_, address, now);
  if (address_wait.count() == 0) return milliseconds(0);
  if (failing) return address_wait;
  paced = true;
  return milliseconds(0);
}

milliseconds LoginThrottle::wait_for(const std::string& name, const std::string& address) {
  std::lock_guard lock(mutex_);
  bool paced = false;
  return refusal(name, address, clock_(), paced);
}

LoginThrottle::Admission LoginThrottle::admit(const std::string& name, const std::string& address) {
  std::lock_guard lock(mutex_);
  const TimePoint now = clock_();
  bool paced = false;
  if (auto refused = refusal(name, address, now, paced); refused.count() > 0) return {refused, milliseconds(0)};
  milliseconds delay(0);
  if (paced) {
    // Not null: paced is set only when this address has a wait, and so a live record, at this same
    // now.
    Record* a = live(addresses_, address, now);
    // If the next turn is 2.5 s away, this try is delayed 2.5 s and the following turn moves to
    // 3.5 s away. If it is 7 s away, the default limit of 5 s refuses the try for 2 s, and no turn
    // is used up.
    const TimePoint turn = std::max(now, a->next_turn);
    delay = std::chrono::ceil<milliseconds>(turn - now);
    if (delay > policy_.longest_delay)
      return {std::max(milliseconds(1), delay - policy_.longest_delay), milliseconds(0)};
    a->next_turn = turn + policy_.pace;
  }
  // Counted before the check: a try sent beside this one sees it. A paced try leaves the address's
  // wait where its failures put it, so kiosks that keep signing in do not keep it waiting.
  if (paced) {
    Record* a = live(addresses_, address, now);
    // count sets last to now, so the old value is saved and put back.
    const TimePoint since = a->last;
    count(addresses_, address, now).last = since;
  } else {
    count(addresses_, address, now);
  }
  if (name.empty()) {
    count(faces_, address, now);
  } else {
    count(pairs_, pair_key(name, address), now);
    count(names_, name, now);
  }
  return {milliseconds(0), delay};
}

// The failure was already counted in admit. Only the time moves, so a slow check does not use up
// part of the wait.
void LoginThrottle::failed_check(const std::string& name, const std::string& address) {
  std::lock_guard lock(mutex_);
  const TimePoint now = clock_();
  touch(addresses_, address, now);
  if (name.empty()) {
    touch(faces_, address, now);
  } else {
    touch(pairs_, pair_key(name, address), now);
    touch(names_, name, now);
  }
}

void LoginThrottle::succeeded(const std::string& name, const std::string& address) {
  std::lock_guard lock(mutex_);
  const TimePoint now = clock_();
  // A face has no name: only its own try is taken back.
  int own = 1;
  if (name.empty()) {
    take_back(faces_, address, own);
  } else {
    const std::string key = pair_key(name, address);
    auto pair = pairs_.records.find(key);
    // The pair's count includes the try that just passed: three failures and then a success take 4
    // from both the name and the address. If the pair's record is gone, nothing is taken back.
    own = pair == pairs_.records.end() ? 0 : pair->second.failures;
    if (pair != pairs_.records.end()) pairs_.records.erase(pair);
    // The name's failures at other addresses stay: a user who signs in does not clear the guesses.
    take_back(names_, name, own);
    // count is used here to create the record and set its time; the failure it adds is cleared, as
    // this book only matters for how recent the success was.
    count(known_, key, now).failures = 0;
  }
  take_back(addresses_, address, own);
}

void LoginThrottle::clear() {
  std::lock_guard lock(mutex_);
  // Known pairs go too, so failures from elsewhere hold a name back everywhere until it signs in
  // again.
  for (Book* book : {&pairs_, &names_, &addresses_, &faces_, &known_}) book->records.clear();
}

}  // namespace content
