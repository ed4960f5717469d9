/*
 * Wraps SQLite in owning types: Database holds the connection, Statement one prepared statement,
 * Transaction one savepoint. query prepares, binds, steps to the end and copies the rows out, and
 * run does the same but drops them; failures come back as results carrying SQLite's own message.
 * Statements must be gone before their Database is closed.
 */
#include "sqlite_db.hpp"

#include "text_fold.hpp"

namespace content {

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
  other.stmt_ = nullptr;
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

void Statement::bind_all(const std::vector<SqlValue>& values) {
  // SQLite refuses to bind to a statement that is still running, so the reset comes first.
  // Clearing makes a parameter beyond the given values NULL rather than left over from the
  // previous use.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // SQLite numbers parameters from 1.
    int index = static_cast<int>(i + 1);
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::nullptr_t>)
            sqlite3_bind_null(stmt_, index);
          else if constexpr (std::is_same_v<T, std::int64_t>)
            sqlite3_bind_int64(stmt_, index, v);
          else if constexpr (std::is_same_v<T, double>)
            sqlite3_bind_double(stmt_, index, v);
          else
            sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        },
        values[i]);
  }
}

kiosk::Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return kiosk::fail(sqlite3_errmsg(db_));
}

SqlValue Statement::column(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt_, i);
    case SQLITE_NULL:
      return nullptr;
    // Text and blobs both end up here as a string. Its length comes from SQLite, so embedded zero
    // bytes survive.
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
      return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
    }
  }
}

SqlRow Statement::row() const {
  SqlRow out;
  int n = sqlite3_column_count(stmt_);
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(column(i));
  return out;
}

kiosk::Result<Database> Database::open(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    // A failed open usually still yields a handle, which carries the message and has to be closed;
    // it is null only when memory ran out.
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    if (db) sqlite3_close(db);
    return kiosk::fail("cannot open database " + path + ": " + message);
  }
  // From here out owns the handle, so the error return below closes it too.
  Database out(db);
  sqlite3_busy_timeout(db, 5000);
  register_text_fold(db);
  if (auto ok = out.exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=OFF; PRAGMA synchronous=NORMAL;"); !ok)
    return kiosk::fail(ok.error());
  return out;
}

Database::Database(Database&& other) noexcept : db_(other.db_) {
  other.db_ = nullptr;
}

Database::~Database() {
  // sqlite3_close refuses while a statement is not finalized, which would leave the connection
  // open.
  if (db_) sqlite3_close(db_);
}

// Compiles only the first statement in sql; text with several belongs in exec.
kiosk::Result<Statement> Database::prepare(const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
    return kiosk::fail(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
  return Statement(db_, stmt);
}

kiosk::Result<void> Database::exec(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    // SQLite allocated this text, so it is freed here, after the copy.
    sqlite3_free(error);
    return kiosk::fail(message);
  }
  return {};
}

kiosk::Result<std::vector<SqlRow>> Database::query(const std::string& sql, const std::vector<SqlValue>& params) {
  auto stmt = prepare(sql);
  if (!stmt) return kiosk::fail(stmt.error());
  stmt->bind_all(params);
  std::vector<SqlRow> rows;
  while (true) {
    auto more = stmt->step();
    if (!more) return kiosk::fail(more.error());
    if (!*more) break;
    rows.push_back(stmt->row());
  }
  return rows;
}

kiosk::Result<void> Database::run(const std::string& sql, const std::vector<SqlValue>& params) {
  auto rows = query(sql, params);
  if (!rows) return kiosk::fail(rows.error());
  return {};
}

// Belongs to the connection, so read it before another insert runs.
std::int64_t Database::last_insert_id() const {
  return sqlite3_last_insert_rowid(db_);
}
int Database::changes() const {
  return sqlite3_changes(db_);
}
std::string Database::last_error() const {
  return sqlite3_errmsg(db_);
}

// Savepoints nest, so a write can run inside a larger batch (seeding).
Transaction::Transaction(Database& db) : db_(db) {
  open_ = static_cast<bool>(db_.exec("SAVEPOINT write_step"));
}

Transaction::~Transaction() {
  // ROLLBACK TO undoes the changes but keeps the savepoint, so RELEASE must follow. Both act on
  // the innermost savepoint of this name, which is why nested transactions can share it.
  if (open_) (void)db_.exec("ROLLBACK TO write_step; RELEASE write_step");
}

kiosk::Result<void> Transaction::commit() {
  if (!open_) return kiosk::fail("transaction not open");
  // Cleared first so that the destructor does not roll back. Releasing an inner savepoint only
  // merges its changes into the outer one; releasing the outermost commits.
  open_ = false;
  return db_.exec("RELEASE write_step");
}

void Database::release_memory() {
  sqlite3_db_release_memory(db_);
}

}  // namespace content
