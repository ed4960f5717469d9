#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace kiosk::test {

// A server on 127.0.0.1 and a free port that answers GET for the bodies it
// was given, over TLS when given a certificate. A body can be sent with a
// Content-Length or chunked (no length announced).
class TestServer {
 public:
  struct Tls {
    std::filesystem::path cert;
    std::filesystem::path key;
  };
  explicit TestServer(const Tls* tls);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  void serve(const std::string& path, std::string body, bool chunked = false);
  // A body that never ends, sent in 64 KiB pieces until the client goes away, with a
  // Content-Length when `announced` is given. `after_piece` runs with the bytes sent so far.
  void serve_endless(const std::string& path, std::optional<std::uint64_t> announced,
                     std::function<void(std::uint64_t sent)> after_piece = {});
  std::string url(const std::string& path) const;
  std::vector<std::string> requested_paths() const;

 private:
  struct Route {
    std::string body;
    bool chunked = false;
    bool endless = false;
    std::optional<std::uint64_t> announced;
    std::function<void(std::uint64_t)> after_piece;
  };
  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> requests_;
};

// A self-signed certificate for 127.0.0.1, made with openssl; the certificate
// is also the CA bundle that the client is told to trust.
TestServer::Tls make_tls_identity(const std::filesystem::path& dir);

// A port on 127.0.0.1 where nothing listens (bound, then released).
int unused_port();

}  // namespace kiosk::test
