#include "gateway/upload_files.hpp"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <vector>

#include "gateway/data_url.hpp"
#include "gateway/mime_table.hpp"
#include "gateway/random_text.hpp"

namespace kiosk {
namespace {

// The key goes into a file name: anything that could make it a path (a
// separator, "..") or an invalid name is replaced.
std::string file_name_safe(std::string_view key) {
  std::string out;
  for (const char c : key) {
    const auto byte = static_cast<unsigned char>(c);
    const bool keep = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                      byte == '-' || byte == '_';
    out += keep ? c : '_';
  }
  return out;
}

#ifdef _WIN32
// Binary, and not inherited by the processes this one starts (O_CLOEXEC's
// counterpart); the user's temporary folder keeps it to this user.
int create_exclusive(const std::filesystem::path& path) {
  return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
long long write_some(int fd, std::string_view bytes) {
  return ::_write(fd, bytes.data(), static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30)));
}
int close_file(int fd) {
  return ::_close(fd);
}
#else
int create_exclusive(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}
long long write_some(int fd, std::string_view bytes) {
  return ::write(fd, bytes.data(), bytes.size());
}
int close_file(int fd) {
  return ::close(fd);
}
#endif

// Creates a new file only readable by this user; never opens an existing one.
Result<std::pair<int, std::filesystem::path>> create_unique_file(const std::filesystem::path& directory,
                                                                 const std::string& key, const std::string& extension) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    auto path = directory / ("temp_" + file_name_safe(key) + "_" + random_alphanumeric(10) + "." + extension);
    const int fd = create_exclusive(path);
    if (fd >= 0) return std::pair{fd, std::move(path)};
    if (errno != EEXIST) break;
  }
  return fail("Failed to create temp file");
}

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long long written = write_some(fd, bytes);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return fail("Failed to write to temp file");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

Result<std::filesystem::path> store_one(const DataUrlContent& data_url, const std::string& key,
                                        const std::filesystem::path& directory) {
  auto file = create_unique_file(directory, key, extension_for_mime(data_url.mime));
  if (!file) return fail(file.error());
  auto written = write_all(file->first, data_url.bytes);
  const bool closed = close_file(file->first) == 0;
  if (!written) return fail(written.error());
  if (!closed) return fail("Failed to write to temp file");
  return file->second;
}

}  // namespace

Result<StoredFiles> store_data_url_fields(Json& body, const std::filesystem::path& directory) {
  StoredFiles stored;
  if (!body.is_object()) return stored;
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  std::ranges::sort(keys);
  for (const auto& key : keys) {
    Json& value = body[key];
    if (!value.is_string()) continue;
    // Only a whole data URL is a photo; other text, "data: 12/05" say, is sent as it is.
    const auto data_url = read_page_data_url(value.get_ref<const std::string&>());
    if (!data_url) continue;
    auto path = store_one(*data_url, key, directory);
    if (!path) return fail(path.error());
    value = path->string();
    stored.emplace(key, *path);
  }
  return stored;
}

Result<StoredFiles> store_data_url_fields(Json& body) {
  std::error_code error;
  auto directory = std::filesystem::temp_directory_path(error);
  if (error) return fail("Failed to create temp file");
  return store_data_url_fields(body, directory);
}

}  // namespace kiosk
