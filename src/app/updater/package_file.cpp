#include "app/updater/package_file.hpp"

#include <random>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

namespace kiosk::updater {
namespace {

// A file that did not exist before, open for writing. Under Wine the Windows
// build's exclusive stream open fails in the user's temporary folder, so there
// the file is made with the C library's exclusive create first and then
// opened; that folder is the user's own, so no one else can swap it between.
std::ofstream open_new_file(const std::filesystem::path& path) {
#ifdef _WIN32
  const int made = ::_wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (made < 0) {
    std::ofstream refused;
    refused.setstate(std::ios::failbit);
    return refused;
  }
  ::_close(made);
  return std::ofstream(path, std::ios::binary | std::ios::trunc);
#else
  return std::ofstream(path, std::ios::binary | std::ios::noreplace);
#endif
}

std::string random_suffix() {
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device source;
  std::uniform_int_distribution<int> pick(0, 35);
  std::string suffix;
  for (int i = 0; i < 12; ++i) suffix += digits[pick(source)];
  return suffix;
}

}  // namespace

Result<PackageFile> PackageFile::create() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path directory = fs::temp_directory_path(error);
  if (error) return fail("could not find the temporary directory: " + error.message());
  for (int attempt = 0; attempt < 8; ++attempt) {
    fs::path path = directory / ("velmora-kelto-update-" + random_suffix() + ".part");
    // Never an existing file: another user's file of that name is not ours to write.
    std::ofstream out = open_new_file(path);
    if (!out) continue;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
    PackageFile file(std::move(path), std::move(out));
    if (error) return fail("could not restrict the update file to this user: " + error.message());
    return file;
  }
  return fail("could not create the update file in " + directory.string());
}

PackageFile::PackageFile(PackageFile&& other) noexcept : path_(std::move(other.path_)), out_(std::move(other.out_)) {
  other.path_.clear();
}

PackageFile::~PackageFile() {
  out_.close();
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove(path_, ignored);
}

Result<void> PackageFile::finish_writing() {
  out_.flush();
  const bool written = static_cast<bool>(out_);
  out_.close();
  if (!written || out_.fail()) return fail("could not write the update to " + path_.string());
  return {};
}

Result<std::vector<std::uint8_t>> PackageFile::read_all() const {
  std::error_code error;
  const auto size = std::filesystem::file_size(path_, error);
  if (error) return fail("could not read the update file: " + error.message());
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream in(path_, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in || in.gcount() != static_cast<std::streamsize>(bytes.size()) || in.peek() != std::char_traits<char>::eof()) {
    return fail("could not read the update file " + path_.string());
  }
  return bytes;
}

}  // namespace kiosk::updater
