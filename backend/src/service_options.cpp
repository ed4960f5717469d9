/*
 * Turns command-line arguments and environment variables into the settings of the service and of
 * the create-user command. Both readers walk the arguments in pairs of option and value, stop at
 * the first mistake with a text for the user, and check required settings only after the walk, so
 * options may come in any order. A later option replaces an earlier one, except that ids from
 * --locations add up.
 */
#include "service_options.hpp"

#include <charconv>
#include <cstdlib>
#include <sstream>

#ifndef KIOSK_CONTENT_SEED_DIR
// A build can define its own folder; this fallback is relative, so it depends on the working
// directory.
#define KIOSK_CONTENT_SEED_DIR "seed"
#endif

namespace content {
namespace {

std::optional<std::string> env(const char* name) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the options are read at start, before any thread runs
  const char* v = std::getenv(name);
  // A variable set to nothing counts as not set, so an empty key or secret stops the start like a
  // missing one.
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

template <class T>
bool parse_number(const std::string& text, T& out) {
  // The whole text must be the number: 30 passes, while 30s, a leading space or an empty text
  // fails. For 30s, out already holds 30 when false is returned, so callers must not go on with
  // it.
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size() && !text.empty();
}

}  // namespace

kiosk::Result<ServiceOptions> read_service_options(const std::vector<std::string>& args) {
  ServiceOptions o;
  o.seed_dir = KIOSK_CONTENT_SEED_DIR;
  // The environment is read before the arguments, so --token-lifetime and --face-threshold
  // override it.
  if (auto v = env("CONTENT_TOKEN_LIFETIME"); v && !parse_number(*v, o.token_lifetime_seconds))
    return kiosk::fail("CONTENT_TOKEN_LIFETIME must be a number of seconds");
  if (auto v = env("CONTENT_FACE_THRESHOLD"); v && !parse_number(*v, o.face_threshold))
    return kiosk::fail("CONTENT_FACE_THRESHOLD must be a number");
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the value, so the loop's own increment then lands on the next option. The
    // value is taken as it stands, even when it begins with dashes.
    auto value = [&]() -> kiosk::Result<std::string> {
      if (i + 1 >= args.size()) return kiosk::fail(a + " needs a value");
      return args[++i];
    };
    // The one option without a value; it must be handled before value() is called, or it would
    // swallow the next argument.
    if (a == "--test-hooks") {
      o.test_hooks = true;
      continue;
    }
    auto v = value();
    if (!v) return kiosk::fail(v.error());
    if (a == "--host")
      o.host = *v;
    else if (a == "--port") {
      // Port 0 is accepted; to the sockets API it means any free port.
      if (!parse_number(*v, o.port) || o.port < 0 || o.port > 65535) return kiosk::fail("--port must be 0 to 65535");
    } else if (a == "--db")
      o.db_path = *v;
    else if (a == "--media-dir")
      o.media_dir = *v;
    else if (a == "--seed")
      o.seed = *v;
    else if (a == "--seed-dir")
      o.seed_dir = *v;
    else if (a == "--token-lifetime") {
      if (!parse_number(*v, o.token_lifetime_seconds) || o.token_lifetime_seconds <= 0)
        return kiosk::fail("--token-lifetime must be a positive number of seconds");
    } else if (a == "--face-threshold") {
      if (!parse_number(*v, o.face_threshold) || o.face_threshold <= 0)
        return kiosk::fail("--face-threshold must be a positive number");
    } else if (a == "--max-connections") {
      if (!parse_number(*v, o.max_connections) || o.max_connections <= 0)
        return kiosk::fail("--max-connections must be a positive number");
    } else if (a == "--max-connections-per-address") {
      if (!parse_number(*v, o.max_connections_per_address) || o.max_connections_per_address <= 0)
        return kiosk::fail("--max-connections-per-address must be a positive number");
    } else if (a == "--request-deadline") {
      if (!parse_number(*v, o.request_deadline_seconds) || o.request_deadline_seconds <= 0)
        return kiosk::fail("--request-deadline must be a positive number of seconds");
    } else if (a == "--upload-mib-per-day") {
      if (!parse_number(*v, o.upload_mib_per_day) || o.upload_mib_per_day <= 0)
        return kiosk::fail("--upload-mib-per-day must be a positive number");
    } else {
      return kiosk::fail("unknown option " + a);
    }
  }
  if (o.db_path.empty()) return kiosk::fail("--db FILE is required");
  if (o.media_dir.empty()) return kiosk::fail("--media-dir DIR is required");
  auto key = env("CONTENT_SERVICE_KEY");
  if (!key) return kiosk::fail("CONTENT_SERVICE_KEY is not set");
  auto secret = env("CONTENT_JWT_SECRET");
  if (!secret) return kiosk::fail("CONTENT_JWT_SECRET is not set");
  o.service_key = *key;
  o.jwt_secret = *secret;
  return o;
}

kiosk::Result<CreateUserOptions> read_create_user_options(const std::vector<std::string>& args) {
  CreateUserOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Checked before the option is recognised, so an unknown option at the very end is reported as
    // lacking a value.
    if (i + 1 >= args.size()) return kiosk::fail(args[i] + " needs a value");
    const std::string& a = args[i];
    const std::string& v = args[++i];
    if (a == "--db")
      o.db_path = v;
    else if (a == "--username")
      o.username = v;
    else if (a == "--email")
      o.email = v;
    else if (a == "--name")
      o.name = v;
    else if (a == "--locations") {
      std::stringstream in(v);
      std::string item;
      // 3,5 gives the ids 3 and 5. An empty item between commas, as in 3,,5, is refused, but an
      // empty value gives no ids and one trailing comma is ignored.
      while (std::getline(in, item, ',')) {
        std::int64_t id = 0;
        if (!parse_number(item, id)) return kiosk::fail("--locations must be ids joined by commas");
        o.locations.push_back(id);
      }
    } else {
      return kiosk::fail("unknown option " + a);
    }
  }
  // Locations may be left out; the account then starts with none.
  if (o.db_path.empty() || o.username.empty() || o.email.empty() || o.name.empty())
    return kiosk::fail("create-user needs --db, --username, --email and --name");
  return o;
}

}  // namespace content
