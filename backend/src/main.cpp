// kiosk-content-service: the local content service the kiosk talks to.
#include <malloc.h>
#include <sodium.h>
#include <sys/resource.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "auth_tokens.hpp"
#include "content_service.hpp"
#include "event_server.hpp"
#include "http_routes.hpp"
#include "media_store.hpp"
#include "migrate.hpp"
#include "record_writer.hpp"
#include "service_options.hpp"

namespace {

constexpr const char* kUsage =
    "usage: kiosk-content-service [--host H] [--port P] --db FILE --media-dir DIR [--seed demo|test|FILE.json]\n"
    "                             [--test-hooks] [--token-lifetime SECONDS] [--face-threshold X]\n"
    "                             [--max-connections N] [--max-connections-per-address N]\n"
    "                             [--request-deadline SECONDS]\n"
    "       kiosk-content-service create-user --db FILE --username U --email E --name N --locations 1,2\n"
    "secrets come from CONTENT_SERVICE_KEY and CONTENT_JWT_SECRET; create-user reads the password from stdin\n";

int create_user(const std::vector<std::string>& args) {
  auto options = content::read_create_user_options(args);
  if (!options) {
    std::cerr << options.error() << "\n" << kUsage;
    return 2;
  }
  std::string password;
  std::getline(std::cin, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.empty()) {
    std::cerr << "create-user: no password on standard input\n";
    return 2;
  }
  auto db = content::Database::open(options->db_path);
  if (!db) {
    std::cerr << db.error() << "\n";
    return 1;
  }
  const auto& schema = content::Schema::instance();
  if (auto made = content::migrate(*db, schema); !made) {
    std::cerr << made.error() << "\n";
    return 1;
  }
  auto hash = content::hash_password(password);
  if (!hash) {
    std::cerr << hash.error() << "\n";
    return 1;
  }
  kiosk::Json data{{"username", options->username},
                   {"email", options->email},
                   {"name", options->name},
                   {"password", *hash},
                   {"locations", options->locations}};
  content::RecordWriter writer(*db, schema);
  auto id = writer.save(*schema.find("users"), std::nullopt, data, {}, content::WriteOptions{true});
  if (!id) {
    std::cerr << "create-user: " << id.error().message << "\n";
    return 1;
  }
  std::cout << "created user " << *id << " (" << options->username << ")\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // glibc gives each thread that allocates an arena of its own: two serve the
  // service's few workers as fast and hold less.
  mallopt(M_ARENA_MAX, 2);  // NOLINT(concurrency-mt-unsafe): before any thread starts
  // A block of 128 KiB or more (an answer, a long text of a record being read, a picture) gets
  // pages of its own, handed back as soon as it is freed; glibc would otherwise raise this bound
  // to the largest block freed and keep such blocks in its heap, where they stay after a burst.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // NOLINT(concurrency-mt-unsafe)
  std::vector<std::string> args(argv + 1, argv + argc);
  if (sodium_init() < 0) {
    std::cerr << "cannot initialise libsodium\n";
    return 1;
  }
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (!args.empty() && args[0] == "create-user") return create_user({args.begin() + 1, args.end()});

  auto options = content::read_service_options(args);
  if (!options) {
    std::cerr << "kiosk-content-service: " << options.error() << "\n" << kUsage;
    return 2;
  }
  if (auto images = content::init_images(argv[0]); !images) {
    std::cerr << images.error() << "\n";
    return 1;
  }
  auto service = content::ContentService::open(*options);
  if (!service) {
    std::cerr << "kiosk-content-service: " << service.error() << "\n";
    return 1;
  }
  content::ConnectionLimits limits;
  limits.most_open = static_cast<std::size_t>(options->max_connections);
  limits.most_per_address = static_cast<std::size_t>(options->max_connections_per_address);
  limits.request_deadline = std::chrono::seconds(options->request_deadline_seconds);
  // Every open connection is a descriptor: take what the system allows.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  content::TestHooks hooks;
  const content::HttpRoutes routes(**service, options->test_hooks ? &hooks : nullptr);
  content::EventServer server(limits, routes);
  const int port = server.bind(options->host, options->port);
  if (port < 0) {
    std::cerr << "kiosk-content-service: cannot listen on " << options->host << ":" << options->port << "\n";
    return 1;
  }
  std::printf("kiosk-content-service listening on http://%s:%d\n", options->host.c_str(), port);
  std::fflush(stdout);
  return server.run() ? 0 : 1;
}
