#pragma once
// The HTTP server with limits that keep slow or greedy clients from holding it:
// a deadline for each request's head and a longer one for its body, a least
// pace for its answer, a cap on open connections per client address and in all
// (see ConnectionGate; a refused connection is answered 503 and closed), a
// worker for every admitted connection, started as needed, and a listen
// backlog that takes a burst of many kiosks.
#include <httplib.h>

#include <string>

#include "connection_gate.hpp"

namespace content {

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
