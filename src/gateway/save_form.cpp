/*
 * Builds the multipart parts of a save from the request body and the files its data URLs were
 * written to. Files are read whole into memory, and the remaining fields follow as one JSON part.
 * A read or serialization error ends the build and drops the parts gathered so far.
 */
#include "gateway/save_form.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <memory>

#include "gateway/json_compare.hpp"
#include "gateway/mime_table.hpp"
#include "gateway/random_text.hpp"

namespace kiosk {
namespace {

Result<std::string> read_whole_file(const std::filesystem::path& path) {
#ifdef _WIN32
  std::FILE* opened = ::_wfopen(path.c_str(), L"rb");  // Windows paths are wide
#else
  std::FILE* opened = std::fopen(path.c_str(), "rb");
#endif
  // Closes the file on every return; after a failed open the pointer is null and fclose is not
  // called.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened, &std::fclose);
  if (!file) return fail(std::string("Failed to open file: ") + std::generic_category().message(errno));
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    bytes.append(buffer, got);
    // A short read means end of file or an error, told apart by ferror below. A file of exactly
    // 65536 bytes takes a second read, which returns 0.
    if (got < sizeof buffer) break;
  }
  if (std::ferror(file.get()))
    return fail(std::string("Failed to read file: ") + std::generic_category().message(errno));
  return bytes;
}

std::string extension_of(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // path.extension() keeps its dot, but the MIME table lists "png", not ".png".
  if (!extension.empty()) extension.erase(0, 1);
  return extension;
}

}  // namespace

Result<std::vector<FormPart>> build_save_form(const Json& body, const StoredFiles& stored, const std::string& entity) {
  std::vector<FormPart> parts;
  Json data = Json::object();
  // A body that is not an object, null included, gives just the data part with an empty object.
  if (body.is_object()) {
    // StoredFiles is a std::map: its order is the ascending key order.
    for (const auto& [key, path] : stored) {
      auto bytes = read_whole_file(path);
      if (!bytes) return fail(bytes.error());
      parts.push_back(FormPart{"files." + key, random_file_name(entity), mime_for_extension(extension_of(path)),
                               std::move(*bytes)});
    }
    for (const auto& [key, value] : body.items()) {
      if (!stored.contains(key)) data[key] = value;
    }
  }
  try {
    parts.push_back(FormPart{"data", std::nullopt, std::nullopt, sorted_json_text(data)});
  } catch (const Json::exception& error) {
    return fail(std::string("Failed to serialize data object: ") + error.what());
  }
  return parts;
}

}  // namespace kiosk
