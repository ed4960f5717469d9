#pragma once
// Binds the service's operations to HTTP routes, with the access rules:
// reads and the two logins take the service key or a user token; writes
// and /api/users/me take a user token.
#include <httplib.h>

#include "content_service.hpp"
#include "test_hooks.hpp"

namespace content {

void install_routes(httplib::Server& server, ContentService& service, TestHooks* hooks);

}  // namespace content
