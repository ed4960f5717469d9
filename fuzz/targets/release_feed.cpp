// The update feed as the release server may send it.
#include <cstdint>
#include <string_view>

#include "app/updater/release_feed.hpp"

// Platforms are tried twice: the running one, which the feed may lack, and then those the feed
// itself names.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto feed = kiosk::updater::parse_release_feed(text);
  if (!feed) return 0;
  (void)kiosk::updater::package_for_platform(*feed, kiosk::updater::this_platform());
  // The keys come from the input, so entries for platforms other than the running one are read
  // too.
  for (const auto& [platform, entry] : feed->platforms.items()) {
    (void)kiosk::updater::package_for_platform(*feed, platform);
  }
  return 0;
}
