#pragma once
// State behind the /__test endpoints: the log of requests received and the
// failures to inject. Only present when the service runs with --test-hooks.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace content {

struct LoggedRequest {
  std::string method, path, query, auth;
  kiosk::Json data = nullptr;  // a write's `data` object, as the service read it
};

// How a matched request goes wrong.
enum class FailureKind {
  status,     // an error JSON with `status`
  slow,       // handled as usual after `delay_ms`
  malformed,  // 200 with a body that is not JSON
  empty,      // 200 with no body
  drop,       // headers promise a body, then the connection closes
};

struct FailureRule {
  std::string method;  // "" or "*": any
  std::string path;    // exact, or a prefix when it ends with "*"
  FailureKind kind = FailureKind::status;
  int status = 500;
  int delay_ms = 5000;
  int remaining = 1;
};

class TestHooks {
 public:
  // The number that names the request for `attach_data`.
  std::uint64_t record(LoggedRequest request);
  void attach_data(std::uint64_t serial, const kiosk::Json& data);
  kiosk::Json requests() const;
  void clear_requests();

  // Parses {method, path, kind, status, delayMs, count}; an error text for a bad rule.
  kiosk::Result<void> add_failure(const kiosk::Json& rule);
  void clear_failures();
  // The first rule matching the request, used up once.
  std::optional<FailureRule> take_failure(const std::string& method, const std::string& path);

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, LoggedRequest>> requests_;
  std::uint64_t next_serial_ = 1;
  std::vector<FailureRule> failures_;
};

}  // namespace content
