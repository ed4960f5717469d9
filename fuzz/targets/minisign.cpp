// The minisign readers: a signature file from the feed, the public key file
// and the key setting; a signature and key that read are checked against
// the input itself.
#include <cstdint>
#include <span>
#include <string_view>

#include "app/updater/minisign.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace u = kiosk::updater;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto signature = u::parse_minisign_signature(text);
  auto key = u::parse_minisign_public_key(text);
  (void)u::parse_public_key_setting(text);
  (void)u::decode_base64(text);
  if (key) (void)u::key_id_text(key->key_id);
  if (signature && key) (void)u::verify_minisign(std::span(data, size), *signature, *key);
  return 0;
}
