#pragma once
// The HTTP server with limits that keep slow or greedy clients from holding it:
// a deadline for each request's head and body, a cap on open connections per
// client address and in all (past a cap a connection is answered 503 and
// closed), a worker for every admitted connection, and a listen backlog that
// takes a burst of many kiosks.
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace content {

struct ConnectionLimits {
  std::size_t most_open = 512;
  std::size_t most_per_address = 384;
  std::chrono::milliseconds request_deadline{30000};
  int listen_backlog = 1024;
};

// Counts open connections per address; a slot is held while its admission lives.
class ConnectionGate {
 public:
  explicit ConnectionGate(const ConnectionLimits& limits) : limits_(limits) {}
  class Admission {
   public:
    Admission() = default;
    Admission(ConnectionGate* gate, std::string address) : gate_(gate), address_(std::move(address)) {}
    Admission(Admission&& other) noexcept : gate_(other.gate_), address_(std::move(other.address_)) {
      other.gate_ = nullptr;
    }
    Admission& operator=(Admission&&) = delete;
    ~Admission();
    explicit operator bool() const { return gate_ != nullptr; }

   private:
    ConnectionGate* gate_ = nullptr;
    std::string address_;
  };
  // An empty admission when either cap is reached.
  Admission admit(const std::string& address);
  std::size_t open() const;

 private:
  void release(const std::string& address);
  const ConnectionLimits& limits_;
  mutable std::mutex mutex_;
  std::map<std::string, std::size_t> per_address_;
  std::size_t open_ = 0;
};

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(ConnectionLimits limits);
  const ConnectionLimits& limits() const { return limits_; }
  // Binds (port 0: a free one) and widens the listen backlog; the port, or -1.
  int bind_and_listen_wide(const std::string& host, int port);

 private:
  bool process_and_close_socket(socket_t sock) override;
  ConnectionLimits limits_;
  ConnectionGate gate_;
};

}  // namespace content
