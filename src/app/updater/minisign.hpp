#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace kiosk::updater {

// Ed25519 keys and signatures in the minisign text formats.
struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": the message's BLAKE2b-512 was signed, not the message
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};  // over signature + trusted comment
};

// The .pub file: an "untrusted comment:" line, then the Base64 key line.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text);

// The update key setting: Base64 of the whole .pub file.
Result<MinisignPublicKey> parse_public_key_setting(std::string_view setting);

// The .minisig file: untrusted comment, signature, trusted comment, global signature.
Result<MinisignSignature> parse_minisign_signature(std::string_view file_text);

// Checks the key id, the signature of the message and the trusted comment's signature.
Result<void> verify_minisign(std::span<const std::uint8_t> message, const MinisignSignature& signature,
                             const MinisignPublicKey& key);

// The same check on a file's contents, read in blocks for a prehashed signature.
Result<void> verify_minisign_file(const std::filesystem::path& path, const MinisignSignature& signature,
                                  const MinisignPublicKey& key);

// Key id as minisign prints it: the 8 bytes as a little-endian number, in
// hex without leading zeros.
std::string key_id_text(const std::array<std::uint8_t, 8>& key_id);

// Standard Base64 (with padding) to bytes; an error for anything else.
Result<std::string> decode_base64(std::string_view text);

}  // namespace kiosk::updater
