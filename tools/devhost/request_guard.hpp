#pragma once
#include <string_view>

namespace kiosk::devhost {

// A page on another site may resolve its own name to 127.0.0.1; such requests
// still name that site in Host. Only our own loopback names pass.
bool host_allowed(std::string_view host_header, int port);

// A browser names the page that sent a POST in Origin; page calls are taken
// only from pages this host served (or from clients that send no Origin).
bool origin_allowed(std::string_view origin_header, int port);

}  // namespace kiosk::devhost
