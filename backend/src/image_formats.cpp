#include "image_formats.hpp"

#include <vips/vips.h>

#include <utility>

#include "media_store.hpp"
#include "request_limits.hpp"

namespace content {
namespace {

class Image {
 public:
  Image() = default;
  explicit Image(VipsImage* image) : image_(image) {}
  Image(Image&& other) noexcept : image_(std::exchange(other.image_, nullptr)) {}
  Image& operator=(Image&& other) noexcept {
    std::swap(image_, other.image_);
    return *this;
  }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image() {
    if (image_) g_object_unref(image_);
  }
  VipsImage* get() const { return image_; }
  explicit operator bool() const { return image_ != nullptr; }
  int width() const { return vips_image_get_width(image_); }
  int height() const { return vips_image_get_height(image_); }

 private:
  VipsImage* image_ = nullptr;
};

// A libvips call's output, or nothing when it failed (its message dropped).
Image made(int rc, VipsImage* out) {
  if (rc == 0 && out) return Image(out);
  if (out) g_object_unref(out);
  vips_error_clear();
  return Image();
}

// For operations that write their output through a pointer: the call must run
// before the output is read, which function arguments do not promise.
template <class Call>
Image made_by(Call call) {
  VipsImage* out = nullptr;
  const int rc = call(&out);
  return made(rc, out);
}

Image in_memory(const Image& image) {
  if (!image) return Image();
  VipsImage* out = vips_image_copy_memory(image.get());
  return made(out ? 0 : -1, out);
}

struct Spec {
  const char* prefix;
  int width, height;
  bool width_only;  // small: only a wider picture gets one
  bool fits(int w, int h) const { return width_only ? w <= width : (w <= width && h <= height); }
};
constexpr Spec kSmall{"small", 500, 100000, true};
constexpr Spec kThumbnail{"thumbnail", 245, 156, false};

// The thumbnail operation on the upload, or on the picture decoded from it:
// built, it already has the copy's size; its pixels are made only when it runs.
Image thumbnail_of_upload(const std::string& bytes, const Spec& spec) {
  return made_by([&](VipsImage** out) {
    return vips_thumbnail_buffer(const_cast<char*>(bytes.data()), bytes.size(), out, spec.width, "height", spec.height,
                                 "size", VIPS_SIZE_DOWN, nullptr);
  });
}

Image thumbnail_of(const Image& decoded, const Spec& spec) {
  return made_by([&](VipsImage** out) {
    return vips_thumbnail_image(decoded.get(), out, spec.width, "height", spec.height, "size", VIPS_SIZE_DOWN, nullptr);
  });
}

// `source` scaled to exactly width x height, as the thumbnail operation scales.
Image scaled(const Image& source, int width, int height) {
  Image image = made_by([&](VipsImage** out) {
    return vips_thumbnail_image(source.get(), out, width, "height", height, "size", VIPS_SIZE_FORCE, nullptr);
  });
  if (image && (image.width() != width || image.height() != height)) return Image();
  return image;
}

// An 8-bit picture whose alpha is 255 everywhere, as a canvas gives every PNG:
// the thumbnail operation premultiplies alpha in floating point, which costs
// more than the resize itself, and changes nothing for such a picture.
bool alpha_is_opaque(const Image& image) {
  if (!vips_image_hasalpha(image.get()) || vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) return false;
  Image alpha = made_by([&](VipsImage** out) {
    return vips_extract_band(image.get(), out, vips_image_get_bands(image.get()) - 1, nullptr);
  });
  double least = 0;
  if (!alpha || vips_min(alpha.get(), &least, nullptr) != 0) {
    vips_error_clear();
    return false;
  }
  return least >= 255.0;
}

Image without_alpha(const Image& image) {
  return made_by([&](VipsImage** out) {
    return vips_extract_band(image.get(), out, 0, "n", vips_image_get_bands(image.get()) - 1, nullptr);
  });
}

Image with_opaque_alpha(const Image& image) {
  return made_by([&](VipsImage** out) { return vips_bandjoin_const1(image.get(), out, 255.0, nullptr); });
}

kiosk::Result<std::string> encode(const Image& image, const std::string& mime, const char* prefix) {
  const std::string failed = std::string("cannot encode the ") + prefix + " format";
  if (!image) return kiosk::fail(failed);
  void* buffer = nullptr;
  size_t length = 0;
  int rc = -1;
  if (mime == "image/jpeg")
    rc = vips_jpegsave_buffer(image.get(), &buffer, &length, "Q", 85, nullptr);
  else if (mime == "image/webp")
    rc = vips_webpsave_buffer(image.get(), &buffer, &length, nullptr);
  // Fast deflate after the Paeth filter: smaller than the default effort's files, in half its time.
  else
    rc = vips_pngsave_buffer(image.get(), &buffer, &length, "compression", 1, "filter", VIPS_FOREIGN_PNG_FILTER_PAETH,
                             nullptr);
  if (rc != 0) {
    vips_error_clear();
    return kiosk::fail(failed);
  }
  std::string out(static_cast<const char*>(buffer), length);
  g_free(buffer);
  return out;
}

// What decoding `header`'s picture holds at its peak: the pixels and one copy of them.
std::size_t decode_bytes(const Image& header) {
  const auto pixels = static_cast<std::size_t>(header.width()) * static_cast<std::size_t>(header.height());
  const auto per_pixel = static_cast<std::size_t>(vips_image_get_bands(header.get())) *
                         static_cast<std::size_t>(vips_format_sizeof(vips_image_get_format(header.get())));
  return 2 * pixels * per_pixel;
}

}  // namespace

std::size_t decode_charge(const std::string& bytes) {
  auto type = sniff_image_type(bytes);
  if (!type || *type == "image/gif") return 0;
  Image header = made(0, vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr));
  if (!header) return 0;
  if (kSmall.fits(header.width(), header.height()) && kThumbnail.fits(header.width(), header.height())) return 0;
  return decode_bytes(header);
}

std::optional<PictureSize> picture_size(const std::string& bytes) {
  auto type = sniff_image_type(bytes);
  if (!type || *type == "image/gif") return std::nullopt;
  Image header = made(0, vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr));
  if (!header) return std::nullopt;
  return PictureSize{header.width(), header.height()};
}

kiosk::Result<std::optional<DecodedPicture>> reduce_picture(const std::string& bytes, const std::string& mime) {
  Image original = made(0, vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr));
  if (!original) return std::optional<DecodedPicture>();
  DecodedPicture picture{original.width(), original.height(), {}};
  if (kSmall.fits(picture.width, picture.height) && kThumbnail.fits(picture.width, picture.height))
    return std::optional(std::move(picture));

  // A PNG cannot be shrunk while it is decoded: it is decoded once here and both
  // copies are made from that. JPEG and WebP are left to the thumbnail
  // operation, which shrinks them as it decodes.
  Image source;
  bool alpha_set_aside = false;
  if (mime == "image/png") {
    Image decoded = in_memory(
        made(0, vips_image_new_from_buffer(bytes.data(), bytes.size(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr)));
    alpha_set_aside = decoded && alpha_is_opaque(decoded);
    source = alpha_set_aside ? in_memory(without_alpha(decoded)) : std::move(decoded);
    if (!source) alpha_set_aside = false;
  }

  // The small copy first: the thumbnail is made from it, at the size it would have from the upload.
  Image small;
  for (const Spec* spec : {&kSmall, &kThumbnail}) {
    if (spec->fits(picture.width, picture.height)) continue;
    Image target = source ? thumbnail_of(source, *spec) : thumbnail_of_upload(bytes, *spec);
    if (!target) continue;
    const int width = target.width(), height = target.height();
    const Image& from = small ? small : source;
    Image copy = from ? in_memory(scaled(from, width, height)) : Image();
    const bool lacks_alpha = copy && alpha_set_aside;
    if (!copy) copy = in_memory(source ? thumbnail_of_upload(bytes, *spec) : std::move(target));
    if (!copy) continue;
    Image restored = lacks_alpha ? with_opaque_alpha(copy) : Image();
    auto encoded = encode(lacks_alpha ? restored : copy, mime, spec->prefix);
    if (!encoded) return kiosk::fail(encoded.error());
    picture.copies.push_back({spec->prefix, std::move(*encoded), width, height});
    if (spec == &kSmall && lacks_alpha == alpha_set_aside) small = std::move(copy);
  }
  return std::optional(std::move(picture));
}

}  // namespace content
