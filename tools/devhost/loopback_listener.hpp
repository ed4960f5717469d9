#pragma once
#include <httplib.h>

#include "common/result.hpp"

namespace kiosk::devhost {

// Binds `server` to 127.0.0.1:port (0: a free port) and returns the port.
// The library listens with a queue of 5, which drops connections when a page
// or a test opens dozens at once; the queue is widened after binding.
Result<int> bind_loopback(httplib::Server& server, int port);

}  // namespace kiosk::devhost
