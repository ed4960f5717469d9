#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace kiosk::assets {

struct AssetEntry {
  std::string_view path;     // absolute key, e.g. "/index.html"
  std::uint64_t offset;      // of its Brotli stream in the blob
  std::uint32_t size;        // compressed bytes
  std::uint32_t plain_size;  // bytes once decompressed
};

// A perfect-hash table over compressed assets: entries sit in their hash
// slots, and all streams lie back to back in one blob.
struct AssetTable {
  std::span<const AssetEntry> entries;
  std::span<const std::uint32_t> seeds;
  const unsigned char* blob = nullptr;
  // CSP hash sources of the page script(s) that index.html loads.
  std::span<const std::string_view> script_hashes;

  const AssetEntry* find(std::string_view path) const;
  std::span<const unsigned char> stream(const AssetEntry& entry) const;
};

// The table generated from the page's build output and linked into the program.
const AssetTable& compiled_assets();

// The window icon: 32 by 32 pixels, RGBA, rows top to bottom.
inline constexpr int window_icon_size = 32;
std::span<const unsigned char> window_icon_rgba();

}  // namespace kiosk::assets
