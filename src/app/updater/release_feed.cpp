/*
 * Turns the feed's JSON text into a ReleaseFeed and later picks one platform's package from it.
 * Parsing checks the top-level members but keeps the platform table as raw JSON, whose entries are
 * checked only when package_for_platform looks one up. Failures come back as error results with
 * text fit to show.
 */
#include "app/updater/release_feed.hpp"

#include "common/json_nesting.hpp"

namespace kiosk::updater {
namespace {

// An absent member and an explicit null both give an empty string; a number, list or object is an
// error, which makes parse_release_feed refuse the whole feed.
Result<std::string> optional_text(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::string();
  if (!it->is_string()) return fail(std::string("invalid update feed: \"") + key + "\" is not text");
  return it->get<std::string>();
}

Result<std::string> required_text(const Json& object, const char* key, std::string_view where) {
  auto it = object.find(key);
  // The end test must come first, as the iterator may not be dereferenced otherwise. Empty text
  // counts as missing.
  if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    return fail("invalid update feed: " + std::string(where) + " has no \"" + key + "\" text");
  }
  return it->get<std::string>();
}

}  // namespace

Result<ReleaseFeed> parse_release_feed(std::string_view json_text) {
  // Checked on the raw text, before any value is built, because copying a value, as done for the
  // platforms below, recurses once per level.
  if (json_nests_too_deep(json_text)) return fail("invalid update feed: " + json_too_deep_text());
  // With exceptions turned off, malformed text yields a discarded value, which the next line turns
  // into an error.
  Json json = Json::parse(json_text.begin(), json_text.end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return fail("invalid update feed: not a JSON object");

  ReleaseFeed feed;
  auto version = required_text(json, "version", "the feed");
  if (!version) return std::unexpected(version.error());
  // The original text is kept beside the parsed version because the signed comment is compared
  // with it character by character.
  feed.version_text = *version;
  auto parsed = parse_semantic_version(feed.version_text);
  if (!parsed) return fail("invalid update feed: " + parsed.error());
  feed.version = std::move(*parsed);

  auto notes = optional_text(json, "notes");
  if (!notes) return std::unexpected(notes.error());
  feed.notes = std::move(*notes);
  auto pub_date = optional_text(json, "pub_date");
  if (!pub_date) return std::unexpected(pub_date.error());
  feed.pub_date = std::move(*pub_date);

  auto platforms = json.find("platforms");
  if (platforms == json.end() || !platforms->is_object()) {
    return fail("invalid update feed: \"platforms\" is not an object");
  }
  feed.platforms = *platforms;
  return feed;
}

// Only the requested entry is examined, so a malformed entry for another platform does not stop
// this one from updating.
Result<ReleasePackage> package_for_platform(const ReleaseFeed& feed, std::string_view platform) {
  std::string key(platform);
  auto entry = feed.platforms.find(key);
  if (entry == feed.platforms.end()) {
    return fail("the update feed offers version " + feed.version_text + " but no package for " + key);
  }
  if (!entry->is_object()) return fail("invalid update feed: the " + key + " entry is not an object");
  std::string where = "the " + key + " entry";
  auto url = required_text(*entry, "url", where);
  if (!url) return std::unexpected(url.error());
  auto signature = required_text(*entry, "signature", where);
  if (!signature) return std::unexpected(signature.error());
  return ReleasePackage{std::move(*url), std::move(*signature)};
}

std::string_view this_platform() {
#if defined(_WIN32)
  return "windows-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-x86_64";
#endif
}

}  // namespace kiosk::updater
