#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace kiosk::assets {

// One Brotli stream at the highest quality; used for every file, also when
// the stream ends up larger than the file.
Result<std::string> brotli_compress(std::string_view plain);

// Decodes one stream that must expand to exactly plain_size bytes.
Result<std::string> brotli_decompress(std::span<const unsigned char> stream, std::size_t plain_size);

// The first bytes (at most `count`) a stream expands to; empty for a corrupt stream.
std::string brotli_head(std::span<const unsigned char> stream, std::size_t count);

}  // namespace kiosk::assets
