/*
 * Decides from an Accept-Encoding header whether a Brotli answer may be sent. The header is cut at
 * commas and each item at its first semicolon; the part after it is searched for a weight.
 * Verdicts for "br" and for "*" are kept apart until the end, so their order in the header does
 * not matter.
 */
#include "accept_encoding.hpp"
#include "letter_case.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

namespace kiosk::devhost {

namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// "q=0", "q=0.", "q=0.000" refuse; any other weight accepts.
bool weight_refuses(std::string_view parameters) {
  while (!parameters.empty()) {
    const auto semicolon = parameters.find(';');
    std::string_view parameter = trim(parameters.substr(0, semicolon));
    parameters = semicolon == std::string_view::npos ? std::string_view{} : parameters.substr(semicolon + 1);
    // Parameters other than q are skipped; the first q found decides.
    if (parameter.size() < 2 || !same_letters(parameter.substr(0, 2), "q=")) continue;
    std::string_view value = trim(parameter.substr(2));
    if (value.empty() || value.front() != '0') return false;
    value.remove_prefix(1);
    if (value.empty()) return true;
    if (value.front() != '.') return false;
    value.remove_prefix(1);
    // "0.5" leaves "5" here and accepts; "0." leaves nothing, for which all_of is true, so it
    // refuses.
    return std::all_of(value.begin(), value.end(), [](char c) { return c == '0'; });
  }
  return false;
}

}  // namespace

bool accepts_brotli(std::string_view accept_encoding) {
  // Unset means not mentioned, which differs from refused. A repeated coding overwrites its
  // earlier verdict.
  std::optional<bool> named, any;
  while (!accept_encoding.empty()) {
    const auto comma = accept_encoding.find(',');
    std::string_view item = accept_encoding.substr(0, comma);
    accept_encoding = comma == std::string_view::npos ? std::string_view{} : accept_encoding.substr(comma + 1);
    const auto semicolon = item.find(';');
    const std::string_view coding = trim(item.substr(0, semicolon));
    const bool accepted = semicolon == std::string_view::npos || !weight_refuses(item.substr(semicolon + 1));
    if (same_letters(coding, "br"))
      named = accepted;
    else if (coding == "*")
      any = accepted;
  }
  // "br;q=0, *" gives false because the named verdict wins; "gzip, *" gives true, and an empty
  // header false.
  return named.value_or(any.value_or(false));
}

}  // namespace kiosk::devhost
