#pragma once
// A client's address as text ("127.0.0.1", "::1"); empty for other families.
#include <sys/socket.h>

#include <string>

namespace content {

std::string address_of(const sockaddr* addr);

}  // namespace content
