#pragma once
// Binds the service's operations to HTTP routes, with the access rules:
// reads and the two logins take the service key or a user token; writes
// and /api/users/me take a user token.
#include "content_service.hpp"
#include "http_message.hpp"
#include "http_router.hpp"
#include "test_hooks.hpp"

namespace content {

class HttpRoutes {
 public:
  HttpRoutes(ContentService& service, TestHooks* hooks);
  HttpRoutes(const HttpRoutes&) = delete;
  // The answer to one whole request; a failure inside is a 500, never an exception.
  HttpResponse answer(HttpRequest& req) const;
  // The error answer the service gives for a status it decides before routing (400, 413, 414).
  static HttpResponse refuse(int status);
  // A sign-in, which may wait for one of the service's few password checks or for its address's turn.
  static bool is_sign_in(const HttpRequest& req);
  // A write with files, which may wait for its share of the decode budget.
  static bool carries_files(const HttpRequest& req);

 private:
  ContentService& service_;
  TestHooks* hooks_;
  HttpRouter router_;
};

}  // namespace content
