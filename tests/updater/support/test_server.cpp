/*
 * Runs a local HTTP or HTTPS server on its own thread for the update tests. Tests register routes
 * by path, and one catch-all handler records each GET and answers from the route table, with a
 * whole body, small chunks or a stream without end. The table and the request log are shared
 * between the test and the server's threads, so a mutex guards both. Helpers make a certificate
 * and find a port without a listener.
 */
#include "support/test_server.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/child_process.hpp"

namespace kiosk::test {

TestServer::TestServer(const Tls* tls) {
  if (tls) {
    server_ = std::make_unique<httplib::SSLServer>(tls->cert.c_str(), tls->key.c_str());
    scheme_ = "https";
  } else {
    server_ = std::make_unique<httplib::Server>();
    scheme_ = "http";
  }
  if (!server_->is_valid()) throw std::runtime_error("test server could not load its certificate");
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    Route route;
    {
      // The lock covers only the log and the lookup. The route is copied out, so a long transfer
      // does not block serve() or requested_paths().
      std::lock_guard lock(mutex_);
      // Recorded before the lookup, so paths that end in 404 are listed too.
      requests_.push_back(req.path);
      auto it = routes_.find(req.path);
      if (it == routes_.end()) {
        res.status = 404;
        return;
      }
      route = it->second;
    }
    if (route.endless) {
      auto after_piece = route.after_piece;
      // The provider runs after this handler has returned, so it shares ownership of the data
      // instead of referring to a local.
      auto piece = std::make_shared<std::string>(64 * 1024, 'u');
      auto provide = [piece, after_piece](std::size_t offset, httplib::DataSink& sink) {
        if (!sink.write(piece->data(), piece->size())) return false;  // the client went away
        // The callback gets the total sent so far: 65536 after the first piece, 131072 after the
        // second.
        if (after_piece) after_piece(offset + piece->size());
        return true;
      };
      // An announced size goes out as the content length; without one the client gets chunks and
      // cannot know the size in advance.
      if (route.announced) {
        res.set_content_provider(
            *route.announced, "application/octet-stream",
            [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) { return provide(offset, sink); });
      } else {
        res.set_chunked_content_provider("application/octet-stream", provide);
      }
      return;
    }
    if (!route.chunked) {
      res.set_content(route.body, "application/octet-stream");
      return;
    }
    auto body = std::make_shared<std::string>(std::move(route.body));
    res.set_chunked_content_provider("application/octet-stream", [body](std::size_t offset, httplib::DataSink& sink) {
      // Small pieces so the client sees many chunks.
      std::size_t n = std::min<std::size_t>(4096, body->size() - offset);
      if (n > 0) sink.write(body->data() + offset, n);
      // done() ends the chunked body. A body of 10000 bytes goes out as 4096, 4096 and 1808, and
      // an empty one ends at once.
      if (offset + n >= body->size()) sink.done();
      return true;
    });
  });
  // The system picks a free port, so test runs side by side do not collide.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test server could not bind");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop() before the loop runs would be lost and the join would hang.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer() {
  // stop() makes the listening loop return. The join must follow, because the thread uses server_
  // until then.
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void TestServer::serve(const std::string& path, std::string body, bool chunked) {
  std::lock_guard lock(mutex_);
  // A second call for the same path replaces the route for later requests.
  routes_[path] = Route{std::move(body), chunked};
}

void TestServer::serve_endless(const std::string& path, std::optional<std::uint64_t> announced,
                               std::function<void(std::uint64_t)> after_piece) {
  std::lock_guard lock(mutex_);
  // The values follow the order of Route's fields: empty body, not chunked, endless.
  routes_[path] = Route{{}, false, true, announced, std::move(after_piece)};
}

std::string TestServer::url(const std::string& path) const {
  return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> TestServer::requested_paths() const {
  // Returns a copy made under the lock, as handlers may add requests meanwhile.
  std::lock_guard lock(mutex_);
  return requests_;
}

TestServer::Tls make_tls_identity(const std::filesystem::path& dir) {
  TestServer::Tls tls{dir / "cert.pem", dir / "key.pem"};
  // Clients match an IP address against the subject alternative name, so the common name alone
  // would not do.
  auto made = run_child({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                         "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                         "-keyout", tls.key.string(), "-out", tls.cert.string()});
  if (made.exit_status != 0) throw std::runtime_error("openssl req failed: " + made.err);
  return tls;
}

// Binding to port 0 lets the system choose, and getsockname tells which port it was. The socket
// never listens and is closed again, so a connection to that port should be refused.
int unused_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  int port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

}  // namespace kiosk::test
