#pragma once
// State behind the /__test endpoints: the log of requests received and the
// failures to inject. Only present when the service runs with --test-hooks.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace content {

struct LoggedRequest {
  std::string method, path, query, auth;
};

struct FailureRule {
  std::string method;  // "" or "*": any
  std::string path;    // exact, or a prefix when it ends with "*"
  int status = 500;
  int remaining = 1;
};

class TestHooks {
 public:
  void record(LoggedRequest request);
  kiosk::Json requests() const;
  void clear_requests();

  // Parses {method, path, status, count}; an error text for a bad rule.
  kiosk::Result<void> add_failure(const kiosk::Json& rule);
  void clear_failures();
  // The status to answer instead of handling the request, if a rule matches.
  std::optional<int> take_failure(const std::string& method, const std::string& path);

 private:
  mutable std::mutex mutex_;
  std::vector<LoggedRequest> requests_;
  std::vector<FailureRule> failures_;
};

}  // namespace content
