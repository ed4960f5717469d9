/*
 * Turns passwords into Argon2id strings and checks them, and issues and verifies signed session
 * tokens, all on libsodium. A token is three base64url parts joined by dots: a header, the claims,
 * and an HMAC-SHA256 over the first two exactly as they are written. verify recomputes that HMAC
 * with the same sign that issue uses, so one secret and one encoding serve both. The header and
 * the claims are decoded after the signature has matched, not before.
 */
#include "auth_tokens.hpp"

#include <sodium.h>

#include <vector>

namespace content {

kiosk::Result<std::string> hash_password(const std::string& password) {
  char out[crypto_pwhash_STRBYTES];
  // The string written to out carries its own salt and cost settings, so verify_password needs
  // nothing beside it, and hashes already stored still verify after the limits here change.
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
    return kiosk::fail("out of memory while hashing a password");
  return std::string(out);
}

bool verify_password(const std::string& hash, const std::string& password) {
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool secrets_equal(const std::string& a, const std::string& b) {
  // Hash both so that the comparison takes the same time whatever the lengths.
  unsigned char ha[32], hb[32];
  crypto_generichash(ha, sizeof ha, reinterpret_cast<const unsigned char*>(a.data()), a.size(), nullptr, 0);
  crypto_generichash(hb, sizeof hb, reinterpret_cast<const unsigned char*>(b.data()), b.size(), nullptr, 0);
  return sodium_memcmp(ha, hb, sizeof ha) == 0;
}

std::string base64url(const std::string& bytes) {
  std::vector<char> out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING));
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return std::string(out.data());
}

std::optional<std::string> base64url_decode(const std::string& text) {
  // Decoded bytes are fewer than the characters they come from; the 3 extra keep the buffer from
  // being empty for an empty text.
  std::vector<unsigned char> out(text.size() + 3);
  size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first foreign character and still reports
  // success, so the comparison with the end of the text is what refuses "abcd!".
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  return std::string(reinterpret_cast<const char*>(out.data()), length);
}

std::string TokenSigner::sign(const std::string& text) const {
  crypto_auth_hmacsha256_state state;
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  // The init, update, final form takes a key of any length; the one-call form expects exactly 32
  // bytes.
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret_.data()), secret_.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  crypto_auth_hmacsha256_final(&state, mac);
  return base64url(std::string(reinterpret_cast<const char*>(mac), sizeof mac));
}

std::string TokenSigner::issue(std::int64_t user_id, std::int64_t now) const {
  static const std::string header = base64url(R"({"alg":"HS256","typ":"JWT"})");
  kiosk::Json claims{{"id", user_id}, {"iat", now}, {"exp", now + lifetime_}};
  std::string body = header + "." + base64url(claims.dump());
  return body + "." + sign(body);
}

TokenSigner::Check TokenSigner::verify(const std::string& token, std::int64_t now, std::int64_t& user_id) const {
  auto first = token.find('.');
  auto second = first == std::string::npos ? first : token.find('.', first + 1);
  if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) return Check::Malformed;
  std::string body = token.substr(0, second);
  std::string expected = sign(body);
  if (!secrets_equal(expected, token.substr(second + 1))) return Check::BadSignature;
  auto header = base64url_decode(token.substr(0, first));
  auto payload = base64url_decode(token.substr(first + 1, second - first - 1));
  if (!header || !payload) return Check::Malformed;
  auto h = kiosk::Json::parse(*header, nullptr, false);
  auto claims = kiosk::Json::parse(*payload, nullptr, false);
  if (!h.is_object() || h.value("alg", "") != "HS256") return Check::Malformed;
  if (!claims.is_object() || !claims.contains("id") || !claims["id"].is_number_integer() || !claims.contains("exp") ||
      !claims["exp"].is_number_integer())
    return Check::Malformed;
  // A token ends at exp itself: issued at 1000 with a lifetime of 3600 it passes at 4599 and is
  // expired at 4600. user_id is written on Valid alone.
  if (claims["exp"].get<std::int64_t>() <= now) return Check::Expired;
  user_id = claims["id"].get<std::int64_t>();
  return Check::Valid;
}

}  // namespace content
