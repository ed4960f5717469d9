#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace kiosk::test {

// A minisign key pair made for one test run (no password), in a test folder.
struct SigningKey {
  std::filesystem::path public_file;
  std::filesystem::path secret_file;
  std::string setting;  // the public key setting: Base64 of the .pub file
  std::string key_id;   // as minisign writes it in the .pub comment
};

SigningKey make_signing_key(const std::filesystem::path& dir, std::string_view name);

// minisign's .minisig text for the file: prehashed, or legacy when asked.
std::string sign_file(const SigningKey& key, const std::filesystem::path& file, bool legacy = false,
                      std::string_view trusted_comment = "test release");

std::string base64(std::string_view bytes);

}  // namespace kiosk::test
