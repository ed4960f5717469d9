/*
 * Finds an asset by hashing its path to a single slot and cuts its stream out of the shared blob.
 */
#include "app/assets/asset_table.hpp"

#include "app/assets/perfect_hash.hpp"

namespace kiosk::assets {

const AssetEntry* AssetTable::find(std::string_view path) const {
  if (entries.empty()) return nullptr;
  // An unknown path also hashes to some slot, which holds another key's entry; only the comparison
  // below rejects it.
  const AssetEntry& candidate = entries[perfect_slot(path, seeds, entries.size())];
  return candidate.path == path ? &candidate : nullptr;
}

std::span<const unsigned char> AssetTable::stream(const AssetEntry& entry) const {
  return {blob + entry.offset, entry.size};
}

}  // namespace kiosk::assets
