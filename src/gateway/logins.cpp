/*
 * Signs users in by password or by face and hands the session on as JSON. The password path makes
 * two requests, the login and then a read of the user with the returned token, and joins them once
 * the requested location is found among the user's own. The face path needs one request, whose
 * answer already reads as a session. Every failure reaches the continuation as an error text.
 */
#include "gateway/logins.hpp"

#include <limits>

#include "gateway/http_status.hpp"
#include "gateway/url_text.hpp"

namespace kiosk {
namespace {

// Invalid UTF-8 is replaced, so dump does not throw on text typed or passed in by the caller.
std::string json_body(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Unsigned is tested first because is_number_integer is true for it as well. A value above the
// signed range, such as 9223372036854775808, gives nothing instead of wrapping to a negative id;
// so do floats and strings.
std::optional<std::int64_t> as_int64(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

// A missing, negative, fractional or textual id becomes 0 and is not reported as an error.
std::uint64_t id_or_zero(const Json& user) {
  const auto it = user.find("id");
  if (it == user.end()) return 0;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(it->get<std::int64_t>());
  return 0;
}

std::string text_or_empty(const Json& user, const char* key) {
  const auto it = user.find(key);
  return it != user.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::optional<Json> find_user_location(const Json& user, std::int64_t location_id) {
  if (!user.is_object()) return std::nullopt;
  const auto locations = user.find("locations");
  if (locations == user.end() || !locations->is_array()) return std::nullopt;
  for (const Json& location : *locations) {
    // Malformed entries are passed over, so one of them does not hide a valid location later in
    // the list.
    if (!location.is_object()) continue;
    const auto id = location.find("id");
    if (id == location.end()) continue;
    // as_int64 returns an optional, and an empty one equals no location_id.
    if (as_int64(*id) == location_id) return location;
  }
  return std::nullopt;
}

// A user that is not an object leaves the user fields at their defaults; the token and location
// are set regardless.
AuthOutput assemble_auth_output(std::string jwt, const Json& user, Json location) {
  AuthOutput output;
  output.jwt = std::move(jwt);
  if (user.is_object()) {
    output.user.id = id_or_zero(user);
    output.user.name = text_or_empty(user, "name");
    output.user.email = text_or_empty(user, "email");
    if (const auto media = user.find("user_media"); media != user.end()) output.user.user_media = *media;
  }
  output.user.location = std::move(location);
  return output;
}

void fetch_current_user(const Backend& backend, const std::string& token, Then<Json> done) {
  auto client = create_http_client(backend, token);
  if (!client) return done(fail(client.error()));
  const std::string url = backend.base_url + "/api/users/me?" + form_pair("populate", kCurrentUserPopulate);
  client->send({.method = "GET", .url = url}, [done = std::move(done)](Result<HttpReply> reply) {
    if (!reply) return done(fail(reply.error()));
    // Only the status goes into the error text; the reply's body is left out.
    if (!reply->success()) return done(fail("Failed to get user: " + status_text(reply->status)));
    done(reply_json(*reply));
  });
}

void authenticate(const Backend& backend, const AuthInput& input, Then<Json> done) {
  // No token exists before the login, so this request carries the service key.
  auto client = create_http_client(backend, std::nullopt);
  if (!client) return done(fail(client.error()));
  HttpRequest request{
      .method = "POST", .url = backend.base_url + "/api/auth/local", .json_body = json_body(to_json(input))};
  client->send(std::move(request),
               [backend, location_id = input.location, done = std::move(done)](Result<HttpReply> reply) {
                 if (!reply) return done(fail(reply.error()));
                 if (!reply->success()) return done(fail("Failed to authenticate user: " + status_text(reply->status)));
                 auto login = read_auth_output_text(reply->body);
                 if (!login) return done(fail("error decoding response body: " + login.error()));
                 // done is copied and not moved, because captures of a lambda that is not mutable
                 // are const.
                 fetch_current_user(backend, login->jwt, [jwt = login->jwt, location_id, done](Result<Json> user) {
                   if (!user) return done(fail(user.error()));
                   auto location = find_user_location(*user, location_id);
                   // A correct password is not enough: unless the user's record lists the
                   // requested location, the login fails and the token is not handed on.
                   if (!location) return done(fail("Location verification failed"));
                   done(to_json(assemble_auth_output(jwt, *user, std::move(*location))));
                 });
               });
}

void face_authenticate(const Backend& backend, const FaceAuthInput& input, Then<Json> done) {
  auto client = create_http_client(backend, std::nullopt);
  if (!client) return done(fail(client.error()));
  HttpRequest request{
      .method = "POST", .url = backend.base_url + "/api/face-auth", .json_body = json_body(to_json(input))};
  client->send(std::move(request), [done = std::move(done)](Result<HttpReply> reply) {
    if (!reply) return done(fail(reply.error()));
    if (!reply->success()) return done(fail("Failed to authenticate user: " + status_text(reply->status)));
    auto output = read_auth_output_text(reply->body);
    if (!output) return done(fail(output.error()));
    // What done receives is the parsed AuthOutput written back as JSON, not the raw reply body.
    done(to_json(*output));
  });
}

}  // namespace kiosk
