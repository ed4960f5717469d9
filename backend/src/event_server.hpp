#pragma once
// The service's HTTP server: libmicrohttpd reads requests and writes answers
// for every connection on one thread (epoll), and the routes run on a small
// pool of workers while their connection waits, suspended. A slow client holds
// a socket and its buffers, never a thread. Connections are accepted here, so
// that ConnectionGate can answer a refused one 503 and make room for a kiosk.
#include <memory>
#include <string>

#include "connection_gate.hpp"
#include "http_routes.hpp"

namespace content {

class EventServer {
 public:
  EventServer(ConnectionLimits limits, const HttpRoutes& routes);
  EventServer(const EventServer&) = delete;
  ~EventServer();
  // Binds (port 0: a free one) and listens; the port, or -1.
  int bind(const std::string& host, int port);
  // Serves until the process ends; false when the server cannot start.
  bool run();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace content
