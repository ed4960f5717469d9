#include "media_sweep.hpp"

#include "record_reader.hpp"

namespace content {
namespace {

ApiResult<bool> in_use(Database& db, const Schema& schema, std::int64_t file_id, const std::string& named) {
  for (const auto& c : schema.collections())
    for (const auto& f : c.fields) {
      if (f.kind != FieldKind::Media) continue;
      auto rows = db.query("SELECT 1 FROM " + c.table + " WHERE " + f.name + "_id = ? LIMIT 1", {file_id});
      if (!rows) return std::unexpected(storage_error(rows.error()));
      if (!rows->empty()) return true;
    }
  for (const auto& trail : schema.collections()) {
    if (!trail.append_only) continue;
    for (const auto& f : trail.fields) {
      if (f.kind != FieldKind::Json) continue;
      auto rows = db.query("SELECT 1 FROM " + trail.table + " WHERE instr(" + f.name + ", ?) > 0 LIMIT 1", {named});
      if (!rows) return std::unexpected(storage_error(rows.error()));
      if (!rows->empty()) return true;
    }
  }
  return false;
}

}  // namespace

ApiResult<std::vector<kiosk::Json>> drop_unused_files(Database& db, const Schema& schema,
                                                      const std::vector<std::int64_t>& file_ids) {
  std::vector<kiosk::Json> dropped;
  Transaction tx(db);
  for (auto id : file_ids) {
    auto file = db.query("SELECT hash, url, formats FROM files WHERE id = ?", {id});
    if (!file) return std::unexpected(storage_error(file.error()));
    if (file->empty()) continue;
    // Its random hash is in its address and its copies' names: what an entry naming it holds.
    const auto* hash = std::get_if<std::string>(&(*file)[0][0]);
    if (!hash || hash->empty()) continue;
    auto used = in_use(db, schema, id, *hash);
    if (!used) return std::unexpected(used.error());
    if (*used) continue;
    if (auto ok = db.run("DELETE FROM files WHERE id = ?", {id}); !ok)
      return std::unexpected(storage_error(ok.error()));
    dropped.push_back(kiosk::Json{{"url", sql_to_json(FieldKind::String, (*file)[0][1])},
                                  {"formats", sql_to_json(FieldKind::Json, (*file)[0][2])}});
  }
  if (auto ok = tx.commit(); !ok) return std::unexpected(storage_error(ok.error()));
  return dropped;
}

}  // namespace content
