#pragma once
// Small generated pictures in the three formats the service reduces.
#include <vips/vips.h>

#include <string>

#include "media_store.hpp"

namespace content_test {

inline std::string picture(int width, int height, const std::string& format) {
  static const bool started = static_cast<bool>(content::init_images(nullptr));
  (void)started;
  auto png = content::make_png(width, height, 0x3366aa);
  if (!png || format == "png") return png.value_or("");
  VipsImage* image = vips_image_new_from_buffer(png->data(), png->size(), "", nullptr);
  void* buffer = nullptr;
  size_t length = 0;
  if (format == "jpeg")
    vips_jpegsave_buffer(image, &buffer, &length, nullptr);
  else
    vips_webpsave_buffer(image, &buffer, &length, nullptr);
  g_object_unref(image);
  std::string out(static_cast<const char*>(buffer), length);
  g_free(buffer);
  return out;
}

// A PNG with an alpha band of one value everywhere (255: opaque, as a canvas writes photos).
inline std::string picture_with_alpha(int width, int height, int alpha) {
  auto png = picture(width, height, "png");
  VipsImage* image = vips_image_new_from_buffer(png.data(), png.size(), "", nullptr);
  VipsImage* joined = nullptr;
  vips_bandjoin_const1(image, &joined, alpha, nullptr);
  void* buffer = nullptr;
  size_t length = 0;
  vips_pngsave_buffer(joined, &buffer, &length, nullptr);
  g_object_unref(joined);
  g_object_unref(image);
  std::string out(static_cast<const char*>(buffer), length);
  g_free(buffer);
  return out;
}

// 4096x4096 16-bit RGBA, one colour: about 130 KiB as a PNG, 128 MiB once decoded.
inline std::string deep_png() {
  (void)picture(1, 1, "png");  // starts libvips
  VipsImage* black = nullptr;
  VipsImage* deep = nullptr;
  void* buffer = nullptr;
  size_t length = 0;
  if (vips_black(&black, 4096, 4096, "bands", 4, nullptr) != 0) return {};
  const bool made = vips_cast(black, &deep, VIPS_FORMAT_USHORT, nullptr) == 0 &&
                    vips_pngsave_buffer(deep, &buffer, &length, "bitdepth", 16, "compression", 1, nullptr) == 0;
  if (deep) g_object_unref(deep);
  g_object_unref(black);
  if (!made) return {};
  std::string out(static_cast<const char*>(buffer), length);
  g_free(buffer);
  return out;
}

}  // namespace content_test
