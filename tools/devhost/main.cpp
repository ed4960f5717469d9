// devhost: serves the page and its commands on 127.0.0.1 for development and
// browser tests.
#include <cstdio>
#include <string>
#include <vector>

#include "app/dispatcher.hpp"
#include "devhost_options.hpp"
#include "devhost_server.hpp"

// Exits with 2 for bad options, and with 1 when binding or serving fails.
int main(int argc, char** argv) {
  using namespace kiosk;
  auto options = devhost::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    std::fprintf(stderr, "devhost: %s\n%s\n", options.error().c_str(), devhost::kUsage);
    return 2;
  }
  devhost::Server server(make_command_bodies(options->settings), 16);
  auto port = server.bind(options->port);
  if (!port) {
    std::fprintf(stderr, "devhost: %s\n", port.error().c_str());
    return 1;
  }
  // Printed after binding, so with --port 0 this line tells the caller the real port.
  std::printf("devhost listening on http://127.0.0.1:%d\n", *port);
  // Piped output is fully buffered, and run() blocks; unflushed, the line would not reach a
  // waiting reader.
  std::fflush(stdout);
  return server.run() ? 0 : 1;
}
