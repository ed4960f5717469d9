#pragma once
#include <string>
#include <string_view>

#include "app/updater/semantic_version.hpp"
#include "common/result.hpp"

namespace kiosk::updater {

// One platform's package in the feed: where to get it and its minisign
// signature (Base64 of the .minisig file).
struct ReleasePackage {
  std::string url;
  std::string signature;
};

struct ReleaseFeed {
  std::string version_text;
  SemanticVersion version;
  std::string notes;
  std::string pub_date;
  Json platforms;  // platform key -> {"url", "signature"}; checked when picked
};

// {"version", "notes", "pub_date", "platforms": {"linux-x86_64": {...}, ...}}
Result<ReleaseFeed> parse_release_feed(std::string_view json_text);

Result<ReleasePackage> package_for_platform(const ReleaseFeed& feed, std::string_view platform);

// The feed key of the platform this program was built for.
std::string_view this_platform();

}  // namespace kiosk::updater
