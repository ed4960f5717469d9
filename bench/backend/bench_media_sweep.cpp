// The time a write holds the service's lock when 10 released files are due,
// over 100,000 kit-log entries: the sweep reads the kept names of the entries,
// beside the same write whose check searched every entry's text for each file
// (as it did before the names were kept). Also the one-time reading of the
// stored entries at the first start that keeps their names.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "kit_log_names.hpp"
#include "media_store.hpp"
#include "media_sweep.hpp"
#include "migrate.hpp"
#include "record_writer.hpp"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLogs = 100000;
constexpr int kDue = 10;
constexpr int kRounds = 9;

std::string random_hash(std::mt19937& rng) {
  static const char digits[] = "0123456789abcdef";
  std::string out(24, '0');
  for (auto& c : out) c = digits[rng() % 16];
  return out;
}

kiosk::Json photo(const std::string& hash) {
  return {{"name", "foto.png"},
          {"hash", hash},
          {"url", "/uploads/" + hash + ".png"},
          {"formats",
           {{"thumbnail", {{"hash", "thumbnail_" + hash}, {"url", "/uploads/thumbnail_" + hash + ".png"}}},
            {"small", {{"hash", "small_" + hash}, {"url", "/uploads/small_" + hash + ".png"}}}}}};
}

// The kiosk's entries: mostly moves between places, one in ten a kit edit naming its old and new photo.
bool fill(content::Database& db, std::mt19937& rng) {
  content::Transaction tx(db);
  for (int i = 0; i < kLogs; ++i) {
    kiosk::Json old_data = {{"location", {{"id", 1}}}}, new_data = {{"location", {{"id", 3}}}};
    if (i % 10 == 0) {
      old_data = {{"photo", photo(random_hash(rng))}, {"name", "Kit Laparoscopia"}};
      new_data = {{"photo", photo(random_hash(rng))}, {"name", "Kit Laparoscopia"}};
    }
    if (!db.run("INSERT INTO kit_logs (kit_id, kitLogType_id, user_id, oldData, newData, createdAt, updatedAt) "
                "VALUES (1, 2, 1, ?, ?, 'x', 'x')",
                {old_data.dump(), new_data.dump()}))
      return false;
  }
  return static_cast<bool>(tx.commit());
}

// Ten released files that nothing uses, each on disk with its formats.
std::vector<std::int64_t> release_files(content::Database& db, const std::filesystem::path& media, std::mt19937& rng) {
  std::vector<std::int64_t> ids;
  for (int i = 0; i < kDue; ++i) {
    const auto file = photo(random_hash(rng));
    for (const auto* name : {"", "thumbnail_", "small_"})
      std::ofstream(media / (name + file["hash"].get<std::string>() + ".png")) << "png";
    if (!db.run("INSERT INTO files (name, hash, url, formats, createdAt, updatedAt) VALUES (?, ?, ?, ?, 'x', 'x')",
                {file["name"].get<std::string>(), file["hash"].get<std::string>(), file["url"].get<std::string>(),
                 file["formats"].dump()}))
      return {};
    ids.push_back(db.last_insert_id());
  }
  if (!content::note_released(db, ids, 0)) return {};
  return ids;
}

// The check before the names were kept: each due file's hash searched in every entry's text.
bool searched_sweep(content::Database& db, const content::Schema& schema, content::MediaStore& media) {
  auto due =
      db.query("SELECT q.file_id, f.hash, f.url, f.formats FROM released_files q JOIN files f ON f.id = q.file_id");
  if (!due) return false;
  content::Transaction tx(db);
  for (const auto& row : *due) {
    auto named = content::searched_anywhere(db, schema, std::get<std::string>(row[1]));
    if (!named || *named) return false;
    if (!db.run("DELETE FROM files WHERE id = ?", {row[0]}) ||
        !db.run("DELETE FROM released_files WHERE file_id = ?", {row[0]}))
      return false;
    media.discard(
        {{"url", std::get<std::string>(row[2])}, {"formats", kiosk::Json::parse(std::get<std::string>(row[3]))}});
  }
  return static_cast<bool>(tx.commit());
}

double median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path() / ("content-sweep-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "media");
  const auto& schema = content::Schema::instance();
  auto db = content::Database::open((dir / "content.db").string());
  if (!db || !content::migrate(*db, schema)) return 1;
  if (!db->run("INSERT INTO kits (id, name, createdAt, updatedAt) VALUES (1, 'Kit', 'x', 'x')")) return 1;
  std::mt19937 rng(42);
  if (!fill(*db, rng)) return 1;
  // As a file from before: its entries are read once when the names table is made.
  if (!db->exec("DROP TABLE kit_log_names")) return 1;
  auto start = Clock::now();
  if (!content::migrate(*db, schema)) return 1;
  std::printf("names of %d stored kit-log entries read at the first start: %.2f s\n", kLogs,
              std::chrono::duration<double>(Clock::now() - start).count());

  content::MediaStore media(dir / "media");
  const auto* kits = schema.find("kits");
  std::vector<double> kept, searched;
  for (int round = 0; round < kRounds; ++round) {
    for (bool by_names : {true, false}) {
      if (release_files(*db, dir / "media", rng).size() != kDue) return 1;
      start = Clock::now();
      // What a write does under the lock: the sweep, then its own save (a kit's event-only update).
      const bool swept = by_names ? content::sweep_released(*db, schema, media, 0).value_or(0) == kDue
                                  : searched_sweep(*db, schema, media);
      content::RecordWriter writer(*db, schema);
      const bool saved = writer.save(*kits, 1, kiosk::Json::object(), {}).has_value();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (!swept || !saved) {
        std::fprintf(stderr, "round %d failed\n", round);
        return 1;
      }
      (by_names ? kept : searched).push_back(ms);
    }
  }
  std::printf(
      "a write with %d due files over %d kit-log entries, under the lock: %.2f ms (median of %d); "
      "searching every entry per file: %.2f ms\n",
      kDue, kLogs, median(kept), kRounds, median(searched));
  std::printf(
      "sheet|backend: write with %d due files, %dk kit-log entries, lock time|%.3f|ms|each file searched in every "
      "entry|%.3f\n",
      kDue, kLogs / 1000, median(kept), median(searched));
  std::filesystem::remove_all(dir);
  return 0;
}
