/*
 * Makes keys and signatures by running the minisign program and reading back the files it writes.
 * A failed run throws with the tool's own error text, so a test setup stops there instead of going
 * on with empty strings.
 */
#include "support/signing_key.hpp"

#include <stdexcept>
#include <vector>

#include <sodium.h>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace kiosk::test {

SigningKey make_signing_key(const std::filesystem::path& dir, std::string_view name) {
  SigningKey key;
  key.public_file = dir / (std::string(name) + ".pub");
  key.secret_file = dir / (std::string(name) + ".key");
  // The child has no standard input, so -W is needed to make a key without a password prompt; -f
  // allows existing files to be replaced.
  auto made =
      run_child({"minisign", "-G", "-W", "-f", "-p", host_path(key.public_file), "-s", host_path(key.secret_file)});
  if (made.exit_status != 0) throw std::runtime_error("minisign -G failed: " + made.err);
  auto text = read_file(key.public_file);
  key.setting = base64(text);
  constexpr std::string_view marker = "public key ";
  auto first_line = text.substr(0, text.find('\n'));
  key.key_id = first_line.substr(first_line.rfind(marker) + marker.size());
  return key;
}

std::string sign_file(const SigningKey& key, const std::filesystem::path& file, bool legacy,
                      std::string_view trusted_comment) {
  // The suffixes keep both kinds of signature for one file apart. A second key signing the same
  // file overwrites the first key's output.
  auto out = std::filesystem::path(file.string() + (legacy ? ".legacy.minisig" : ".minisig"));
  std::vector<std::string> argv{"minisign", "-S",           "-s", host_path(key.secret_file),  "-m", host_path(file),
                                "-x",       host_path(out), "-t", std::string(trusted_comment)};
  if (legacy) argv.push_back("-l");
  auto signed_ = run_child(argv);
  if (signed_.exit_status != 0) throw std::runtime_error("minisign -S failed: " + signed_.err);
  return read_file(out);
}

std::string base64(std::string_view bytes) {
  // A repeated call returns 1, so only a negative value is a failure.
  if (sodium_init() < 0) throw std::runtime_error("sodium_init failed");
  // The length macro counts the terminating NUL: 3 bytes need 5 characters, of which 4 remain
  // after the resize.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

}  // namespace kiosk::test
