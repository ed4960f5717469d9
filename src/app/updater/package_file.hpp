#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/result.hpp"

namespace kiosk::updater {

// A downloaded update package, kept in a new file of its own in the system's
// temporary directory (readable and writable by this user alone) instead of in
// memory. The file is removed when this goes.
class PackageFile {
 public:
  static Result<PackageFile> create();

  PackageFile(PackageFile&& other) noexcept;
  PackageFile& operator=(PackageFile&&) = delete;
  PackageFile(const PackageFile&) = delete;
  ~PackageFile();

  const std::filesystem::path& path() const { return path_; }
  std::ofstream& out() { return out_; }

  // Ends the writing; an error text when the bytes did not all reach the file.
  Result<void> finish_writing();

  // The whole file, once written.
  Result<std::vector<std::uint8_t>> read_all() const;

 private:
  PackageFile(std::filesystem::path path, std::ofstream out) : path_(std::move(path)), out_(std::move(out)) {}

  std::filesystem::path path_;
  std::ofstream out_;
};

}  // namespace kiosk::updater
