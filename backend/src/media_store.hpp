#pragma once
// Uploaded files under the media directory, with generated names, and the
// reduced copies (thumbnail: fits 245x156; small: 500 wide) of images that
// are larger than those sizes.
#include <filesystem>
#include <optional>
#include <string>

#include "common/result.hpp"

namespace content {

inline constexpr std::size_t kMaxUploadBytes = std::size_t{20} * 1024 * 1024;

class MediaStore {
 public:
  explicit MediaStore(std::filesystem::path dir) : dir_(std::move(dir)) {}

  // Writes the file and its formats; answers the media object to store.
  kiosk::Result<kiosk::Json> store(const std::string& original_name, const std::string& bytes,
                                   const std::string& declared_type);
  // Removes a stored file and its formats (after a failed write).
  void discard(const kiosk::Json& file);
  // The file under the media dir for a served name; nothing for names that
  // could leave it.
  std::optional<std::filesystem::path> resolve(const std::string& name) const;
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// image/png, image/jpeg, image/webp or image/gif from the leading bytes.
std::optional<std::string> sniff_image_type(const std::string& bytes);
std::string mime_for_extension(const std::string& ext);
// Makes a PNG of the given size and colour (seed pictures).
kiosk::Result<std::string> make_png(int width, int height, unsigned rgb);
// Initialises libvips once per process.
kiosk::Result<void> init_images(const char* argv0);

}  // namespace content
