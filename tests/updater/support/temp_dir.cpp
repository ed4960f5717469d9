/*
 * Creates a uniquely named folder and removes it with the object, and reads and writes whole files
 * as raw bytes.
 */
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace kiosk::test {

TempDir::TempDir() {
#ifdef _WIN32
  // No mkdtemp: a random name, taken only if the directory did not exist.
  std::random_device random;
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const auto candidate = std::filesystem::temp_directory_path() / ("updater-test-" + std::to_string(random()));
    // create_directory returns false for a folder that already exists, which leads to another
    // random name.
    if (std::filesystem::create_directory(candidate)) path_ = candidate;
  }
  if (path_.empty()) throw std::runtime_error("no fresh temporary directory");
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "updater-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters, so it needs a mutable string.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

TempDir::~TempDir() {
  // Taking an error code keeps remove_all from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, std::string_view content) {
  // Binary mode keeps newlines as they are on Windows, so signed bytes stay the same.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

}  // namespace kiosk::test
