#pragma once
// Runs the project's own content service on a free port with a private
// database and media folder, seeded with the test records.
#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "support/temp_dir.hpp"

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
  pid_t pid_ = -1;
  std::string base_url_;
  std::FILE* output_ = nullptr;
  std::thread drain_;  // keeps reading its output so it never blocks or gets SIGPIPE
};

}  // namespace kiosk::testing
