/*
 * Starts the service as a child process and learns its address from its output. The child's
 * standard output goes into a pipe, which is read until a line announces the address; a thread
 * then takes over the reading. On an early return, the destructor cleans up whatever was already
 * set up.
 */
#include "support/content_service.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

extern char** environ;

namespace kiosk::testing {

std::unique_ptr<ContentService> ContentService::start(const std::string& binary, const std::string& service_key,
                                                      std::string& error) {
  std::unique_ptr<ContentService> service(new ContentService());
  const std::string db = (service->dir_.path() / "content.db").string();
  const std::string media = (service->dir_.path() / "media").string();
  std::filesystem::create_directories(media);

  std::vector<std::string> args = {binary, "--host",      "127.0.0.1", "--port", "0",   "--db",
                                   db,     "--media-dir", media,       "--seed", "test"};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // Inherited CONTENT_ settings are left out, so the surrounding shell cannot change how the
  // service behaves in a test.
  std::vector<std::string> env_text = {"CONTENT_SERVICE_KEY=" + service_key,
                                       "CONTENT_JWT_SECRET=gateway-test-" + random_alphanumeric(24)};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (!entry.starts_with("CONTENT_")) env_text.push_back(entry);
  }
  // Pointers are taken only once env_text is complete, since growing the vector could move the
  // strings.
  std::vector<char*> envp;
  for (auto& entry : env_text) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int out[2];
  if (::pipe(out) != 0) {
    error = "pipe failed";
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  const int spawned = posix_spawn(&service->pid_, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  // The parent closes its own write end next; otherwise the read loop would never reach end of
  // file if the service died.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    // Keeps the destructor from signalling a process that was never started.
    service->pid_ = -1;
    error = "cannot start " + binary;
    return nullptr;
  }

  service->output_ = ::fdopen(out[0], "r");
  char line[512];
  const std::string marker = "listening on ";
  while (std::fgets(line, sizeof line, service->output_)) {
    std::string text = line;
    if (const auto at = text.find(marker); at != std::string::npos) {
      text = text.substr(at + marker.size());
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      service->base_url_ = text;
      service->drain_ = std::thread([output = service->output_] {
        char rest[512];
        while (std::fgets(rest, sizeof rest, output)) {
        }
      });
      return service;
    }
  }
  error = "the content service ended before it was ready";
  return nullptr;
}

ContentService::~ContentService() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  // The join can finish because the service's exit closes the pipe. The stream is closed last, as
  // the thread reads from it.
  if (drain_.joinable()) drain_.join();
  if (output_) std::fclose(output_);
}

}  // namespace kiosk::testing
