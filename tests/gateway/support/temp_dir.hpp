#pragma once
// A fresh directory under the system's temporary directory, removed at the end.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>

#include "gateway/random_text.hpp"

namespace kiosk::testing {

class TempDir {
 public:
  TempDir() : path_(std::filesystem::temp_directory_path() / ("gateway-test-" + random_alphanumeric(10))) {
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Points the system temporary directory (TMPDIR; on Windows TMP, the first
// that GetTempPath reads) somewhere else for a while.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const std::filesystem::path& path) {
    if (const char* previous = std::getenv(name)) previous_ = previous;
    set(path.string().c_str());
  }
  ~ScopedTmpdir() { set(previous_ ? previous_->c_str() : nullptr); }
  ScopedTmpdir(const ScopedTmpdir&) = delete;
  ScopedTmpdir& operator=(const ScopedTmpdir&) = delete;

 private:
#ifdef _WIN32
  static constexpr const char* name = "TMP";
  static void set(const char* value) { ::_putenv_s(name, value ? value : ""); }  // "" removes it
#else
  static constexpr const char* name = "TMPDIR";
  static void set(const char* value) { value ? ::setenv(name, value, 1) : ::unsetenv(name); }
#endif
  std::optional<std::string> previous_;
};

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace kiosk::testing
