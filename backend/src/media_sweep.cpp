#include "media_sweep.hpp"

#include "kit_log_names.hpp"
#include "record_reader.hpp"

namespace content {
namespace {

const std::string kQueue = kReleasedFilesTable;

ApiResult<bool> held_by_a_record(Database& db, const Schema& schema, std::int64_t file_id) {
  for (const auto& c : schema.collections())
    for (const auto& f : c.fields) {
      if (f.kind != FieldKind::Media) continue;
      auto rows = db.query("SELECT 1 FROM " + c.table + " WHERE " + f.name + "_id = ? LIMIT 1", {file_id});
      if (!rows) return std::unexpected(storage_error(rows.error()));
      if (!rows->empty()) return true;
    }
  return false;
}

// Its random hash is in its address and its copies' names: what an entry naming it holds. A file
// without one cannot be told apart from what an entry holds, and counts as used.
ApiResult<bool> in_use(Database& db, const Schema& schema, std::int64_t file_id, const SqlValue& hash) {
  const auto* text = std::get_if<std::string>(&hash);
  if (!text || text->empty()) return true;
  auto held = held_by_a_record(db, schema, file_id);
  if (!held || *held) return held;
  return logged_anywhere(db, schema, *text);
}

}  // namespace

ApiResult<void> note_released(Database& db, const std::vector<std::int64_t>& file_ids, std::int64_t second) {
  for (auto id : file_ids)
    if (auto ok = db.run("INSERT INTO " + kQueue +
                             " (file_id, released_at) VALUES (?, ?)"
                             " ON CONFLICT (file_id) DO UPDATE SET released_at = excluded.released_at",
                         {id, second});
        !ok)
      return std::unexpected(storage_error(ok.error()));
  return {};
}

ApiResult<std::int64_t> queue_unused_files(Database& db, const Schema& schema, std::int64_t second) {
  auto files = db.query("SELECT id, hash FROM files WHERE id NOT IN (SELECT file_id FROM " + kQueue + ")");
  if (!files) return std::unexpected(storage_error(files.error()));
  std::vector<std::int64_t> unused;
  for (const auto& row : *files) {
    const auto id = std::get<std::int64_t>(row[0]);
    auto used = in_use(db, schema, id, row[1]);
    if (!used) return std::unexpected(used.error());
    if (!*used) unused.push_back(id);
  }
  if (auto noted = note_released(db, unused, second); !noted) return std::unexpected(noted.error());
  return static_cast<std::int64_t>(unused.size());
}

ApiResult<std::size_t> sweep_released(Database& db, const Schema& schema, MediaStore& media, std::int64_t released_by) {
  auto due = db.query("SELECT q.file_id, f.id, f.hash, f.url, f.formats FROM " + kQueue +
                          " q LEFT JOIN files f ON f.id = q.file_id WHERE q.released_at <= ? ORDER BY q.file_id",
                      {released_by});
  if (!due) return std::unexpected(storage_error(due.error()));
  if (due->empty()) return 0;
  Transaction tx(db);
  std::vector<kiosk::Json> dropped;
  for (const auto& row : *due) {
    const auto id = std::get<std::int64_t>(row[0]);
    if (auto ok = db.run("DELETE FROM " + kQueue + " WHERE file_id = ?", {id}); !ok)
      return std::unexpected(storage_error(ok.error()));
    if (std::holds_alternative<std::nullptr_t>(row[1])) continue;  // its row is gone already
    auto used = in_use(db, schema, id, row[2]);
    if (!used) return std::unexpected(used.error());
    if (*used) continue;
    if (auto ok = db.run("DELETE FROM files WHERE id = ?", {id}); !ok)
      return std::unexpected(storage_error(ok.error()));
    dropped.push_back(kiosk::Json{{"url", sql_to_json(FieldKind::String, row[3])},
                                  {"formats", sql_to_json(FieldKind::Json, row[4])}});
  }
  // Off the disk before the rows go: a stop in between leaves rows that nothing uses, which the
  // next sweep drops, never a file that no row names.
  for (const auto& file : dropped) media.discard(file);
  if (auto ok = tx.commit(); !ok) return std::unexpected(storage_error(ok.error()));
  return dropped.size();
}

}  // namespace content
