/*
 * Checks the minisign key parser, signature parser and verifier against files made by the real
 * tool. The suite setup creates two key pairs and signs one shared message three ways; the tests
 * read these strings and damage copies of them. Verification goes through one helper that parses
 * the trusted key, parses the signature and then verifies, so a refusal there can come from any of
 * these stages. The tests of malformed input call the parsers alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/updater/minisign.hpp"
#include "support/signing_key.hpp"
#include "support/temp_dir.hpp"

namespace kiosk::updater {
namespace {

using test::base64;

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Puts a newline after each line, the last one included, so it restores text that split_lines took
// apart when that text ended in a newline.
std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// The span borrows the string's memory, so the string must outlive it.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Keys and signatures made with minisign itself, once for the suite.
class Minisign : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<test::TempDir>();
    trusted_ = test::make_signing_key(dir_->path(), "trusted");
    other_ = test::make_signing_key(dir_->path(), "other");
    message_ = std::string(70000, '\0');
    // Cast to a byte this gives 7, 38, 69 and so on. As 31 is odd, all 256 byte values occur
    // before the pattern repeats.
    for (std::size_t i = 0; i < message_.size(); ++i) message_[i] = static_cast<char>(i * 31 + 7);
    auto file = *dir_ / "package";
    // minisign signs what is on disk, so the file must hold the same bytes that the tests later
    // pass to verify.
    test::write_file(file, message_);
    prehashed_ = test::sign_file(trusted_, file);
    legacy_ = test::sign_file(trusted_, file, true);
    // This writes to the same package.minisig path as the first call. Nothing is lost, because
    // sign_file has already returned the first text.
    by_other_ = test::sign_file(other_, file);
  }
  static void TearDownTestSuite() { dir_.reset(); }

  // Always checks against the trusted key, whichever key signed. The first stage that fails hands
  // its error on, so the tests see the same text as a direct caller.
  static Result<void> verify(const std::string& message, const std::string& minisig) {
    auto key = parse_public_key_setting(trusted_.setting);
    if (!key) return std::unexpected(key.error());
    auto sig = parse_minisign_signature(minisig);
    if (!sig) return std::unexpected(sig.error());
    return verify_minisign(bytes_of(message), *sig, *key);
  }

  static inline std::unique_ptr<test::TempDir> dir_;
  static inline test::SigningKey trusted_, other_;
  static inline std::string message_, prehashed_, legacy_, by_other_;
};

TEST_F(Minisign, PublicKeySettingYieldsMinisignsKeyId) {
  auto key = parse_public_key_setting(trusted_.setting);
  ASSERT_TRUE(key) << key.error();
  // With a 16-digit key id the .pub file has 55 + 1 + 56 + 1 = 113 bytes, which Base64 turns into
  // 38 groups of four, 152 characters. A 15-digit id gives 112 bytes and still 38 groups.
  EXPECT_EQ(trusted_.setting.size(), 152u);
  EXPECT_EQ(key_id_text(key->key_id), trusted_.key_id);
  auto from_file = parse_minisign_public_key(test::read_file(trusted_.public_file));
  ASSERT_TRUE(from_file) << from_file.error();
  EXPECT_EQ(from_file->key, key->key);
}

// The first byte is the lowest. The first case read from its end is 0BFF5339122863E0, which loses
// its leading zero digit; zeros further in stay, and an id of nothing but zeros still prints one
// digit.
TEST(MinisignKeyId, ReadsLittleEndianAndDropsLeadingZerosAsMinisignDoes) {
  struct Case {
    std::array<std::uint8_t, 8> bytes;
    const char* text;
  };
  for (const auto& c :
       {Case{{0xE0, 0x63, 0x28, 0x12, 0x39, 0x53, 0xFF, 0x0B}, "BFF5339122863E0"},
        Case{{0xD2, 0x7C, 0x32, 0xFA, 0x32, 0xE4, 0xFF, 0xF0}, "F0FFE432FA327CD2"},
        Case{{0x01, 0, 0, 0, 0, 0, 0, 0x10}, "1000000000000001"}, Case{{0, 0, 0, 0, 0, 0, 0, 0}, "0"}}) {
    EXPECT_EQ(key_id_text(c.bytes), c.text);
  }
}

TEST_F(Minisign, AcceptsPrehashedAndLegacySignatures) {
  auto prehashed = parse_minisign_signature(prehashed_);
  auto legacy = parse_minisign_signature(legacy_);
  ASSERT_TRUE(prehashed && legacy);
  EXPECT_TRUE(prehashed->prehashed);
  EXPECT_FALSE(legacy->prehashed);
  // This text is the default trusted comment of sign_file, so the two must change together.
  EXPECT_EQ(prehashed->trusted_comment, "test release");

  auto ok = verify(message_, prehashed_);
  EXPECT_TRUE(ok) << ok.error();
  ok = verify(message_, legacy_);
  EXPECT_TRUE(ok) << ok.error();
}

TEST_F(Minisign, AcceptsWindowsLineEnds) {
  std::string crlf;
  // The trusted comment is covered by a signature, so the added carriage return must not be
  // counted as part of it.
  for (char c : prehashed_) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  auto ok = verify(message_, crlf);
  EXPECT_TRUE(ok) << ok.error();
}

TEST_F(Minisign, RejectsAnyTampering) {
  std::string changed_message = message_;
  // Flips one bit of byte 35000 and leaves the length as it was.
  changed_message[changed_message.size() / 2] ^= 0x01;
  std::string longer_message = message_ + "x";

  auto edit = [](const std::string& minisig, const std::function<void(std::vector<std::string>&)>& change) {
    auto lines = split_lines(minisig);
    change(lines);
    return join_lines(lines);
  };
  // The other key's signature bytes under the trusted key's id: only the
  // Ed25519 check itself can catch it.
  auto forged = edit(by_other_, [](auto& lines) {
    // The decoded line holds 2 bytes of algorithm, 8 of key id and 64 of signature, so replacing 8
    // bytes at offset 2 swaps the id alone.
    auto own = *decode_base64(split_lines(prehashed_)[1]);
    auto theirs = *decode_base64(lines[1]);
    theirs.replace(2, 8, own.substr(2, 8));
    lines[1] = base64(theirs);
  });

  struct Case {
    const char* what;
    std::string message;
    std::string minisig;
  };
  std::vector<Case> cases{
      {"changed byte, prehashed", changed_message, prehashed_},
      {"changed byte, legacy", changed_message, legacy_},
      {"appended byte", longer_message, prehashed_},
      {"trusted comment edited", message_,
       edit(prehashed_, [](auto& lines) { lines[2] = "trusted comment: test release 9.9.9"; })},
      {"comment signature of another file", message_,
       edit(prehashed_, [](auto& lines) { lines[3] = split_lines(legacy_)[3]; })},
      {"algorithm switched to legacy", message_,
       edit(prehashed_,
            [](auto& lines) {
              auto raw = *decode_base64(lines[1]);
              // Turns the mark ED into Ed, which asks for a check against the message itself
              // instead of its hash.
              raw[1] = 'd';
              lines[1] = base64(raw);
            })},
      {"forged under the trusted key id", message_, forged},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(verify(c.message, c.minisig)) << c.what;
  }
}

TEST_F(Minisign, NamesBothKeysWhenSignedByAnother) {
  // The signature does belong to this message; what differs is the key, so the error has to give
  // the ids of both the signer and the expected key.
  auto result = verify(message_, by_other_);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find(other_.key_id), std::string::npos) << result.error();
  EXPECT_NE(result.error().find(trusted_.key_id), std::string::npos) << result.error();
}

TEST_F(Minisign, RejectsMalformedSignatureFiles) {
  auto lines = split_lines(prehashed_);
  auto raw = *decode_base64(lines[1]);
  // Each entry breaks one thing: 73 bytes is one short of the 74 in a signature line, Xx keeps the
  // length but names no known algorithm, and "short" decodes to 5 bytes where a signature has 64.
  std::vector<std::string> files{
      "",
      join_lines({lines[0], lines[1], lines[2]}),
      join_lines({lines[0], "not*base64", lines[2], lines[3]}),
      join_lines({lines[0], base64(raw.substr(0, 73)), lines[2], lines[3]}),
      join_lines({lines[0], base64("Xx" + raw.substr(2)), lines[2], lines[3]}),
      join_lines({lines[0], lines[1], "comment: " + lines[2], lines[3]}),
      join_lines({lines[0], lines[1], lines[2], base64("short")}),
  };
  for (const auto& file : files) {
    EXPECT_FALSE(parse_minisign_signature(file)) << file;
  }
}

TEST_F(Minisign, RejectsMalformedPublicKeySettings) {
  auto pub = split_lines(test::read_file(trusted_.public_file));
  auto raw = *decode_base64(pub[1]);
  // A key line decodes to 42 bytes, so 41 is one short. ED marks a prehashed signature, while a
  // key carries Ed. The third entry has the key line without the comment line above it.
  std::vector<std::string> settings{
      "",
      "not base64!",
      base64(pub[1] + "\n"),
      base64(join_lines({pub[0], base64(raw.substr(0, 41))})),
      base64(join_lines({pub[0], base64("ED" + raw.substr(2))})),
      // Cut inside the key line: two Base64 groups hold at least four bytes, while the file's
      // length varies by one with the key id minisign prints (a leading zero is not shown).
      trusted_.setting.substr(0, trusted_.setting.size() - 8),
  };
  for (const auto& setting : settings) {
    EXPECT_FALSE(parse_public_key_setting(setting)) << setting;
  }
}

}  // namespace
}  // namespace kiosk::updater
