/*
 * Names each directory from a tag, the process id and a counter, so that programs running at once
 * and several directories in one test stay apart.
 */
#pragma once
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the test ends.
class TempDir {
 public:
  explicit TempDir(const std::string& tag)
      : path_(std::filesystem::temp_directory_path() /
              (tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
    // An earlier process with the same id may have left this path behind; its files must not leak
    // into the test.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }

  void write(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps line endings as given on Windows too.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  void mkdir(const std::string& name) const { std::filesystem::create_directories(path_ / name); }

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};
