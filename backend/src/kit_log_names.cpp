/*
 * Collects runs of lowercase hex digits from JSON text into a table, and tells from it whether a
 * log entry holds a given hash. note_logged_names feeds in one text and note_stored_entries the
 * texts already stored; both pass through note_with and hex_runs. logged_anywhere reads the table
 * for a hash the table could hold and otherwise falls back to searched_anywhere, which scans the
 * entries. An answer from the table covers only texts noted beforehand.
 */
#include "kit_log_names.hpp"

#include <algorithm>

#include "record_reader.hpp"

namespace content {
namespace {

bool lower_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// With OR IGNORE, a name that would break a uniqueness constraint is skipped instead of failing
// the statement, so noting the same text again is no error.
kiosk::Result<Statement> name_insert(Database& db) {
  return db.prepare(std::string("INSERT OR IGNORE INTO ") + kKitLogNamesTable + " (name) VALUES (?)");
}

// Stops at the first failed insert; names inserted before it stay unless the caller rolls back.
kiosk::Result<void> note_with(Statement& insert, std::string_view text) {
  for (auto run : hex_runs(text)) {
    insert.bind_all({std::string(run)});
    if (auto done = insert.step(); !done) return kiosk::fail(done.error());
  }
  return {};
}

}  // namespace

// The views point into the caller's text, which must outlive them.
std::vector<std::string_view> hex_runs(std::string_view text) {
  std::vector<std::string_view> runs;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!lower_hex(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && lower_hex(text[i])) ++i;
    // The run is kept uncut: 30 digits in a row give one name of 30, not several of 24, and 23
    // digits give none.
    if (i - start >= kShortestLoggedName) runs.push_back(text.substr(start, i - start));
  }
  return runs;
}

kiosk::Result<void> note_logged_names(Database& db, std::string_view text) {
  auto insert = name_insert(db);
  if (!insert) return kiosk::fail(insert.error());
  return note_with(*insert, text);
}

ApiResult<bool> searched_anywhere(Database& db, const Schema& schema, const std::string& hash) {
  for (const auto& trail : schema.collections()) {
    if (!trail.append_only) continue;
    for (const auto& f : trail.fields) {
      if (f.kind != FieldKind::Json) continue;
      // Table and column names cannot be bound as parameters, so they come from the schema, while
      // the hash is bound. A NULL column makes instr NULL, which counts as no match.
      auto rows = db.query("SELECT 1 FROM " + trail.table + " WHERE instr(" + f.name + ", ?) > 0 LIMIT 1", {hash});
      if (!rows) return std::unexpected(storage_error(rows.error()));
      if (!rows->empty()) return true;
    }
  }
  return false;
}

ApiResult<bool> logged_anywhere(Database& db, const Schema& schema, const std::string& hash) {
  // A shorter hash, or one with other characters, can occur in a text without being in the table,
  // so only the scan can answer for it.
  if (hash.size() < kShortestLoggedName || !std::all_of(hash.begin(), hash.end(), lower_hex))
    return searched_anywhere(db, schema, hash);
  const std::string table = kKitLogNamesTable;
  auto exact = db.query("SELECT 1 FROM " + table + " WHERE name = ?", {hash});
  if (!exact) return std::unexpected(storage_error(exact.error()));
  if (!exact->empty()) return true;
  // Glued to further hex digits: inside a longer run, which the kiosk's own entries never hold,
  // so the partial index over those runs is all this reads.
  auto inside = db.query("SELECT 1 FROM " + table + " WHERE length(name) > " + std::to_string(kShortestLoggedName) +
                             " AND length(name) > ? AND instr(name, ?) > 0 LIMIT 1",
                         {static_cast<std::int64_t>(hash.size()), hash});
  if (!inside) return std::unexpected(storage_error(inside.error()));
  return !inside->empty();
}

kiosk::Result<void> note_stored_entries(Database& db, const Schema& schema) {
  auto insert = name_insert(db);
  if (!insert) return kiosk::fail(insert.error());
  for (const auto& trail : schema.collections()) {
    // The same collections and fields as searched_anywhere reads, so that the table and the scan
    // agree.
    if (!trail.append_only) continue;
    for (const auto& f : trail.fields) {
      if (f.kind != FieldKind::Json) continue;
      auto entries = db.prepare("SELECT " + f.name + " FROM " + trail.table + " WHERE " + f.name + " IS NOT NULL");
      if (!entries) return kiosk::fail(entries.error());
      while (true) {
        auto more = entries->step();
        if (!more) return kiosk::fail(more.error());
        if (!*more) break;
        const auto value = entries->column(0);
        if (const auto* text = std::get_if<std::string>(&value))
          if (auto noted = note_with(*insert, *text); !noted) return noted;
      }
    }
  }
  return {};
}

}  // namespace content
