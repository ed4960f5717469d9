/*
 * Finds the keys of the module scripts an HTML page loads, and builds the Content-Security-Policy
 * hash source for a run of bytes. Script tags are matched by regular expression, not by an HTML
 * parser; each module tag's src is normalised to a key, and keys come back in page order with
 * repeats kept.
 */
#include <regex>

#include <sodium.h>

#include "asset_gen.hpp"

namespace kiosk::asset_gen {
namespace {

// The white space before the name keeps data-type from matching type. The name enters the pattern
// unescaped, so it must hold no regex characters.
std::string attribute(const std::string& tag, const std::string& name) {
  const std::regex pattern("\\s" + name + "\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))", std::regex::icase);
  std::smatch match;
  if (!std::regex_search(tag, match, pattern)) return {};
  for (int group = 1; group <= 3; ++group) {
    if (match[group].matched) return match[group].str();
  }
  return {};
}

// "/a.js", "./a.js" and "a.js" all name the key "/a.js"; other origins are not ours.
std::string key_of(std::string src) {
  if (src.find("://") != std::string::npos || src.starts_with("//")) return {};
  if (src.starts_with("./")) src.erase(0, 1);
  if (!src.starts_with('/')) src = "/" + src;
  // A query or fragment is not part of the key: "a.js?v=2" gives "/a.js".
  if (const auto cut = src.find_first_of("?#"); cut != std::string::npos) src.erase(cut);
  return src;
}

}  // namespace

std::vector<std::string> module_script_keys(std::string_view html) {
  std::vector<std::string> keys;
  const std::string text(html);
  const std::regex script_tag("<script\\b[^>]*>", std::regex::icase);
  for (std::sregex_iterator it(text.begin(), text.end(), script_tag), end; it != end; ++it) {
    const std::string tag = it->str();
    if (attribute(tag, "type") != "module") continue;
    if (std::string key = key_of(attribute(tag, "src")); !key.empty()) keys.push_back(std::move(key));
  }
  return keys;
}

std::string csp_sha256(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // 32 digest bytes make 44 characters; the macro also counts the final zero byte that the
  // concatenation below needs.
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return std::string("'sha256-") + base64 + "'";
}

}  // namespace kiosk::asset_gen
