#include "loopback_listener.hpp"

#ifndef _WIN32
#include <sys/socket.h>
#endif

#include <memory>
#include <string>

namespace kiosk::devhost {

Result<int> bind_loopback(httplib::Server& server, int port) {
  // Answers are small; waiting to coalesce them only adds latency.
  server.set_tcp_nodelay(true);
  auto listening = std::make_shared<socket_t>(INVALID_SOCKET);
  server.set_socket_options([listening](socket_t socket) {
#ifdef _WIN32
    // On Windows, SO_REUSEADDR would let another socket take the port over.
    BOOL yes = TRUE;
    setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
#else
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
    *listening = socket;
  });
  const int bound =
      port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) return fail("cannot listen on 127.0.0.1:" + std::to_string(port));
  if (*listening != INVALID_SOCKET) ::listen(*listening, SOMAXCONN);
  return bound;
}

}  // namespace kiosk::devhost
