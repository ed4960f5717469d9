/*
 * Wraps Brotli's one-shot encoder and decoder and adds a partial decode that reads just the start
 * of a stream. Each function allocates its output up front, lets the library write into it and
 * then trims it to the bytes really written.
 */
#include "app/assets/brotli_codec.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>

namespace kiosk::assets {

Result<std::string> brotli_compress(std::string_view plain) {
  std::string out(BrotliEncoderMaxCompressedSize(plain.size()), '\0');
  if (out.empty()) out.resize(16);  // the bound is 0 only for inputs too large to bound
  // Goes in as the buffer's capacity and comes back as the number of bytes written.
  std::size_t size = out.size();
  const bool ok = BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                                        reinterpret_cast<const uint8_t*>(plain.data()), &size,
                                        reinterpret_cast<uint8_t*>(out.data()));
  if (!ok) return fail("compression failed");
  out.resize(size);
  return out;
}

Result<std::string> brotli_decompress(std::span<const unsigned char> stream, std::size_t plain_size) {
  // One spare byte so that a stream longer than announced is caught.
  std::string out(plain_size + 1, '\0');
  std::size_t size = out.size();
  const auto status =
      BrotliDecoderDecompress(stream.size(), stream.data(), &size, reinterpret_cast<uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS) return fail("corrupt compressed asset");
  // With plain_size 10 the buffer holds 11 bytes: a stream of 9 or 11 bytes decodes and fails
  // here, while one of 12 does not fit and already fails the status check.
  if (size != plain_size) return fail("compressed asset has the wrong size");
  out.resize(size);
  return out;
}

std::string brotli_head(std::span<const unsigned char> stream, std::size_t count) {
  BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (decoder == nullptr) return {};
  std::string out(count, '\0');
  std::size_t available_in = stream.size();
  const uint8_t* next_in = stream.data();
  std::size_t available_out = out.size();
  auto* next_out = reinterpret_cast<uint8_t*>(out.data());
  const auto status =
      BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out, &next_out, nullptr);
  // Released before the status is looked at, so that both returns below free it.
  BrotliDecoderDestroyInstance(decoder);
  // Stopping because the output is full is normal for a file longer than count, so only a real
  // decoding error gives an empty result.
  if (status == BROTLI_DECODER_RESULT_ERROR) return {};
  // available_out is what stayed unused: with count 64 and a 20-byte file it is 44, which leaves
  // 20.
  out.resize(count - available_out);
  return out;
}

}  // namespace kiosk::assets
