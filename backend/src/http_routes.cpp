/*
 * Turns one parsed request into one answer: answer() checks the method, lets an injected test
 * failure go first, then has the router run a handler that the constructor registered. A typical
 * API handler identifies the caller, passes it through admit(), reads the body, calls the service
 * and sends its Reply. A helper that refuses has already written the error into the response, so
 * the handler just returns. The handlers keep references to the service and the hooks, so both
 * must outlive this object.
 */
#include "http_routes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>

#include "json_input.hpp"
#include "write_body.hpp"

namespace content {
namespace {

// A status without a case of its own is named by its range: 503 gives InternalServerError, 409
// gives ApplicationError.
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

void send(HttpResponse& res, const Reply& reply) {
  res.status = reply.status;
  // Zero or less means there is no wait to announce, and the header is left out.
  if (reply.retry_after_seconds > 0) res.set_header("Retry-After", std::to_string(reply.retry_after_seconds));
  res.set_content(json_text(reply.body), "application/json; charset=utf-8");
}

void send_error(HttpResponse& res, int status, const std::string& message) {
  send(res, error_reply(ApiError{status, status_name(status), message}));
}

const std::string& query_of(HttpRequest& req) {
  return req.query;
}

// Refuses a caller without the right credential: 401 for a bad one, 403 for
// none or one that may not do this.
bool admit(const Caller& caller, bool key_allowed, HttpResponse& res) {
  using K = Caller::Kind;
  // A service key on a route with key_allowed false falls through to the 403: the key is good, but
  // not for this.
  if (caller.kind == K::User || (key_allowed && caller.kind == K::ServiceKey)) return true;
  if (caller.kind == K::Invalid || caller.kind == K::Expired)
    send_error(res, 401, "Missing or invalid credentials");
  else
    send_error(res, 403, "Forbidden");
  return false;
}

// The write body, or the error answer already sent.
std::optional<WriteBody> write_body_of(HttpRequest& req, HttpResponse& res) {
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
  // The id is the one answer_injected() stored when it recorded this request, so that must have
  // run first, on this same thread.
  if (hooks) hooks->attach_data(logged_request, body.data);
}

// The parsed body, or nothing once the 400 is in `res`; nesting past the limit gets its own
// message, apart from plain bad syntax.
std::optional<kiosk::Json> read_json(HttpRequest& req, HttpResponse& res) {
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
kiosk::Json hook_body(HttpRequest& req) {
  return parse_json_input(req.body).value_or(nullptr);
}

// Injected failures go before routing, with the request logged first: they stand for a service that fails.
bool answer_injected(ContentService& service, TestHooks* hooks, HttpRequest& req, HttpResponse& res) {
  // Calls to the hooks themselves are neither logged nor failed, so a test can still clear its
  // rules whatever they match.
  if (!hooks || req.path.starts_with("/__test/")) return false;
  Caller caller = service.identify(req.header("Authorization"));
  logged_request = hooks->record({req.method, req.path, query_of(req), caller.label()});
  auto failure = hooks->take_failure(req.method, req.path);
  if (!failure) return false;
  // An injected answer ends its connection, as the failing service it stands for would.
  if (failure->kind != FailureKind::slow) res.set_header("Connection", "close");
  switch (failure->kind) {
    case FailureKind::status:
      send(res, error_reply(ApiError{failure->status, status_name(failure->status), "Injected failure"}));
      break;
    case FailureKind::slow:
      // It holds one of the service's workers for its delay.
      std::this_thread::sleep_for(std::chrono::milliseconds(failure->delay_ms));
      // False sends the request on to routing, so it gets its normal answer, only late.
      return false;
    case FailureKind::malformed:
      // The JSON breaks off inside a string while the status stays 200, so a client meets the
      // failure in parsing, not in the status.
      res.set_content(R"({"data":{"id":1,"name":"trunc)", "application/json");
      break;
    case FailureKind::empty:
      res.status = 200;
      // Set as a plain header because there is no content to set; at status 200, answer() leaves
      // the empty body as it is.
      res.set_header("Content-Type", "application/json");
      break;
    case FailureKind::drop:
      res.content_type = "application/json";
      // Only the number of these spaces matters: it is the length the headers promise.
      res.body.assign(64, ' ');
      res.drop = true;
      break;
  }
  return true;
}

bool known_method(const std::string& method) {
  static constexpr std::string_view kMethods[] = {"GET",     "HEAD",    "POST",  "PUT",  "DELETE",
                                                  "CONNECT", "OPTIONS", "TRACE", "PATCH"};
  // The comparison is exact, so "get" is unknown and gives 400, while a known method without a
  // route, such as TRACE, gives 404.
  return std::ranges::find(kMethods, method) != std::end(kMethods);
}

}  // namespace

HttpResponse HttpRoutes::answer(HttpRequest& req) const {
  HttpResponse res;
  // Its reads count against this client's share of the read connections.
  const ReadConnections::ForClient reads_for(req.remote_addr);
  try {
    if (!known_method(req.method)) {
      // Only the status is set here; the check after the try block adds the body.
      res.status = 400;
    } else if (!answer_injected(service_, hooks_, req, res) && !router_.dispatch(req, res)) {
      res.status = 404;
    }
  } catch (...) {  // NOLINT(bugprone-empty-catch): answered below
    // Starting afresh discards what a handler had half written, and the move assignment closes a
    // file it had already opened.
    res = HttpResponse();
    send_error(res, 500, "Internal Server Error");
  }
  // Fills in bare errors only: a handler's own message is kept, and an answer sent from a file has
  // an empty body by design.
  if (res.status >= 400 && res.body.empty() && res.file < 0)
    send_error(res, res.status, res.status == 404 ? "Not Found" : "Request refused");
  return res;
}

// Needs no routes or service. For example, 413 is named PayloadTooLargeError and 414, which has no
// case, ApplicationError; both say "Request refused".
HttpResponse HttpRoutes::refuse(int status) {
  HttpResponse res;
  send_error(res, status, status == 404 ? "Not Found" : "Request refused");
  return res;
}

// These paths repeat those of the two login routes in the constructor and must change with them.
bool HttpRoutes::is_sign_in(const HttpRequest& req) {
  return req.method == "POST" && (req.path == "/api/auth/local" || req.path == "/api/face-auth");
}

// A multipart form without a part named "files." and something more does not count.
bool HttpRoutes::carries_files(const HttpRequest& req) {
  return req.multipart && std::any_of(req.parts.begin(), req.parts.end(),
                                      [](const FormPart& part) { return part.name.starts_with("files."); });
}

HttpRoutes::HttpRoutes(ContentService& service, TestHooks* hooks) : service_(service), hooks_(hooks) {
  HttpRouter& router = router_;
  // Handlers take this by copy, since the local itself is gone when the constructor returns.
  auto caller_of = [&service](HttpRequest& req) { return service.identify(req.header("Authorization")); };

  router.add("POST", "/api/auth/local", [&, caller_of](HttpRequest& req, HttpResponse& res) {
    if (!admit(caller_of(req), true, res)) return;
    auto body = read_json(req, res);
    if (body) send(res, service.login(*body, req.remote_addr));
  });
  // Must be added before the general POST route, whose pattern also matches this path and would
  // treat "face-auth" as the name to create in.
  router.add("POST", "/api/face-auth", [&, caller_of](HttpRequest& req, HttpResponse& res) {
    if (!admit(caller_of(req), true, res)) return;
    auto body = read_json(req, res);
    if (body) send(res, service.face_login(*body, req.remote_addr));
  });
  // Must be added before the two-segment GET route, which would otherwise take this path as entry
  // "me" of "users".
  router.add("GET", "/api/users/me", [&, caller_of](HttpRequest& req, HttpResponse& res) {
    Caller caller = caller_of(req);
    if (!admit(caller, false, res)) return;
    send(res, service.me(caller.user_id, query_of(req)));
  });
  router.add("PUT", "/api/config", [&, caller_of](HttpRequest& req, HttpResponse& res) {
    if (!admit(caller_of(req), false, res)) return;
    auto body = write_body_of(req, res);
    if (body) send(res, service.update_config(query_of(req), body->data));
  });
  router.add("GET", R"(/api/([A-Za-z0-9_\-]+))", [&, caller_of](HttpRequest& req, HttpResponse& res) {
    Caller caller = caller_of(req);
    if (!admit(caller, true, res)) return;
    send(res, service.list(req.matches[1], query_of(req), caller.viewer()));
  });
  // The path is already percent-decoded, so a %2F in the last segment has become a slash, which
  // [^/]+ does not match; the request then ends as a 404.
  router.add("GET", R"(/api/([A-Za-z0-9_\-]+)/([^/]+))", [&, caller_of](HttpRequest& req, HttpResponse& res) {
    Caller caller = caller_of(req);
    if (!admit(caller, true, res)) return;
    send(res, service.read(req.matches[1], req.matches[2], query_of(req), caller.viewer()));
  });
  router.add("POST", R"(/api/([A-Za-z0-9_\-]+)/?)", [&, caller_of, hooks](HttpRequest& req, HttpResponse& res) {
    Caller caller = caller_of(req);
    if (!admit(caller, false, res)) return;
    auto body = write_body_of(req, res);
    // Logged before the service sees it, so the log also shows the data of a write that the
    // service then refuses.
    if (body) log_data(hooks, *body);
    if (body) send(res, service.create(req.matches[1], query_of(req), body->data, body->files, caller.user_id));
  });
  router.add("PUT", R"(/api/([A-Za-z0-9_\-]+)/([^/]+))", [&, caller_of, hooks](HttpRequest& req, HttpResponse& res) {
    Caller caller = caller_of(req);
    if (!admit(caller, false, res)) return;
    auto body = write_body_of(req, res);
    if (body) log_data(hooks, *body);
    if (body)
      send(res, service.update(req.matches[1], req.matches[2], query_of(req), body->data, body->files, caller.user_id));
  });
  router.add("DELETE", R"(/api/([A-Za-z0-9_\-]+)/([^/]+))", [&, caller_of](HttpRequest& req, HttpResponse& res) {
    Caller caller = caller_of(req);
    if (!admit(caller, false, res)) return;
    send(res, service.remove(req.matches[1], req.matches[2], query_of(req), caller.user_id));
  });
  router.add("GET", R"(/uploads/(.+))", [&](HttpRequest& req, HttpResponse& res) {
    // The capture may contain slashes. A path that resolve() turns down is a 400; one that
    // resolves but cannot be opened as a regular file is a 404.
    auto path = service.media().resolve(req.matches[1]);
    if (!path) return send_error(res, 400, "Invalid media path");
    // Sent from the open file as the client takes it: a slow reader holds a socket's buffer, never the file.
    // Only a regular file of the folder itself: a link is not followed, and a FIFO is not waited on.
    const int file = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat info {};
    // The check is made on the open descriptor, not the path, so the file checked is the file sent
    // even if the name is replaced meanwhile.
    if (file < 0 || ::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
      // `res` does not own the descriptor yet, so it has to be closed here.
      if (file >= 0) ::close(file);
      return send_error(res, 404, "Not Found");
    }
    res.file = file;
    res.file_size = static_cast<std::uint64_t>(info.st_size);
    res.content_type = mime_for_extension(path->extension().string());
  });

  // Without hooks the routes below do not exist, and their paths get the ordinary 404.
  if (!hooks) return;
  router.add("POST", "/__test/reset", [&, hooks](HttpRequest&, HttpResponse& res) {
    // The rules and the log are cleared first, so they are gone even when the service's reset
    // fails.
    hooks->clear_failures();
    hooks->clear_requests();
    if (auto done = service.reset(); !done) return send_error(res, 500, done.error());
    res.set_content(R"({"ok":true})", "application/json");
  });
  router.add("GET", "/__test/requests", [hooks](HttpRequest&, HttpResponse& res) {
    res.set_content(json_text(kiosk::Json{{"data", hooks->requests()}}), "application/json");
  });
  router.add("DELETE", "/__test/requests", [hooks](HttpRequest&, HttpResponse& res) {
    hooks->clear_requests();
    res.set_content(R"({"ok":true})", "application/json");
  });
  router.add("POST", "/__test/fail", [hooks](HttpRequest& req, HttpResponse& res) {
    auto rule = hook_body(req);
    if (auto added = hooks->add_failure(rule); !added) return send_error(res, 400, added.error());
    res.set_content(R"({"ok":true})", "application/json");
  });
  router.add("DELETE", "/__test/fail", [hooks](HttpRequest&, HttpResponse& res) {
    hooks->clear_failures();
    res.set_content(R"({"ok":true})", "application/json");
  });
  router.add("POST", "/__test/clock", [&](HttpRequest& req, HttpResponse& res) {
    auto body = hook_body(req);
    if (!body.is_object()) return send_error(res, 400, "the body must be an object");
    // Only a literal true counts: 1 or "true" is taken as not given.
    const bool freeze = body.contains("freeze") && body["freeze"] == true;
    if (body.contains("advanceSeconds") && !body["advanceSeconds"].is_number_integer())
      return send_error(res, 400, "advanceSeconds must be a whole number");
    // The last of the checks, all made before the clock is touched, so a refused body changes
    // nothing. {"freeze":false} alone ends here.
    if (!freeze && !body.contains("advanceSeconds")) return send_error(res, 400, "give advanceSeconds, freeze or both");
    // A frozen clock lets an expiry test stand one second before the end however slow the machine is.
    if (freeze) service.freeze_clock();
    if (body.contains("advanceSeconds")) service.advance_clock(body["advanceSeconds"].get<std::int64_t>());
    res.set_content(R"({"ok":true})", "application/json");
  });
}

}  // namespace content
