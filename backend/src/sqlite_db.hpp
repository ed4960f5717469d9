#pragma once
// A small owner of one SQLite connection and its prepared statements. Values
// always travel as bound parameters.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "common/result.hpp"

namespace content {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using SqlRow = std::vector<SqlValue>;

class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  Statement(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  ~Statement();

  void bind_all(const std::vector<SqlValue>& values);
  // Steps once: true when a row is ready, false when done; an error otherwise.
  kiosk::Result<bool> step();
  SqlRow row() const;
  SqlValue column(int index) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

class Database {
 public:
  static kiosk::Result<Database> open(const std::string& path);
  Database(Database&& other) noexcept;
  Database(const Database&) = delete;
  ~Database();

  kiosk::Result<Statement> prepare(const std::string& sql);
  kiosk::Result<void> exec(const std::string& sql);  // no parameters, several statements
  kiosk::Result<std::vector<SqlRow>> query(const std::string& sql, const std::vector<SqlValue>& params = {});
  kiosk::Result<void> run(const std::string& sql, const std::vector<SqlValue>& params = {});
  std::int64_t last_insert_id() const;
  int changes() const;
  std::string last_error() const;
  // Frees what the connection's page cache holds (it reads the pages again from the file when needed).
  void release_memory();

 private:
  explicit Database(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// Rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  kiosk::Result<void> commit();

 private:
  Database& db_;
  bool open_ = false;
};

}  // namespace content
