/*
 * Splits data URLs and decodes Base64. read_page_data_url is the strict reader: it checks the type
 * and passes the body through decode_base64, dropping the error message. parse_data_url is
 * lenient: it only splits, so its caller gets the content still encoded and unchecked.
 */
#include "gateway/data_url.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kiosk {
namespace {

// Inverse of the alphabet, indexed by unsigned byte: 'A' gives 0, '/' gives 63. Everything else is
// -1, "=" included, so padding inside the symbols is caught as an error.
constexpr std::array<std::int8_t, 256> kDecodeTable = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  }
  return table;
}();

// Keeps error messages printable: a line feed shows as byte 0x0A.
std::string describe_byte(unsigned char byte) {
  if (byte >= 0x21 && byte < 0x7F) return std::string("'") + static_cast<char>(byte) + "'";
  constexpr char hex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + hex[byte >> 4] + hex[byte & 0x0F];
}

// A MIME token character: printable ASCII but for the blank and the separators.
bool is_token_char(char c) {
  constexpr std::string_view separators = "()<>@,;:\\\"/[]?=";
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte < 0x7F && separators.find(c) == std::string_view::npos;
}

bool is_token(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, is_token_char);
}

}  // namespace

std::optional<DataUrlContent> read_page_data_url(std::string_view text) {
  constexpr std::string_view scheme = "data:";
  constexpr std::string_view marker = ";base64,";
  if (!text.starts_with(scheme)) return std::nullopt;
  text.remove_prefix(scheme.size());
  const auto end_of_type = text.find(marker);
  if (end_of_type == std::string_view::npos) return std::nullopt;
  const std::string_view mime = text.substr(0, end_of_type);
  const auto slash = mime.find('/');
  // "/" and ";" are separators, so a second slash fails here, and so does a parameter:
  // "data:text/plain;charset=utf-8;base64," leaves "plain;charset=utf-8" as the subtype.
  if (slash == std::string_view::npos || !is_token(mime.substr(0, slash)) || !is_token(mime.substr(slash + 1))) {
    return std::nullopt;
  }
  const std::string_view body = text.substr(end_of_type + marker.size());
  // decode_base64 accepts empty text and returns no bytes, so an empty body has to be refused
  // here.
  if (body.empty()) return std::nullopt;
  auto bytes = decode_base64(body);
  if (!bytes) return std::nullopt;
  return DataUrlContent{std::string(mime), std::move(*bytes)};
}

Result<std::pair<std::string, std::string>> parse_data_url(std::string_view text) {
  if (std::ranges::count(text, ',') != 1) return fail("Invalid base64 data");
  const auto comma = text.find(',');
  const std::string_view head = text.substr(0, comma);
  const auto colon = head.find(':');
  if (colon == std::string_view::npos) return fail("Invalid MIME type");
  std::string_view mime = head.substr(colon + 1);
  // Both cuts keep the whole text when their character is absent. "data:image/png;base64" becomes
  // "image/png"; "data:" alone gives an empty type, which is not an error.
  mime = mime.substr(0, mime.find(':'));
  mime = mime.substr(0, mime.find(';'));
  return std::pair{std::string(mime), std::string(text.substr(comma + 1))};
}

Result<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) {
    return fail("Invalid input length " + std::to_string(text.size()) + ": padded Base64 comes in groups of 4 symbols");
  }
  std::size_t padding = 0;
  // The length check above guarantees at least four characters here, so the second-last index is
  // in range. At most two "=" count as padding: in "A===" the loop meets the first one and fails
  // at offset 1.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t symbols = text.size() - padding;

  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t accumulator = 0;
  int bits = 0;
  for (std::size_t i = 0; i < symbols; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // NOLINTNEXTLINE(bugprone-signed-char-misuse): the table holds -1 for a byte outside the alphabet
    const int value = kDecodeTable[byte];
    if (value < 0) {
      if (byte == '=') return fail("Invalid padding at offset " + std::to_string(i));
      return fail("Invalid symbol " + describe_byte(byte) + " at offset " + std::to_string(i));
    }
    // Bytes already written stay in the upper bits and shift out at the top; the 0xFF mask below
    // ignores them. "TWE=" has three symbols, 18 bits: two bytes, "Ma", and two zero bits left
    // over.
    accumulator = (accumulator << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((accumulator >> bits) & 0xFF);
    }
  }
  // Leftover bits of the last symbol must be zero, or two texts would decode
  // to the same bytes.
  if (bits > 0 && (accumulator & ((1u << bits) - 1)) != 0) {
    // "TWF=" ends up here: its last symbol is 5, which leaves the bits 01, and the error names
    // offset 2.
    return fail("Invalid last symbol at offset " + std::to_string(symbols - 1) + ": non-zero trailing bits");
  }
  return out;
}

}  // namespace kiosk
