#include "http_routes.hpp"

#include <chrono>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <memory>
#include <thread>

#include "json_input.hpp"
#include "write_body.hpp"

namespace content {
namespace {

std::string status_name(int status) {
  switch (status) {
    case 400:
      return "ValidationError";
    case 401:
      return "UnauthorizedError";
    case 403:
      return "ForbiddenError";
    case 404:
      return "NotFoundError";
    case 405:
      return "MethodNotAllowedError";
    case 413:
      return "PayloadTooLargeError";
    case 429:
      return "TooManyRequestsError";
    default:
      return status >= 500 ? "InternalServerError" : "ApplicationError";
  }
}

// Text that is not UTF-8 (a query key echoed in a message) goes out with replacement characters.
std::string json_text(const kiosk::Json& value) {
  return value.dump(-1, ' ', false, kiosk::Json::error_handler_t::replace);
}

void send(httplib::Response& res, const Reply& reply) {
  res.status = reply.status;
  if (reply.retry_after_seconds > 0) res.set_header("Retry-After", std::to_string(reply.retry_after_seconds));
  res.set_content(json_text(reply.body), "application/json; charset=utf-8");
}

void send_error(httplib::Response& res, int status, const std::string& message) {
  send(res, error_reply(ApiError{status, status_name(status), message}));
}

std::string query_of(const httplib::Request& req) {
  auto q = req.target.find('?');
  return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

// Refuses a caller without the right credential: 401 for a bad one, 403 for
// none or one that may not do this.
bool admit(const Caller& caller, bool key_allowed, httplib::Response& res) {
  using K = Caller::Kind;
  if (caller.kind == K::User || (key_allowed && caller.kind == K::ServiceKey)) return true;
  if (caller.kind == K::Invalid || caller.kind == K::Expired)
    send_error(res, 401, "Missing or invalid credentials");
  else
    send_error(res, 403, "Forbidden");
  return false;
}

// The write body, or the error answer already sent.
std::optional<WriteBody> write_body_of(const httplib::Request& req, httplib::Response& res) {
  auto body = read_write_body(req);
  if (!body) {
    send(res, error_reply(body.error()));
    return std::nullopt;
  }
  return std::move(*body);
}

// The logged request being handled on this thread: a request is read and answered on one thread.
thread_local std::uint64_t logged_request = 0;

// Puts a write's data into the request log, beside the request that carried it.
void log_data(TestHooks* hooks, const WriteBody& body) {
  if (hooks) hooks->attach_data(logged_request, body.data);
}

std::optional<kiosk::Json> read_json(const httplib::Request& req, httplib::Response& res) {
  auto parsed = parse_json_input(req.body);
  if (!parsed) {
    if (parsed.error() == JsonRefusal::TooDeep)
      send(res, error_reply(too_deep_json("The body").error()));
    else
      send_error(res, 400, "The body is not valid JSON");
    return std::nullopt;
  }
  return std::move(*parsed);
}

// A test hook's body; anything unreadable is null, which each hook refuses.
kiosk::Json hook_body(const httplib::Request& req) {
  return parse_json_input(req.body).value_or(nullptr);
}

}  // namespace

void install_routes(httplib::Server& server, ContentService& service, TestHooks* hooks) {
  server.set_payload_max_length(kMaxUploadBytes + std::size_t{1024} * 1024);
  server.set_tcp_nodelay(true);  // headers and body go out in separate writes
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    send_error(res, res.status, res.status == 404 ? "Not Found" : "Request refused");
  });
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, const std::exception_ptr&) {
    send_error(res, 500, "Internal Server Error");
  });
  server.set_pre_routing_handler([&service, hooks](const httplib::Request& req, httplib::Response& res) {
    if (!hooks || req.path.starts_with("/__test/")) return httplib::Server::HandlerResponse::Unhandled;
    Caller caller = service.identify(req.get_header_value("Authorization"));
    logged_request = hooks->record({req.method, req.path, query_of(req), caller.label()});
    auto failure = hooks->take_failure(req.method, req.path);
    if (!failure) return httplib::Server::HandlerResponse::Unhandled;
    // An injected answer leaves the request body unread: a reused connection would take its bytes for the next request.
    if (failure->kind != FailureKind::slow) res.set_header("Connection", "close");
    switch (failure->kind) {
      case FailureKind::status:
        send(res, error_reply(ApiError{failure->status, status_name(failure->status), "Injected failure"}));
        break;
      case FailureKind::slow:
        std::this_thread::sleep_for(std::chrono::milliseconds(failure->delay_ms));
        return httplib::Server::HandlerResponse::Unhandled;
      case FailureKind::malformed:
        res.set_content(R"({"data":{"id":1,"name":"trunc)", "application/json");
        break;
      case FailureKind::empty:
        res.status = 200;
        res.set_header("Content-Type", "application/json");
        break;
      case FailureKind::drop:
        // Returning false from the provider closes the connection before any body byte.
        res.set_content_provider(64, "application/json",
                                 [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        break;
    }
    return httplib::Server::HandlerResponse::Handled;
  });

  auto caller_of = [&service](const httplib::Request& req) {
    return service.identify(req.get_header_value("Authorization"));
  };

  server.Post("/api/auth/local", [&, caller_of](const httplib::Request& req, httplib::Response& res) {
    if (!admit(caller_of(req), true, res)) return;
    auto body = read_json(req, res);
    if (body) send(res, service.login(*body, req.remote_addr));
  });
  server.Post("/api/face-auth", [&, caller_of](const httplib::Request& req, httplib::Response& res) {
    if (!admit(caller_of(req), true, res)) return;
    auto body = read_json(req, res);
    if (body) send(res, service.face_login(*body, req.remote_addr));
  });
  server.Get("/api/users/me", [&, caller_of](const httplib::Request& req, httplib::Response& res) {
    Caller caller = caller_of(req);
    if (!admit(caller, false, res)) return;
    send(res, service.me(caller.user_id, query_of(req)));
  });
  server.Put("/api/config", [&, caller_of](const httplib::Request& req, httplib::Response& res) {
    if (!admit(caller_of(req), false, res)) return;
    auto body = write_body_of(req, res);
    if (body) send(res, service.update_config(query_of(req), body->data));
  });
  server.Get(R"(/api/([A-Za-z0-9_\-]+))", [&, caller_of](const httplib::Request& req, httplib::Response& res) {
    Caller caller = caller_of(req);
    if (!admit(caller, true, res)) return;
    send(res, service.list(req.matches[1], query_of(req), caller.viewer()));
  });
  server.Get(R"(/api/([A-Za-z0-9_\-]+)/([^/]+))", [&, caller_of](const httplib::Request& req, httplib::Response& res) {
    Caller caller = caller_of(req);
    if (!admit(caller, true, res)) return;
    send(res, service.read(req.matches[1], req.matches[2], query_of(req), caller.viewer()));
  });
  server.Post(R"(/api/([A-Za-z0-9_\-]+)/?)",
              [&, caller_of, hooks](const httplib::Request& req, httplib::Response& res) {
                Caller caller = caller_of(req);
                if (!admit(caller, false, res)) return;
                auto body = write_body_of(req, res);
                if (body) log_data(hooks, *body);
                if (body)
                  send(res, service.create(req.matches[1], query_of(req), body->data, body->files, caller.user_id));
              });
  server.Put(R"(/api/([A-Za-z0-9_\-]+)/([^/]+))", [&, caller_of, hooks](const httplib::Request& req,
                                                                        httplib::Response& res) {
    Caller caller = caller_of(req);
    if (!admit(caller, false, res)) return;
    auto body = write_body_of(req, res);
    if (body) log_data(hooks, *body);
    if (body)
      send(res, service.update(req.matches[1], req.matches[2], query_of(req), body->data, body->files, caller.user_id));
  });
  server.Delete(R"(/api/([A-Za-z0-9_\-]+)/([^/]+))",
                [&, caller_of](const httplib::Request& req, httplib::Response& res) {
                  Caller caller = caller_of(req);
                  if (!admit(caller, false, res)) return;
                  send(res, service.remove(req.matches[1], req.matches[2], query_of(req), caller.user_id));
                });
  server.Get(R"(/uploads/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
    auto path = service.media().resolve(req.matches[1]);
    if (!path) return send_error(res, 400, "Invalid media path");
    // Sent from the open file as the client takes it: a slow reader holds a socket's buffer, never the file.
    auto file = std::make_shared<std::ifstream>(*path, std::ios::binary);
    std::error_code failed;
    const auto size = std::filesystem::file_size(*path, failed);
    if (!*file || failed) return send_error(res, 404, "Not Found");
    res.set_content_provider(static_cast<std::size_t>(size), mime_for_extension(path->extension().string()),
                             [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               char chunk[64 * 1024];
                               file->seekg(static_cast<std::streamoff>(offset));
                               file->read(chunk, static_cast<std::streamsize>(std::min(length, sizeof chunk)));
                               const auto got = file->gcount();
                               return got > 0 && sink.write(chunk, static_cast<std::size_t>(got));
                             });
  });

  if (!hooks) return;
  server.Post("/__test/reset", [&, hooks](const httplib::Request&, httplib::Response& res) {
    hooks->clear_failures();
    hooks->clear_requests();
    if (auto done = service.reset(); !done) return send_error(res, 500, done.error());
    res.set_content(R"({"ok":true})", "application/json");
  });
  server.Get("/__test/requests", [hooks](const httplib::Request&, httplib::Response& res) {
    res.set_content(json_text(kiosk::Json{{"data", hooks->requests()}}), "application/json");
  });
  server.Delete("/__test/requests", [hooks](const httplib::Request&, httplib::Response& res) {
    hooks->clear_requests();
    res.set_content(R"({"ok":true})", "application/json");
  });
  server.Post("/__test/fail", [hooks](const httplib::Request& req, httplib::Response& res) {
    auto rule = hook_body(req);
    if (auto added = hooks->add_failure(rule); !added) return send_error(res, 400, added.error());
    res.set_content(R"({"ok":true})", "application/json");
  });
  server.Delete("/__test/fail", [hooks](const httplib::Request&, httplib::Response& res) {
    hooks->clear_failures();
    res.set_content(R"({"ok":true})", "application/json");
  });
  server.Post("/__test/clock", [&](const httplib::Request& req, httplib::Response& res) {
    auto body = hook_body(req);
    if (!body.is_object()) return send_error(res, 400, "the body must be an object");
    const bool freeze = body.contains("freeze") && body["freeze"] == true;
    if (body.contains("advanceSeconds") && !body["advanceSeconds"].is_number_integer())
      return send_error(res, 400, "advanceSeconds must be a whole number");
    if (!freeze && !body.contains("advanceSeconds")) return send_error(res, 400, "give advanceSeconds, freeze or both");
    // A frozen clock lets an expiry test stand one second before the end however slow the machine is.
    if (freeze) service.freeze_clock();
    if (body.contains("advanceSeconds")) service.advance_clock(body["advanceSeconds"].get<std::int64_t>());
    res.set_content(R"({"ok":true})", "application/json");
  });
}

}  // namespace content
