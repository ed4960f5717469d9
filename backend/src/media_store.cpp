#include "media_store.hpp"

#include <sodium.h>
#include <vips/vips.h>

#include <cmath>
#include <fstream>
#include <vector>

namespace content {
namespace {

std::string random_hash() {
  unsigned char bytes[12];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

std::string extension_for(const std::string& mime) {
  if (mime == "image/png") return ".png";
  if (mime == "image/jpeg") return ".jpg";
  if (mime == "image/webp") return ".webp";
  if (mime == "image/gif") return ".gif";
  return ".bin";
}

kiosk::Result<void> write_file(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) return kiosk::fail("cannot write " + path.string());
  return {};
}

double kilobytes(std::size_t bytes) { return std::round(bytes / 10.24) / 100.0; }

struct VipsImage_ {
  VipsImage* image = nullptr;
  ~VipsImage_() {
    if (image) g_object_unref(image);
  }
};

// Saves a reduced copy in the original's format; answers its format entry.
kiosk::Result<kiosk::Json> save_format(const std::filesystem::path& dir, const std::string& prefix,
                                       const std::string& hash, const std::string& ext, const std::string& mime,
                                       VipsImage* image, const std::string& original_name) {
  void* buffer = nullptr;
  size_t length = 0;
  int rc = -1;
  if (mime == "image/png") rc = vips_pngsave_buffer(image, &buffer, &length, nullptr);
  else if (mime == "image/jpeg") rc = vips_jpegsave_buffer(image, &buffer, &length, "Q", 85, nullptr);
  else if (mime == "image/webp") rc = vips_webpsave_buffer(image, &buffer, &length, nullptr);
  else rc = vips_pngsave_buffer(image, &buffer, &length, nullptr);
  if (rc != 0) {
    vips_error_clear();
    return kiosk::fail("cannot encode the " + prefix + " format");
  }
  std::string name = prefix + "_" + hash + ext;
  auto written = write_file(dir / name, buffer, length);
  g_free(buffer);
  if (!written) return kiosk::fail(written.error());
  return kiosk::Json{{"name", prefix + "_" + original_name},
                     {"hash", prefix + "_" + hash},
                     {"ext", ext},
                     {"mime", mime},
                     {"width", vips_image_get_width(image)},
                     {"height", vips_image_get_height(image)},
                     {"size", kilobytes(length)},
                     {"url", "/uploads/" + name}};
}

}  // namespace

kiosk::Result<void> init_images(const char* argv0) {
  if (VIPS_INIT(argv0 ? argv0 : "kiosk-content-service") != 0) return kiosk::fail("cannot start libvips");
  vips_concurrency_set(1);
  vips_cache_set_max(0);
  return {};
}

std::optional<std::string> sniff_image_type(const std::string& b) {
  if (b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "image/png";
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
      static_cast<unsigned char>(b[2]) == 0xFF)
    return "image/jpeg";
  if (b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0) return "image/webp";
  if (b.size() >= 6 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0)) return "image/gif";
  return std::nullopt;
}

std::string mime_for_extension(const std::string& ext) {
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".webp") return "image/webp";
  if (ext == ".gif") return "image/gif";
  return "application/octet-stream";
}

kiosk::Result<kiosk::Json> MediaStore::store(const std::string& original_name, const std::string& bytes,
                                             const std::string& declared_type) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  auto sniffed = sniff_image_type(bytes);
  std::string mime = sniffed ? *sniffed : (declared_type.empty() ? "application/octet-stream" : declared_type);
  std::string hash = random_hash();
  std::string ext = extension_for(sniffed ? *sniffed : std::string());
  std::string name = hash + ext;
  if (auto ok = write_file(dir_ / name, bytes.data(), bytes.size()); !ok) return kiosk::fail(ok.error());

  kiosk::Json file{{"name", original_name.empty() ? name : original_name},
                   {"hash", hash},
                   {"ext", ext},
                   {"mime", mime},
                   {"width", nullptr},
                   {"height", nullptr},
                   {"size", kilobytes(bytes.size())},
                   {"url", "/uploads/" + name},
                   {"formats", kiosk::Json::object()}};
  if (!sniffed || *sniffed == "image/gif") return file;

  VipsImage_ original;
  original.image = vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr);
  if (!original.image) {
    vips_error_clear();
    return file;  // not decodable: kept as a plain file
  }
  int width = vips_image_get_width(original.image), height = vips_image_get_height(original.image);
  file["width"] = width;
  file["height"] = height;
  struct Spec {
    const char* prefix;
    int width, height;
  };
  const Spec specs[] = {{"thumbnail", 245, 156}, {"small", 500, 500}};
  for (const auto& spec : specs) {
    bool larger = std::string(spec.prefix) == "thumbnail" ? (width > spec.width || height > spec.height)
                                                          : width > spec.width;
    if (!larger) continue;
    VipsImage_ reduced;
    int rc = std::string(spec.prefix) == "thumbnail"
                 ? vips_thumbnail_buffer(const_cast<char*>(bytes.data()), bytes.size(), &reduced.image, spec.width,
                                         "height", spec.height, "size", VIPS_SIZE_DOWN, nullptr)
                 : vips_thumbnail_buffer(const_cast<char*>(bytes.data()), bytes.size(), &reduced.image, spec.width,
                                         "height", 100000, "size", VIPS_SIZE_DOWN, nullptr);
    if (rc != 0) {
      vips_error_clear();
      continue;
    }
    auto entry = save_format(dir_, spec.prefix, hash, ext, mime, reduced.image, original_name);
    if (!entry) {
      discard(file);
      return kiosk::fail(entry.error());
    }
    file["formats"][spec.prefix] = *entry;
  }
  return file;
}

void MediaStore::discard(const kiosk::Json& file) {
  std::error_code ec;
  auto remove_url = [&](const kiosk::Json& entry) {
    if (!entry.is_object() || !entry.contains("url") || !entry["url"].is_string()) return;
    std::string url = entry["url"];
    if (auto path = resolve(url.substr(url.rfind('/') + 1))) std::filesystem::remove(*path, ec);
  };
  remove_url(file);
  if (file.contains("formats") && file["formats"].is_object())
    for (const auto& [_, entry] : file["formats"].items()) remove_url(entry);
}

std::optional<std::filesystem::path> MediaStore::resolve(const std::string& name) const {
  if (name.empty() || name.front() == '.' || name.size() > 200) return std::nullopt;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.';
    if (!ok) return std::nullopt;
  }
  if (name.find("..") != std::string::npos) return std::nullopt;
  return dir_ / name;
}

kiosk::Result<std::string> make_png(int width, int height, unsigned rgb) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // A soft diagonal band so the reduced copies are visibly the same picture.
      double shade = 0.75 + 0.25 * std::sin((x + y) * 0.05);
      unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      p[0] = static_cast<unsigned char>(((rgb >> 16) & 0xFF) * shade);
      p[1] = static_cast<unsigned char>(((rgb >> 8) & 0xFF) * shade);
      p[2] = static_cast<unsigned char>((rgb & 0xFF) * shade);
    }
  VipsImage* image = vips_image_new_from_memory(pixels.data(), pixels.size(), width, height, 3, VIPS_FORMAT_UCHAR);
  if (!image) return kiosk::fail("cannot make image");
  void* buffer = nullptr;
  size_t length = 0;
  int rc = vips_pngsave_buffer(image, &buffer, &length, nullptr);
  g_object_unref(image);
  if (rc != 0) {
    vips_error_clear();
    return kiosk::fail("cannot encode image");
  }
  std::string out(static_cast<const char*>(buffer), length);
  g_free(buffer);
  return out;
}

}  // namespace content
