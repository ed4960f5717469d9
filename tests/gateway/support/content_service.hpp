#pragma once
// Runs the project's own content service on a free port with a private
// database and media folder, seeded with the test records. Under Wine it is
// the Linux program of the build machine, started from the Windows test.
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "support/temp_dir.hpp"

#ifdef _WIN32
#include "wine/host_program.hpp"
#else
#include <sys/types.h>
#endif

namespace kiosk::testing {

class ContentService {
 public:
  // Null when the service could not be started; `error` says why.
  static std::unique_ptr<ContentService> start(const std::string& binary, const std::string& service_key,
                                               std::string& error);
  ~ContentService();

  const std::string& base_url() const { return base_url_; }

 private:
  ContentService() = default;

  TempDir dir_;
  std::string base_url_;
#ifdef _WIN32
  std::unique_ptr<host_program::Service> process_;
#else
  pid_t pid_ = -1;
  std::FILE* output_ = nullptr;
  std::thread drain_;  // keeps reading its output so it never blocks or gets SIGPIPE
#endif
};

}  // namespace kiosk::testing
