/*
 * Parses version text and orders two parsed versions by precedence. The parser peels the text from
 * the outside in: an optional "v", then build metadata, then the pre-release part, leaving three
 * numbers. The comparison relies on what the parser enforces, above all that numeric pre-release
 * identifiers have no leading zeros.
 */
#include "app/updater/semantic_version.hpp"

#include <algorithm>
#include <charconv>
#include <compare>

namespace kiosk::updater {
namespace {

bool all_digits(std::string_view s) {
  // The empty test is needed because all_of is true for an empty range.
  return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

bool valid_identifier(std::string_view s) {
  return !s.empty() && std::ranges::all_of(s, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Always returns at least one part, and keeps empty ones: "1..2" gives "1", "" and "2". That is
// how stray separators reach the checks in the parser and fail there.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  while (true) {
    auto at = s.find(sep);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

Result<std::uint64_t> parse_number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return fail("not a number");
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // A value past 64 bits, such as 18446744073709551616, sets ec and is refused instead of
  // wrapping.
  if (ec != std::errc{} || end != s.data() + s.size()) return fail("number too large");
  return value;
}

std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  bool a_num = all_digits(a), b_num = all_digits(b);
  if (a_num && b_num) {
    // No leading zeros, so a longer numeral is a larger number.
    if (a.size() != b.size()) return a.size() <=> b.size();
    // At equal length, text order is numeric order: "19" sorts before "21". Nothing is converted,
    // so numerals of any length compare without overflow.
    return a.compare(b) <=> 0;
  }
  // A numeric identifier sorts below one with letters or hyphens, so 1.0.0-7 comes before
  // 1.0.0-rc.
  if (a_num != b_num) return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  auto invalid = [&] { return fail("invalid version \"" + std::string(text) + "\""); };
  std::string_view rest = text;
  if (rest.starts_with('v')) rest.remove_prefix(1);

  // Build metadata goes first because it may contain hyphens: in "1.0.0+a-b" the search for a dash
  // would otherwise find a pre-release part.
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    for (auto id : split(rest.substr(plus + 1), '.')) {
      if (!valid_identifier(id)) return invalid();
    }
    rest = rest.substr(0, plus);
  }
  std::string_view pre;
  bool has_pre = false;
  // Only the first dash separates, so "1.0.0-rc-1" has the single identifier "rc-1".
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    pre = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    has_pre = true;
  }

  auto core = split(rest, '.');
  if (core.size() != 3) return invalid();
  SemanticVersion version;
  std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    auto number = parse_number(core[i]);
    if (!number) return invalid();
    *fields[i] = *number;
  }
  // The flag tells "1.0.0-" from "1.0.0": the former splits into one empty identifier and is
  // refused.
  if (has_pre) {
    for (auto id : split(pre, '.')) {
      if (!valid_identifier(id) || (all_digits(id) && id.size() > 1 && id[0] == '0')) return invalid();
      version.pre_release.emplace_back(id);
    }
  }
  return version;
}

std::strong_ordering compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto c = a.major <=> b.major; std::is_neq(c)) return c;
  if (auto c = a.minor <=> b.minor; std::is_neq(c)) return c;
  if (auto c = a.patch <=> b.patch; std::is_neq(c)) return c;
  bool a_pre = !a.pre_release.empty(), b_pre = !b.pre_release.empty();
  if (a_pre != b_pre) return a_pre ? std::strong_ordering::less : std::strong_ordering::greater;
  std::size_t n = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (auto c = compare_identifier(a.pre_release[i], b.pre_release[i]); std::is_neq(c)) return c;
  }
  // When the shared identifiers are equal, the longer list is the later version: rc sorts before
  // rc.1.
  return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace kiosk::updater
