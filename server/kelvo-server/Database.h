#pragma once
// A small SQLite wrapper for the server: one connection, prepared statements with bound
// parameters only (request values never become SQL text), errors as exceptions.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelvo::server {

struct DbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using DbValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Bind(int index, const DbValue& value);
  // Next row; false when done.
  bool Step();
  std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  double Real(int col) const { return sqlite3_column_double(stmt_, col); }
  std::string Text(int col) const;
  bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  // Opens (creating) the file in WAL mode. Throws DbError.
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void Exec(std::string_view sql);  // SQL without parameters (schema, pragmas)
  // Runs a statement with parameters; returns the number of changed rows.
  int Run(std::string_view sql, const std::vector<DbValue>& params = {});
  // Calls `row` for every result row.
  void Query(std::string_view sql, const std::vector<DbValue>& params,
             const std::function<void(const Statement&)>& row);
  // First column of the first row, or `fallback` when there is no row.
  std::int64_t QueryInt(std::string_view sql, const std::vector<DbValue>& params,
                        std::int64_t fallback = 0);
  std::int64_t LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

  // Runs `fn` in one transaction, rolled back when it throws.
  void Transaction(const std::function<void()>& fn);

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace kelvo::server
