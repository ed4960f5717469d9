#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace kiosk::assets {

// Seeded 64-bit string hash (FNV-1a folded through a final mixer so that
// nearby seeds give unrelated values).
constexpr std::uint64_t path_hash(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 0xcbf29ce484222325ull ^ (seed * 0x9e3779b97f4a7c15ull);
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

// Two-level (hash and displace) lookup: the key's bucket picks a seed, the
// seeded hash picks the key's slot. Every slot holds exactly one key, so a
// lookup is one slot read and one comparison.
constexpr std::size_t perfect_slot(std::string_view key, std::span<const std::uint32_t> seeds, std::size_t slot_count) {
  if (slot_count == 0 || seeds.empty()) return 0;
  const std::uint32_t seed = seeds[path_hash(key, 0) % seeds.size()];
  return path_hash(key, seed) % slot_count;
}

struct PerfectHash {
  std::vector<std::uint32_t> seeds;  // one per bucket
  std::vector<std::size_t> slot_of;  // slot of keys[i]
};

// Finds bucket seeds that place every key in its own slot (as many slots as
// keys). Fails on duplicate keys.
Result<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys);

}  // namespace kiosk::assets
