#pragma once
// Password hashes (Argon2id) and signed session tokens (HS256 with exp).
#include <cstdint>
#include <optional>
#include <string>

#include "common/result.hpp"

namespace content {

kiosk::Result<std::string> hash_password(const std::string& password);
bool verify_password(const std::string& hash, const std::string& password);

// Constant-time comparison of two secrets of any lengths.
bool secrets_equal(const std::string& a, const std::string& b);

class TokenSigner {
 public:
  TokenSigner(std::string secret, std::int64_t lifetime_seconds)
      : secret_(std::move(secret)), lifetime_(lifetime_seconds) {}

  std::string issue(std::int64_t user_id, std::int64_t now_seconds) const;
  // The user id of a well-signed, unexpired token.
  enum class Check { Valid, Malformed, BadSignature, Expired };
  Check verify(const std::string& token, std::int64_t now_seconds, std::int64_t& user_id) const;

 private:
  std::string sign(const std::string& text) const;
  std::string secret_;
  std::int64_t lifetime_;
};

std::string base64url(const std::string& bytes);
std::optional<std::string> base64url_decode(const std::string& text);

}  // namespace content
