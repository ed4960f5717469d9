/*
 * Starts the Linux service from a Windows test by running it through the `env` command, which sets
 * its environment. Paths are converted between their Windows and Unix forms on the way, and the
 * base URL is taken from the line in which the service announces its address.
 */
#include <string_view>
#include <vector>

#include "support/content_service.hpp"

namespace kiosk::testing {

namespace {

// The CONTENT_ settings of this process's environment, which the service
// would read too.
std::vector<std::string> inherited_settings() {
  std::vector<std::string> names;
  char* block = GetEnvironmentStringsA();
  // The block is a run of zero-terminated strings that ends with an empty one, so each step skips
  // the text and its terminator.
  for (const char* entry = block; entry && *entry; entry += std::string_view(entry).size() + 1) {
    const std::string_view text(entry);
    if (text.starts_with("CONTENT_")) names.emplace_back(text.substr(0, text.find('=')));
  }
  if (block) FreeEnvironmentStringsA(block);
  return names;
}

}  // namespace

std::unique_ptr<ContentService> ContentService::start(const std::string& binary, const std::string& service_key,
                                                      std::string& error) {
  std::unique_ptr<ContentService> service(new ContentService());
  // An empty conversion result is taken to mean that the test is not running under Wine.
  const std::string dir = host_program::unix_path(service->dir_.path());
  if (dir.empty()) {
    error = "the content service is a Linux program: run the test under Wine";
    return nullptr;
  }
  if (!std::filesystem::exists(host_program::windows_path(binary))) {
    error = "no content service at " + binary + " (scripts/build-windows builds it)";
    return nullptr;
  }
  std::filesystem::create_directories(service->dir_.path() / "media");

  // Order matters to `env`: the -u options come first, then the assignments, then the program with
  // its arguments.
  std::vector<std::string> argv = {"env"};
  for (const auto& name : inherited_settings()) argv.insert(argv.end(), {"-u", name});
  argv.insert(argv.end(),
              {"CONTENT_SERVICE_KEY=" + service_key, "CONTENT_JWT_SECRET=gateway-test-" + random_alphanumeric(24),
               binary, "--host", "127.0.0.1", "--port", "0", "--db", dir + "/content.db", "--media-dir", dir + "/media",
               "--seed", "test"});
  service->process_ = std::make_unique<host_program::Service>(argv, service->dir_.path());

  const std::string marker = "listening on ";
  const auto line = service->process_->wait_for_line(marker);
  if (!line) {
    error = "the content service ended before it was ready: " + service->process_->errors();
    return nullptr;
  }
  service->base_url_ = line->substr(line->find(marker) + marker.size());
  while (!service->base_url_.empty() && service->base_url_.back() == '\r') service->base_url_.pop_back();
  return service;
}

// Members are destroyed in reverse order of declaration, so the process object goes before the
// temporary folder it uses.
ContentService::~ContentService() = default;

}  // namespace kiosk::testing
