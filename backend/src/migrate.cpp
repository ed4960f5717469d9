#include "migrate.hpp"

#include <set>

#include "kit_log_names.hpp"
#include "media_sweep.hpp"

namespace content {
namespace {

std::string sql_type(FieldKind kind) {
  switch (kind) {
    case FieldKind::Integer:
    case FieldKind::Boolean:
    case FieldKind::ToOne:
    case FieldKind::Media:
      return "INTEGER";
    case FieldKind::Decimal:
      return "REAL";
    default:
      return "TEXT";
  }
}

bool has_column(FieldKind kind) {
  return Schema::is_stored_scalar(kind) || kind == FieldKind::ToOne || kind == FieldKind::Media;
}

kiosk::Result<std::set<std::string>> existing_columns(Database& db, const std::string& table) {
  auto rows = db.query("SELECT name FROM pragma_table_info(?)", {table});
  if (!rows) return kiosk::fail(rows.error());
  std::set<std::string> out;
  for (const auto& row : *rows) out.insert(std::get<std::string>(row[0]));
  return out;
}

std::string unique_link_index(const std::string& link) {
  return "ux_" + link + "_owner_target";
}

// A file written before links were unique may hold one link many times over (a write that named a record
// again and again): each pair keeps its first link, so the related records keep their order.
kiosk::Result<void> drop_repeated_links(Database& db, const Schema& schema) {
  for (const auto& c : schema.collections())
    for (const auto& f : c.fields) {
      if (f.kind != FieldKind::ToMany) continue;
      auto link = Schema::link_table(c, f);
      auto unique =
          db.query("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", {unique_link_index(link)});
      if (!unique) return kiosk::fail(unique.error());
      if (!unique->empty()) continue;
      if (auto ok = db.exec("DELETE FROM " + link + " WHERE pos NOT IN (SELECT min(pos) FROM " + link +
                            " GROUP BY owner_id, target_id)");
          !ok)
        return kiosk::fail(ok.error());
    }
  return {};
}

}  // namespace

kiosk::Result<bool> migrate(Database& db, const Schema& schema) {
  auto count = db.query("SELECT count(*) FROM sqlite_master WHERE type = 'table'");
  if (!count) return kiosk::fail(count.error());
  bool fresh = std::get<std::int64_t>((*count)[0][0]) == 0;

  auto names_kept =
      db.query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string(kKitLogNamesTable)});
  if (!names_kept) return kiosk::fail(names_kept.error());

  std::string sql = "CREATE TABLE IF NOT EXISTS service_meta (key TEXT PRIMARY KEY, value TEXT);";
  // The service's own: files waiting out their grace (the second of their release), and the
  // names kit-log entries hold; runs longer than a hash are few and read by their own index.
  sql += std::string("CREATE TABLE IF NOT EXISTS ") + kReleasedFilesTable +
         " (file_id INTEGER PRIMARY KEY, released_at INTEGER NOT NULL);"
         "CREATE TABLE IF NOT EXISTS " +
         kKitLogNamesTable +
         " (name TEXT PRIMARY KEY) WITHOUT ROWID;"
         "CREATE INDEX IF NOT EXISTS ix_" +
         kKitLogNamesTable + "_long ON " + kKitLogNamesTable + "(name) WHERE length(name) > " +
         std::to_string(kShortestLoggedName) + ";";
  for (const auto& c : schema.collections()) {
    sql += "CREATE TABLE IF NOT EXISTS " + c.table +
           " (id INTEGER PRIMARY KEY AUTOINCREMENT, createdAt TEXT NOT NULL, updatedAt TEXT NOT NULL);"
           "CREATE INDEX IF NOT EXISTS ix_" +
           c.table + "_createdAt ON " + c.table + "(createdAt);";
    for (const auto& f : c.fields) {
      // With createdAt: reads filter a relation and a time range together (history, notifications).
      if ((f.kind == FieldKind::ToOne || f.kind == FieldKind::Media))
        sql += "DROP INDEX IF EXISTS ix_" + c.table + "_" + f.name +
               ";"
               "CREATE INDEX IF NOT EXISTS ix_" +
               c.table + "_" + f.name + "_created ON " + c.table + "(" + f.name + "_id, createdAt);";
      if (f.kind == FieldKind::ToMany) {
        auto link = Schema::link_table(c, f);
        sql += "CREATE TABLE IF NOT EXISTS " + link +
               " (pos INTEGER PRIMARY KEY AUTOINCREMENT, owner_id INTEGER NOT NULL, target_id INTEGER NOT NULL);"
               // Both pairs: a filter looks up one owner with one target from either side.
               "DROP INDEX IF EXISTS ix_" +
               link +
               "_owner;"
               "DROP INDEX IF EXISTS ix_" +
               link +
               "_target;"
               // Unique: a relation holds each record once (an older file is mended first, below).
               "CREATE UNIQUE INDEX IF NOT EXISTS " +
               unique_link_index(link) + " ON " + link +
               "(owner_id, target_id);"
               "DROP INDEX IF EXISTS ix_" +
               link +
               "_owner_target;"
               "CREATE INDEX IF NOT EXISTS ix_" +
               link + "_target_owner ON " + link + "(target_id, owner_id);";
      }
    }
  }
  // Columns first: the indexes above need them, so create tables, then add
  // columns, then indexes.
  std::string tables, indexes;
  {
    std::size_t start = 0;
    while (start < sql.size()) {
      auto end = sql.find(';', start);
      std::string statement = sql.substr(start, end - start + 1);
      bool index = statement.rfind("CREATE INDEX", 0) == 0 || statement.rfind("CREATE UNIQUE INDEX", 0) == 0 ||
                   statement.rfind("DROP INDEX", 0) == 0;
      (index ? indexes : tables) += statement;
      start = end + 1;
    }
  }
  if (auto ok = db.exec(tables); !ok) return kiosk::fail(ok.error());
  for (const auto& c : schema.collections()) {
    auto columns = existing_columns(db, c.table);
    if (!columns) return kiosk::fail(columns.error());
    for (const auto& f : c.fields) {
      if (!has_column(f.kind)) continue;
      auto name = Schema::column(f);
      if (columns->contains(name)) continue;
      if (auto ok = db.exec("ALTER TABLE " + c.table + " ADD COLUMN " + name + " " + sql_type(f.kind)); !ok)
        return kiosk::fail(ok.error());
    }
  }
  if (auto mended = drop_repeated_links(db, schema); !mended) return kiosk::fail(mended.error());
  if (auto ok = db.exec(indexes); !ok) return kiosk::fail(ok.error());
  // Entries written before the names were kept: read once, at the first start that keeps them.
  if (names_kept->empty())
    if (auto noted = note_stored_entries(db, schema); !noted) return kiosk::fail(noted.error());
  return fresh;
}

kiosk::Result<void> drop_all(Database& db, const Schema& schema) {
  std::string sql = "DROP TABLE IF EXISTS service_meta;";
  sql +=
      std::string("DROP TABLE IF EXISTS ") + kReleasedFilesTable + ";DROP TABLE IF EXISTS " + kKitLogNamesTable + ";";
  for (const auto& c : schema.collections()) {
    sql += "DROP TABLE IF EXISTS " + c.table + ";";
    for (const auto& f : c.fields)
      if (f.kind == FieldKind::ToMany) sql += "DROP TABLE IF EXISTS " + Schema::link_table(c, f) + ";";
  }
  sql += "DELETE FROM sqlite_sequence;";
  return db.exec(sql);
}

}  // namespace content
