/*
 * Keeps a log of received requests and a queue of failures to inject, both behind one mutex so
 * that several threads can use them. A caller records a request first and holds on to the serial
 * it gets back, with which attach_data can later add the body to that log entry. A failure rule is
 * checked in full before it is queued, and take_failure hands rules out in the order they were
 * added.
 */
#include "test_hooks.hpp"

#include <algorithm>

namespace content {

namespace {
constexpr std::size_t kMaxLogged = 20000;

std::optional<FailureKind> failure_kind(const std::string& name) {
  if (name == "status") return FailureKind::status;
  if (name == "slow") return FailureKind::slow;
  if (name == "malformed") return FailureKind::malformed;
  if (name == "empty") return FailureKind::empty;
  if (name == "drop") return FailureKind::drop;
  return std::nullopt;
}
}  // namespace

std::uint64_t TestHooks::record(LoggedRequest request) {
  std::lock_guard lock(mutex_);
  // At the cap the oldest entry makes room, so the log holds the latest 20000 requests.
  if (requests_.size() >= kMaxLogged) requests_.erase(requests_.begin());
  requests_.emplace_back(next_serial_, std::move(request));
  return next_serial_++;
}

void TestHooks::attach_data(std::uint64_t serial, const kiosk::Json& data) {
  std::lock_guard lock(mutex_);
  // Searched from the newest entry back. A serial whose entry was dropped or cleared meanwhile is
  // passed over without an error.
  auto it =
      std::find_if(requests_.rbegin(), requests_.rend(), [&](const auto& logged) { return logged.first == serial; });
  if (it != requests_.rend()) it->second.data = data;
}

kiosk::Json TestHooks::requests() const {
  std::lock_guard lock(mutex_);
  kiosk::Json out = kiosk::Json::array();
  for (const auto& [_, r] : requests_) {
    kiosk::Json entry{{"method", r.method}, {"path", r.path}, {"query", r.query}, {"auth", r.auth}};
    if (!r.data.is_null()) entry["data"] = r.data;
    out.push_back(std::move(entry));
  }
  return out;
}

void TestHooks::clear_requests() {
  std::lock_guard lock(mutex_);
  // next_serial_ runs on, so a late attach_data for a cleared request cannot land on a newer one.
  requests_.clear();
}

kiosk::Result<void> TestHooks::add_failure(const kiosk::Json& rule) {
  if (!rule.is_object() || !rule.contains("path") || !rule["path"].is_string())
    return kiosk::fail("a failure needs a path");
  FailureRule r;
  // value() gives its default only for an absent key; a key of the wrong type throws.
  try {
    r.path = rule["path"];
    r.method = rule.value("method", "");
    auto kind = failure_kind(rule.value("kind", "status"));
    if (!kind) return kiosk::fail("kind must be status, slow, malformed, empty or drop");
    r.kind = *kind;
    r.status = rule.value("status", 500);
    r.delay_ms = rule.value("delayMs", 5000);
    r.remaining = rule.value("count", 1);
  } catch (const kiosk::Json::exception&) {
    return kiosk::fail("method and kind must be texts; status, delayMs and count whole numbers");
  }
  // Checked for every kind, so a "slow" rule with status 200 is refused too.
  if (r.status < 400 || r.status > 599) return kiosk::fail("status must be 400 to 599");
  if (r.delay_ms < 0 || r.delay_ms > 60000) return kiosk::fail("delayMs must be 0 to 60000");
  if (r.remaining < 1) return kiosk::fail("count must be at least 1");
  std::lock_guard lock(mutex_);
  failures_.push_back(std::move(r));
  return {};
}

void TestHooks::clear_failures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

std::optional<FailureRule> TestHooks::take_failure(const std::string& method, const std::string& path) {
  std::lock_guard lock(mutex_);
  for (auto it = failures_.begin(); it != failures_.end(); ++it) {
    bool method_ok = it->method.empty() || it->method == "*" || it->method == method;
    // "/api/kits*" matches "/api/kits/1"; a lone "*" leaves an empty prefix, which matches any
    // path.
    bool path_ok =
        it->path.ends_with("*") ? path.starts_with(it->path.substr(0, it->path.size() - 1)) : path == it->path;
    if (!method_ok || !path_ok) continue;
    // Copied before the erase below destroys the rule.
    FailureRule matched = *it;
    if (--it->remaining == 0) failures_.erase(it);
    return matched;
  }
  return std::nullopt;
}

}  // namespace content
