/*
 * Stores uploaded bytes under generated names, adds reduced copies for pictures and describes the
 * result as a JSON object. store decides the type from the leading bytes, writes the original,
 * then has reduce_picture make the copies. discard takes that same object and removes the files it
 * lists, finding each through resolve, which admits only plain file names. init_images must run
 * before pictures are handled, and libsodium must be initialised before names are drawn.
 */
#include "media_store.hpp"

#include "image_formats.hpp"

#include <sodium.h>
#include <vips/vips.h>

#include <cmath>
#include <fstream>
#include <vector>

namespace content {
namespace {

// 12 random bytes give 24 lowercase hex digits, the length kit_log_names.hpp names as a stored
// file's hash; the two must change together. The extra char holds the terminating zero.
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
  // A failed open also leaves the stream in a failed state, so this one test covers opening and
  // writing.
  if (!out) return kiosk::fail("cannot write " + path.string());
  return {};
}

// Units of 1024 bytes, rounded to two decimals: 1536 bytes / 10.24 is 150, which gives 1.5.
double kilobytes(std::size_t bytes) {
  return std::round(static_cast<double>(bytes) / 10.24) / 100.0;
}

}  // namespace

kiosk::Result<void> init_images(const char* argv0) {
  if (VIPS_INIT(argv0 ? argv0 : "kiosk-content-service") != 0) return kiosk::fail("cannot start libvips");
  // Each libvips operation gets one worker thread, and with the cache limit at zero no finished
  // operations are held in memory between pictures.
  vips_concurrency_set(1);
  vips_cache_set_max(0);
  return {};
}

std::optional<std::string> sniff_image_type(const std::string& b) {
  if (b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "image/png";
  // The casts matter where char is signed: 0xFF would read as -1 and never equal 0xFF.
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
      static_cast<unsigned char>(b[2]) == 0xFF)
    return "image/jpeg";
  // Bytes 4 to 7 hold the RIFF length and are skipped. RIFF alone is not enough, since other
  // formats such as WAV start with it too.
  if (b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0) return "image/webp";
  if (b.size() >= 6 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0)) return "image/gif";
  return std::nullopt;
}

// Maps back what extension_for gives, and also accepts .jpeg; .bin falls through to the generic
// type.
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
  // The error code is not looked at here: if the directory is missing, the write below fails and
  // reports it.
  std::filesystem::create_directories(dir_, ec);
  auto sniffed = sniff_image_type(bytes);
  // The type found in the bytes wins over the declared one, which is used only when the bytes are
  // not recognised.
  std::string mime = sniffed ? *sniffed : (declared_type.empty() ? "application/octet-stream" : declared_type);
  std::string hash = random_hash();
  // The declared type never picks the extension: unrecognised bytes get .bin even when declared as
  // image/png.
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
  // GIFs and unrecognised files are kept as they came, with null width and height and no copies.
  if (!sniffed || *sniffed == "image/gif") return file;

  auto picture = reduce_picture(bytes, *sniffed);
  if (!picture) {
    // The original is already on disk, so it is removed before the error is returned.
    discard(file);
    return kiosk::fail(picture.error());
  }
  if (!*picture) return file;  // not decodable: kept as a plain file
  file["width"] = (*picture)->width;
  file["height"] = (*picture)->height;
  for (const auto& copy : (*picture)->copies) {
    // A copy with prefix small of ab12.png is called small_ab12.png, so the original's hash can be
    // found in the copy's name as well.
    std::string copy_name = copy.prefix + "_" + name;
    if (auto written = write_file(dir_ / copy_name, copy.bytes.data(), copy.bytes.size()); !written) {
      discard(file);
      return kiosk::fail(written.error());
    }
    file["formats"][copy.prefix] = kiosk::Json{{"name", copy.prefix + "_" + original_name},
                                               {"hash", copy.prefix + "_" + hash},
                                               {"ext", ext},
                                               {"mime", mime},
                                               {"width", copy.width},
                                               {"height", copy.height},
                                               {"size", kilobytes(copy.bytes.size())},
                                               {"url", "/uploads/" + copy_name}};
  }
  return file;
}

// Errors from the removal are ignored, so a file that is already gone does not stop the rest from
// being removed.
void MediaStore::discard(const kiosk::Json& file) {
  std::error_code ec;
  auto remove_url = [&](const kiosk::Json& entry) {
    if (!entry.is_object() || !entry.contains("url") || !entry["url"].is_string()) return;
    std::string url = entry["url"];
    // Only the part after the last slash is used. Without a slash, rfind gives npos, and adding
    // one wraps to 0, so the whole string is taken.
    if (auto path = resolve(url.substr(url.rfind('/') + 1))) std::filesystem::remove(*path, ec);
  };
  remove_url(file);
  if (file.contains("formats") && file["formats"].is_object())
    for (const auto& [_, entry] : file["formats"].items()) remove_url(entry);
}

// Allows up to 200 letters, digits, underscores, hyphens and dots, which rules out path
// separators. A leading dot or two dots in a row are refused as well, so "a..b" gives nothing. It
// does not check that the file exists.
std::optional<std::filesystem::path> MediaStore::resolve(const std::string& name) const {
  if (name.empty() || name.front() == '.' || name.size() > 200) return std::nullopt;
  for (char c : name) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    if (!ok) return std::nullopt;
  }
  if (name.find("..") != std::string::npos) return std::nullopt;
  return dir_ / name;
}

kiosk::Result<std::string> make_png(int width, int height, unsigned rgb) {
  // Three bytes a pixel, in the order red, green, blue. The cast comes first so that the product
  // is worked out in size_t rather than int.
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
  // libvips does not copy the pixels, so the vector must live until the image has been encoded and
  // released.
  VipsImage* image = vips_image_new_from_memory(pixels.data(), pixels.size(), width, height, 3, VIPS_FORMAT_UCHAR);
  if (!image) return kiosk::fail("cannot make image");
  void* buffer = nullptr;
  size_t length = 0;
  int rc = vips_pngsave_buffer(image, &buffer, &length, nullptr);
  // Released before the result is tested, so both outcomes free the image.
  g_object_unref(image);
  if (rc != 0) {
    // libvips gathers messages in a shared error buffer; clearing it keeps this one from turning
    // up in a later error.
    vips_error_clear();
    return kiosk::fail("cannot encode image");
  }
  // The encoded bytes belong to GLib's allocator, so they are copied out before g_free.
  std::string out(static_cast<const char*>(buffer), length);
  g_free(buffer);
  return out;
}

}  // namespace content
