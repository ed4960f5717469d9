/*
 * Parses minisign public keys and signatures and verifies a message in memory or in a file with
 * libsodium. The parsers split the text into lines, decode the Base64 ones and cut them at fixed
 * offsets: 2 bytes of algorithm, 8 of key id, then the key or signature. Both verify functions
 * compare key ids first, hash the message if the signature is prehashed, and finish in
 * check_signed, where the signature and its trusted comment must both hold.
 */
#include "app/updater/minisign.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <sodium.h>

namespace kiosk::updater {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
// Includes the space, so that what follows the prefix is exactly the comment text that was signed.
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// sodium_init answers 0 on first success and 1 when already initialised; only a negative result is
// a failure.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Lines without their "\r\n" or "\n" ends; a last empty line is dropped.
std::vector<std::string_view> text_lines(std::string_view text) {
  // The views point into the caller's text, which must outlive them. "a\r\nb\n" gives "a" and "b",
  // while an empty line in the middle is kept and counts towards the parsers' line totals.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Reads N bytes without looking at the length of the source, so callers check the decoded size
// first.
template <std::size_t N>
void copy_bytes(std::array<std::uint8_t, N>& to, std::string_view from) {
  std::memcpy(to.data(), from.data(), N);
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  if (!sodium_ready()) return fail("libsodium could not be initialised");
  // Four characters carry three bytes, and the extra 3 cover an incomplete last group: a
  // 56-character key line gets room for 45 bytes and decodes to 42.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder stops at the first foreign character and can still report
  // success; comparing the end with the text's end refuses such trailing characters.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return fail("invalid Base64");
  }
  bytes.resize(length);
  return bytes;
}

std::string key_id_text(const std::array<std::uint8_t, 8>& key_id) {
  std::string text;
  constexpr char hex[] = "0123456789ABCDEF";
  // The id is a little-endian number, so its bytes are printed from last to first: 01 02 followed
  // by six zero bytes becomes "201".
  for (std::size_t i = key_id.size(); i-- > 0;) {
    text += hex[key_id[i] >> 4];
    text += hex[key_id[i] & 0xF];
  }
  // minisign prints the number without leading zeros.
  auto first = text.find_first_not_of('0');
  return first == std::string::npos ? "0" : text.substr(first);
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text) {
  auto lines = text_lines(file_text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) {
    return fail("invalid update public key: expected a comment line and a key line");
  }
  auto raw = decode_base64(lines[1]);
  // The exact size makes the fixed offsets below valid: the id starts at byte 2 and the key at
  // byte 10.
  if (!raw || raw->size() != 2 + 8 + 32) return fail("invalid update public key: malformed key line");
  if (!raw->starts_with("Ed")) return fail("invalid update public key: unsupported algorithm");
  MinisignPublicKey key;
  copy_bytes(key.key_id, std::string_view(*raw).substr(2, 8));
  copy_bytes(key.key, std::string_view(*raw).substr(10, 32));
  return key;
}

Result<MinisignPublicKey> parse_public_key_setting(std::string_view setting) {
  if (setting.empty()) return fail("no update public key is configured");
  // The setting is the whole two-line key text encoded once more, so the key itself is decoded
  // twice.
  auto text = decode_base64(setting);
  if (!text) return fail("invalid update public key: the setting is not Base64");
  return parse_minisign_public_key(*text);
}

Result<MinisignSignature> parse_minisign_signature(std::string_view file_text) {
  auto lines = text_lines(file_text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) {
    return fail("invalid update signature: expected four lines");
  }
  auto raw = decode_base64(lines[1]);
  if (!raw || raw->size() != 2 + 8 + 64) return fail("invalid update signature: malformed signature line");
  MinisignSignature sig;
  // "ED" marks a signature over the message's BLAKE2b hash, "Ed" one over the message itself. The
  // flag decides which bytes the verify functions pass on.
  if (raw->starts_with("ED")) {
    sig.prehashed = true;
  } else if (!raw->starts_with("Ed")) {
    return fail("invalid update signature: unsupported algorithm");
  }
  copy_bytes(sig.key_id, std::string_view(*raw).substr(2, 8));
  copy_bytes(sig.signature, std::string_view(*raw).substr(10, 64));
  sig.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  auto global = decode_base64(lines[3]);
  if (!global || global->size() != 64) return fail("invalid update signature: malformed comment signature");
  copy_bytes(sig.global_signature, *global);
  return sig;
}

namespace {

// Gives a clear message when the wrong key was used. Equal ids prove nothing by themselves; the
// proof comes from check_signed. It also makes sure libsodium is initialised before any hashing.
Result<void> check_key_id(const MinisignSignature& sig, const MinisignPublicKey& key) {
  if (!sodium_ready()) return fail("libsodium could not be initialised");
  if (sig.key_id != key.key_id) {
    return fail("the update was signed with key " + key_id_text(sig.key_id) + ", not with the trusted key " +
                key_id_text(key.key_id));
  }
  return {};
}

// Expects the bytes the signature really covers: the digest for a prehashed signature, otherwise
// the message.
Result<void> check_signed(std::span<const std::uint8_t> signed_bytes, const MinisignSignature& sig,
                          const MinisignPublicKey& key) {
  if (crypto_sign_verify_detached(sig.signature.data(), signed_bytes.data(), signed_bytes.size(), key.key.data()) !=
      0) {
    return fail("the update signature does not match the downloaded package");
  }
  // The second signature covers the 64 signature bytes followed by the comment, in that order.
  // This ties the comment to this one signature, so a comment taken from another does not verify.
  std::vector<std::uint8_t> signed_comment(sig.signature.begin(), sig.signature.end());
  signed_comment.insert(signed_comment.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), signed_comment.data(), signed_comment.size(),
                                  key.key.data()) != 0) {
    return fail("the update signature's trusted comment does not verify");
  }
  return {};
}

}  // namespace

Result<void> verify_minisign(std::span<const std::uint8_t> message, const MinisignSignature& sig,
                             const MinisignPublicKey& key) {
  if (auto ok = check_key_id(sig, key); !ok) return ok;
  if (!sig.prehashed) return check_signed(message, sig, key);
  // The digest length is an input to BLAKE2b, so it must be the same 64 bytes the signer used; a
  // shorter digest would be a different hash, not a prefix.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash(digest.data(), digest.size(), message.data(), message.size(), nullptr, 0);
  return check_signed(digest, sig, key);
}

Result<void> verify_minisign_file(const std::filesystem::path& path, const MinisignSignature& sig,
                                  const MinisignPublicKey& key) {
  if (auto ok = check_key_id(sig, key); !ok) return ok;
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("could not read the update file " + path.string());
  if (!sig.prehashed) {
    // The whole message is signed: it is read whole (the download's size limit bounds it).
    std::vector<std::uint8_t> message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail("could not read the update file " + path.string());
    return check_signed(message, sig, key);
  }
  // Hashes in blocks of 65536 bytes, so memory use does not grow with the file, and gives the same
  // digest as the one-call hash in verify_minisign.
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<char> block(1 << 16);
  // The last read usually comes up short and fails, yet its bytes still count: a file of 100000
  // bytes gives 65536, then 34464, and the next read gives 0 and ends the loop.
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(block.data()),
                              static_cast<unsigned long long>(in.gcount()));
  }
  // The loop ends alike at the end of the file and on a read error; only bad() tells them apart.
  if (in.bad()) return fail("could not read the update file " + path.string());
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash_final(&state, digest.data(), digest.size());
  return check_signed(digest, sig, key);
}

}  // namespace kiosk::updater
