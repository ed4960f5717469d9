/*
 * Writes a socket address as numeric text, choosing by family; the zeroed buffer is what makes an
 * unhandled family come out empty.
 */
#include "socket_address.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace content {

std::string address_of(const sockaddr* addr) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, text, sizeof text);
  else if (addr->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, text, sizeof text);
  return text;
}

}  // namespace content
