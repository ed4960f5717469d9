/*
 * Draws random letters and digits from libsodium and builds upload file names from them.
 */
#include "gateway/random_text.hpp"

#include <sodium.h>

#include <stdexcept>

namespace kiosk {

std::string random_alphanumeric(std::size_t length) {
  // The static local runs sodium_init once, even with several threads calling; a failure is
  // remembered, so later calls throw too.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("random source unavailable");
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out(length, '\0');
  for (char& c : out) c = alphabet[randombytes_uniform(static_cast<std::uint32_t>(alphabet.size()))];
  return out;
}

std::string random_file_name(std::string_view entity) {
  return std::string(entity) + "_" + random_alphanumeric(12);
}

}  // namespace kiosk
