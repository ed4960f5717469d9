#pragma once
// Starts kiosk-content-service on a free port with a fresh database and media
// directory, and stops it again; with helpers for the requests tests make.
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace content_test {

inline const std::string kServiceKey = "test-service-key-0123456789abcdef";
inline const std::string kJwtSecret = "test-jwt-secret-for-the-suite";

struct StartResult {
  int exit_status = -1;  // when the process ended before listening
  std::string output;
};

class ServiceProcess {
 public:
  // extra: further command-line flags; env: replaces the two secrets when given; binary: another
  // build of the service (a bench compares two).
  explicit ServiceProcess(std::vector<std::string> extra = {"--seed", "test", "--test-hooks"},
                          std::map<std::string, std::string> env = {}, std::filesystem::path dir = {},
                          std::string binary = CONTENT_SERVICE_BINARY);
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;

  bool ready() const { return port_ > 0; }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  const StartResult& start() const { return start_; }
  const std::filesystem::path& dir() const { return dir_; }
  void stop();

  httplib::Client client() const;
  // Bearer with the service key, or the token given.
  httplib::Headers key() const { return {{"Authorization", "Bearer " + kServiceKey}}; }
  static httplib::Headers bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

  std::string login(const std::string& identifier, const std::string& password) const;
  // GET with the service key; the parsed JSON and the status.
  std::pair<int, kiosk::Json> get(const std::string& path_and_query) const;
  std::pair<int, kiosk::Json> send_json(const std::string& method, const std::string& path, const kiosk::Json& body,
                                        const httplib::Headers& headers) const;
  void reset() const;

 private:
  std::filesystem::path dir_;
  bool own_dir_ = false;
  pid_t pid_ = -1;
  int port_ = 0;
  StartResult start_;
};

std::vector<std::int64_t> ids_of(const kiosk::Json& list);
// A socket connected to 127.0.0.1:port whose receive buffer is `window` bytes (a reader
// that takes little at a time holds the service's writes to its pace); -1 on failure.
int connect_with_window(int port, int window);
// A reply's JSON, discarded when it is no JSON or nested past the service's own
// limit: a faulty service fails a test instead of crashing it.
kiosk::Json reply_json(const std::string& body);

}  // namespace content_test
