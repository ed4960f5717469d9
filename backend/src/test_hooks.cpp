#include "test_hooks.hpp"

namespace content {

namespace {
constexpr std::size_t kMaxLogged = 20000;
}

void TestHooks::record(LoggedRequest request) {
  std::lock_guard lock(mutex_);
  if (requests_.size() >= kMaxLogged) requests_.erase(requests_.begin());
  requests_.push_back(std::move(request));
}

kiosk::Json TestHooks::requests() const {
  std::lock_guard lock(mutex_);
  kiosk::Json out = kiosk::Json::array();
  for (const auto& r : requests_)
    out.push_back({{"method", r.method}, {"path", r.path}, {"query", r.query}, {"auth", r.auth}});
  return out;
}

void TestHooks::clear_requests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

kiosk::Result<void> TestHooks::add_failure(const kiosk::Json& rule) {
  if (!rule.is_object() || !rule.contains("path") || !rule["path"].is_string())
    return kiosk::fail("a failure needs a path");
  FailureRule r;
  r.path = rule["path"];
  r.method = rule.value("method", "");
  r.status = rule.value("status", 500);
  r.remaining = rule.value("count", 1);
  if (r.status < 400 || r.status > 599) return kiosk::fail("status must be 400 to 599");
  if (r.remaining < 1) return kiosk::fail("count must be at least 1");
  std::lock_guard lock(mutex_);
  failures_.push_back(std::move(r));
  return {};
}

void TestHooks::clear_failures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

std::optional<int> TestHooks::take_failure(const std::string& method, const std::string& path) {
  std::lock_guard lock(mutex_);
  for (auto it = failures_.begin(); it != failures_.end(); ++it) {
    bool method_ok = it->method.empty() || it->method == "*" || it->method == method;
    bool path_ok = it->path.ends_with("*") ? path.starts_with(it->path.substr(0, it->path.size() - 1))
                                           : path == it->path;
    if (!method_ok || !path_ok) continue;
    int status = it->status;
    if (--it->remaining == 0) failures_.erase(it);
    return status;
  }
  return std::nullopt;
}

}  // namespace content
