/*
 * Decides whether a request's Host or Origin names this server: both come down to a loopback name
 * plus the exact port, compared as text.
 */
#include "request_guard.hpp"
#include "letter_case.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace kiosk::devhost {

namespace {

bool loopback_name(std::string_view name) {
  return name == "127.0.0.1" || same_letters(name, "localhost");
}

// "name:port" or "name"; a missing port means the scheme's default, 80.
bool names_us(std::string_view authority, int port) {
  std::string_view name = authority;
  std::string_view port_text = "80";
  if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    name = authority.substr(0, colon);
    port_text = authority.substr(colon + 1);
  }
  // "localhost:8080" passes on port 8080; plain "localhost" passes only on port 80.
  return loopback_name(name) && port_text == std::to_string(port);
}

}  // namespace

bool host_allowed(std::string_view host_header, int port) {
  return names_us(host_header, port);
}

bool origin_allowed(std::string_view origin_header, int port) {
  constexpr std::string_view scheme = "http://";
  if (!origin_header.starts_with(scheme)) return false;
  return names_us(origin_header.substr(scheme.size()), port);
}

}  // namespace kiosk::devhost
