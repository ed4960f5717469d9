/*
 * Tests the two parts an asset table rests on: the perfect hash that finds an entry by its path,
 * and the Brotli streams that hold the contents. Small tables are built here from made-up keys,
 * with each entry put in the slot the hash gave it, and are then searched for present and absent
 * paths. The codec is tried on empty, repetitive, random and damaged input. The last test joins
 * both parts on the compiled-in table.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/assets/asset_table.hpp"
#include "app/assets/brotli_codec.hpp"
#include "app/assets/perfect_hash.hpp"

namespace kiosk::assets {
namespace {

// Gives 21 keys, many sharing long prefixes and differing only near the end.
std::vector<std::string> page_like_keys() {
  std::vector<std::string> keys = {"/index.html",        "/assets/index-8eFiT5bK.js", "/assets/index-WJPEEuX2.css",
                                   "/logo-vertical.png", "/logo-horizontal.png",      "/placeholder.svg"};
  for (const char* net : {"ssd_mobilenetv1", "face_landmark_68", "face_recognition", "tiny_face_detector", "mtcnn"}) {
    keys.push_back(std::string("/models/") + net + "_model-weights_manifest.json");
    keys.push_back(std::string("/models/") + net + "_model-shard1");
    keys.push_back(std::string("/models/") + net + "_model-shard2");
  }
  return keys;
}

// The multiplier keeps the names distinct and spreads the numbers: 0, 7919, 15838 and so on.
// "/assets/chunk-1.js" is therefore never among them and can serve as a near miss.
std::vector<std::string> many_keys(std::size_t count) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < count; ++i) keys.push_back("/assets/chunk-" + std::to_string(i * 7919) + ".js");
  return keys;
}

// A table laid out the way the generator lays it out: entry i in its slot.
struct BuiltTable {
  std::vector<std::string> keys;
  PerfectHash hash;
  std::vector<AssetEntry> entries;
  AssetTable table;
};

BuiltTable build_table(std::vector<std::string> keys) {
  BuiltTable built{std::move(keys), {}, {}, {}};
  auto hash = build_perfect_hash(built.keys);
  EXPECT_TRUE(hash.has_value());
  built.hash = *hash;
  built.entries.resize(built.keys.size());
  for (std::size_t i = 0; i < built.keys.size(); ++i) {
    // The offset carries the key's index here, so a lookup can prove that it reached the entry
    // made for that key. The sizes stay 0, as no stream is decoded from these tables.
    built.entries[built.hash.slot_of[i]] = {built.keys[i], i, 0, 0};
  }
  built.table.entries = built.entries;
  built.table.seeds = built.hash.seeds;
  return built;
}

TEST(PerfectHash, FindsEveryKeyAndNothingElse) {
  for (const auto& keys : {page_like_keys(), many_keys(1), many_keys(1000)}) {
    const BuiltTable built = build_table(keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const AssetEntry* found = built.table.find(keys[i]);
      ASSERT_NE(found, nullptr) << keys[i];
      EXPECT_EQ(found->path, keys[i]);
      EXPECT_EQ(found->offset, i);
    }
    // With as many slots as keys, each slot is taken, so an absent path that hashes to a slot
    // meets some other key's entry. The lookup has to compare the path itself to turn it down.
    for (const char* miss : {"", "/", "/index", "/index.html/", "/INDEX.HTML", "/assets/chunk-1.js", "index.html"}) {
      EXPECT_EQ(built.table.find(miss), nullptr) << miss;
    }
  }
}

TEST(PerfectHash, GivesEveryKeyItsOwnSlot) {
  const auto keys = many_keys(500);
  auto hash = build_perfect_hash(keys);
  ASSERT_TRUE(hash);
  // n keys in n different slots below n leave no gap, so the table needs no empty entries.
  std::vector<bool> used(keys.size(), false);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::size_t slot = hash->slot_of[i];
    ASSERT_LT(slot, keys.size());
    EXPECT_FALSE(used[slot]);
    used[slot] = true;
    // The lookup side must compute the same slot from the seeds as the builder recorded, or
    // entries would sit where find() doesn't look.
    EXPECT_EQ(perfect_slot(keys[i], hash->seeds, keys.size()), slot);
  }
}

// Equal keys hash alike under any seed, so no choice of seeds could part them.
TEST(PerfectHash, RefusesDuplicateKeys) {
  EXPECT_FALSE(build_perfect_hash({"/a.js", "/b.js", "/a.js"}));
}

// Building from no keys must succeed, and the lookup must not compute a slot among zero entries.
TEST(PerfectHash, EmptyTableFindsNothing) {
  const BuiltTable built = build_table({});
  EXPECT_EQ(built.table.find("/index.html"), nullptr);
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
std::string random_bytes(std::size_t size) {
  std::mt19937 gen(7);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(gen());
  return bytes;
}

// The span doesn't own the bytes; the string must outlive it and stay unchanged.
std::span<const unsigned char> as_bytes(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

TEST(Brotli, RoundTripsEveryKindOfContent) {
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "<div class=\"kit\">" + std::to_string(i) + "</div>\n";
  for (const std::string& plain : {std::string(), std::string("x"), text, random_bytes(20000)}) {
    auto stream = brotli_compress(plain);
    ASSERT_TRUE(stream);
    auto back = brotli_decompress(as_bytes(*stream), plain.size());
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(*back == plain);
  }
}

TEST(Brotli, IncompressibleFilesAreStillOneStream) {
  const std::string plain = random_bytes(5000);
  auto stream = brotli_compress(plain);
  ASSERT_TRUE(stream);
  // Random bytes don't shrink, and the stream's own framing adds a little, so a stream may be
  // longer than its content and must still decode.
  EXPECT_GT(stream->size(), plain.size());
  EXPECT_TRUE(brotli_decompress(as_bytes(*stream), plain.size()));
}

TEST(Brotli, RejectsWrongSizesAndDamage) {
  const std::string plain(3000, 'k');
  auto stream = brotli_compress(plain);
  ASSERT_TRUE(stream);
  // The expected size is exact, not an upper limit: 2999 and 3001 both fail for 3000 bytes.
  EXPECT_FALSE(brotli_decompress(as_bytes(*stream), plain.size() - 1));
  EXPECT_FALSE(brotli_decompress(as_bytes(*stream), plain.size() + 1));
  std::string truncated = stream->substr(0, stream->size() / 2);
  EXPECT_FALSE(brotli_decompress(as_bytes(truncated), plain.size()));
}

TEST(CompiledAssets, EveryEntryIsFoundAndDecodes) {
  const auto& table = compiled_assets();
  for (const auto& entry : table.entries) {
    // Comparing addresses shows that the lookup lands on this very entry, not merely on one with
    // an equal path.
    EXPECT_EQ(table.find(entry.path), &entry) << entry.path;
    EXPECT_TRUE(brotli_decompress(table.stream(entry), entry.plain_size)) << entry.path;
  }
  EXPECT_EQ(table.find("/no-such-file.js"), nullptr);
}

}  // namespace
}  // namespace kiosk::assets
