/*
 * Maps MIME types to file extensions and back by scanning one small table from the top, ignoring
 * case. The first matching row wins, so row order matters for a type with several extensions, and
 * both directions fall back to the generic binary pair when nothing matches.
 */
#include "gateway/mime_table.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace kiosk {
namespace {

// Extension, type. A type's first row gives its extension (image/jpeg: jpe).
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kRows{{
    {"png", "image/png"},
    {"webp", "image/webp"},
    {"jpe", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"gif", "image/gif"},
    {"bmp", "image/bmp"},
    {"avif", "image/avif"},
    {"svg", "image/svg+xml"},
    {"pdf", "application/pdf"},
    {"json", "application/json"},
    {"txt", "text/plain"},
    {"csv", "text/csv"},
    {"bin", "application/octet-stream"},
}};

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // std::tolower is undefined for negative values, so a char of 0x80 or above must pass through
    // unsigned char first.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::string extension_for_mime(std::string_view mime) {
  for (const auto& [extension, type] : kRows) {
    if (same_ignoring_case(type, mime)) return std::string(extension);
  }
  return "bin";
}

// Takes the extension without its dot: "JPG" gives image/jpeg, while ".jpg" matches no row and
// gets the fallback.
std::string mime_for_extension(std::string_view extension) {
  for (const auto& [known, type] : kRows) {
    if (same_ignoring_case(known, extension)) return std::string(type);
  }
  return "application/octet-stream";
}

}  // namespace kiosk
