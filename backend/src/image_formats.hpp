#pragma once
// The reduced copies of an uploaded picture (thumbnail: fits 245x156; small:
// 500 wide), each only for a picture larger than its size, encoded in the
// picture's own format.
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace content {

struct ReducedCopy {
  std::string prefix;  // "thumbnail" or "small"
  std::string bytes;
  int width = 0;
  int height = 0;
};

struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<ReducedCopy> copies;
};

struct PictureSize {
  int width = 0;
  int height = 0;
};
// A PNG's, JPEG's or WebP's size from its header, without decoding it; nothing for anything else.
std::optional<PictureSize> picture_size(const std::string& bytes);

// What reducing the picture holds in decoded pixels at its peak, from its header: the pixels and
// one copy of them; 0 when it needs no reduced copy or is no picture libvips can read.
std::size_t decode_charge(const std::string& bytes);

// Nothing when the bytes are no picture libvips can read; an error when a copy
// cannot be encoded. `mime` is the sniffed type (PNG, JPEG or WebP). The caller
// holds a share of the decode budget of decode_charge's size.
kiosk::Result<std::optional<DecodedPicture>> reduce_picture(const std::string& bytes, const std::string& mime);

}  // namespace content
