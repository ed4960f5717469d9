#pragma once
// Command-line and environment settings of the service.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace content {

struct ServiceOptions {
  std::string host = "127.0.0.1";
  int port = 1337;
  std::string db_path;
  std::string media_dir;
  std::string seed;  // "", a seed name (demo, test) or a path to a .json file
  std::string seed_dir;
  bool test_hooks = false;
  std::int64_t token_lifetime_seconds = std::int64_t{12} * 3600;
  double face_threshold = 0.5;
  // Connection limits (connection_gate.hpp and backend/README.md give the defaults' reasons).
  int max_connections = 512;
  int max_connections_per_address = 384;
  int request_deadline_seconds = 30;
  // What one user may upload in 24 hours (upload_allowance.hpp).
  std::int64_t upload_mib_per_day = 2048;
  std::string service_key;  // secrets: from the environment only
  std::string jwt_secret;
};

struct CreateUserOptions {
  std::string db_path;
  std::string username, email, name;
  std::vector<std::int64_t> locations;
};

// Reads flags and the environment; an error text names what is missing.
kiosk::Result<ServiceOptions> read_service_options(const std::vector<std::string>& args);
kiosk::Result<CreateUserOptions> read_create_user_options(const std::vector<std::string>& args);

}  // namespace content
