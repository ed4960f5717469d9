/*
 * Builds the seeds that perfect_slot reads at lookup. Keys are hashed into small buckets, and each
 * bucket gets the first seed that sends all its keys to free slots; placed keys never move again.
 * Both sides must keep to the same formula: seed 0 picks the bucket, the bucket's own seed picks
 * the slot.
 */
#include "app/assets/perfect_hash.hpp"

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace kiosk::assets {

Result<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys) {
  const std::size_t n = keys.size();
  PerfectHash result;
  if (n == 0) return result;
  {
    std::unordered_set<std::string_view> seen;
    for (const auto& key : keys) {
      if (!seen.insert(key).second) return fail("duplicate asset key " + key);
    }
  }

  // Rounded up to about four keys per bucket: 9 keys give (9 + 3) / 4 = 3 buckets.
  const std::size_t bucket_count = std::max<std::size_t>(1, (n + 3) / 4);
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < n; ++i) buckets[path_hash(keys[i], 0) % bucket_count].push_back(i);

  // Largest buckets first, while most slots are still free.
  std::vector<std::size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  // Empty buckets keep seed 1; an unknown path may still hash to one of them at lookup.
  result.seeds.assign(bucket_count, 1);
  result.slot_of.assign(n, 0);
  std::vector<bool> taken(n, false);
  std::vector<std::size_t> trial;
  for (std::size_t b : order) {
    const auto& members = buckets[b];
    if (members.empty()) continue;
    bool placed = false;
    // Tries every nonzero 32-bit seed; wrapping round to 0 ends the search.
    for (std::uint32_t seed = 1; seed != 0 && !placed; ++seed) {
      trial.clear();
      for (std::size_t i : members) {
        const std::size_t slot = path_hash(keys[i], seed) % n;
        // taken does not yet know this bucket's own slots, so trial is searched as well for two
        // members that collide.
        if (taken[slot] || std::find(trial.begin(), trial.end(), slot) != trial.end()) break;
        trial.push_back(slot);
      }
      // A short trial means a collision. Nothing was marked as taken, so the next seed starts
      // afresh.
      if (trial.size() != members.size()) continue;
      for (std::size_t k = 0; k < members.size(); ++k) {
        taken[trial[k]] = true;
        result.slot_of[members[k]] = trial[k];
      }
      result.seeds[b] = seed;
      placed = true;
    }
    if (!placed) return fail("no perfect hash found for the asset keys");
  }
  return result;
}

}  // namespace kiosk::assets
