#pragma once
// The server's storage: one interface, two backends. SQLite (one file, the default) and
// PostgreSQL (`--db postgresql://...`, for several server processes sharing one database).
// Request handlers see only `Database`; none knows which backend it talks to.
//
// How to add...
//  - a table or column: append a migration to the list in Schema.cpp with the next number.
//    Never edit a migration that has landed: databases in use have already applied it. Write
//    it in SQLite's dialect with INTEGER / TEXT / REAL columns; for PostgreSQL INTEGER becomes
//    BIGINT and "INTEGER PRIMARY KEY AUTOINCREMENT" an identity column.
//  - a query: call ctx.db.Run / Query / QueryInt with `?` (or `?N`) placeholders and the values
//    as parameters; request text never becomes SQL text. Keep to SQL both databases speak:
//    INSERT ... ON CONFLICT(cols) DO NOTHING / DO UPDATE SET col = excluded.col (qualify the
//    table's own columns in DO UPDATE: `rank4.score`), CASE WHEN instead of two-argument
//    MAX/MIN, SUM(CASE WHEN ...) instead of summing comparisons, an alias on every subquery in
//    FROM, INSERT ... RETURNING id instead of a last-insert id, no INSERT OR IGNORE/REPLACE.
//    Each request runs in one transaction; when a request reads and then writes a row another
//    server process may write at the same time, take db.Lock("name") first.
//    StorageTest runs its table of cases on both backends: add a case there.
//  - an admin command: a function in Admin.h/.cpp taking Database&, a subcommand in main.cpp
//    (runs on either backend), and a case in the admin test.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kelvo::server {

struct DbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using DbValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

enum class Dialect { kSqlite, kPostgres };

// One result row, valid only inside the Query callback.
class Row {
 public:
  virtual ~Row() = default;
  virtual std::int64_t Int(int col) const = 0;
  virtual double Real(int col) const = 0;
  virtual std::string Text(int col) const = 0;
  virtual bool IsNull(int col) const = 0;
};

using RowFn = std::function<void(const Row&)>;

// One connection of a backend. Errors are DbError.
class Database {
 public:
  virtual ~Database() = default;
  virtual Dialect dialect() const = 0;

  // Runs a statement; returns the number of changed rows.
  virtual int Run(std::string_view sql, const std::vector<DbValue>& params = {}) = 0;
  // Calls `row` for every result row.
  virtual void Query(std::string_view sql, const std::vector<DbValue>& params, const RowFn& row) = 0;
  // First column of the first row, or `fallback` when there is no row or it is NULL.
  std::int64_t QueryInt(std::string_view sql, const std::vector<DbValue>& params, std::int64_t fallback = 0);
  // Schema text (migrations) without parameters, possibly several statements.
  virtual void Exec(std::string_view sql) = 0;

  // Runs `fn` in one transaction, rolled back when it throws. Not nested.
  virtual void Transaction(const std::function<void()>& fn) = 0;
  // Inside a transaction: waits until no other transaction (of any server process) holds the
  // lock of that name; released at the end of the transaction.
  virtual void Lock(std::string_view name) = 0;
  // Inside a transaction: when no statement after this call changes anything, the commit need
  // not wait for the disk. Its changes are visible to every connection at once, as after any
  // commit, but a crash of the database server (not of this process) in the moment after it may
  // forget them. Meant for a request that writes nothing but its nonce: its answer does not
  // depend on the nonce surviving such a crash, and every other connection refuses a replay all
  // the same. A later change (any statement but a SELECT) makes the commit wait again.
  // PostgreSQL commits such a transaction with synchronous_commit off; SQLite's commits never
  // wait for the disk (write-ahead log with synchronous=NORMAL), so there it changes nothing.
  virtual void AllowUnflushedCommit() {}

  // The catalogue, for moving data between databases: tables (without the backend's own),
  // a table's columns in order, and identity counters set past the largest stored id.
  virtual std::vector<std::string> Tables() = 0;
  virtual std::vector<std::string> Columns(std::string_view table) = 0;
  virtual void ResetIdentities() = 0;
};

// The connections of one database. Acquire() hands one out for as long as the lease lives.
class Storage {
 public:
  class Lease {
   public:
    Lease(Storage* owner, Database* db) : owner_(owner), db_(db) {}
    Lease(Lease&& o) noexcept : owner_(std::exchange(o.owner_, nullptr)), db_(std::exchange(o.db_, nullptr)) {}
    Lease& operator=(Lease&&) = delete;
    ~Lease() {
      if (owner_) owner_->Release(db_);
    }
    Database& operator*() const { return *db_; }
    Database* operator->() const { return db_; }
    operator Database&() const { return *db_; }  // NOLINT: a lease stands for its connection

   private:
    Storage* owner_;
    Database* db_;
  };

  virtual ~Storage() = default;
  virtual Lease Acquire() = 0;
  // "sqlite:<path>" or "postgresql://host:port/db" with the password left out.
  virtual std::string Describe() const = 0;
  virtual Dialect dialect() const = 0;

 protected:
  virtual void Release(Database* db) = 0;
};

// A SQLite file: one connection, used by one request at a time.
std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path);
// A PostgreSQL database by URL, with a pool of `connections` connections.
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& url, int connections);
// `--db` text: a postgresql:// or postgres:// URL, else a SQLite file path. `connections` is
// the size of the PostgreSQL connection pool.
std::unique_ptr<Storage> OpenStorage(const std::string& location, int connections = 8);
bool IsPostgresUrl(const std::string& location);

// Applies the numbered migrations this database lacks (all of them on a new one), each in
// its own transaction, one server process at a time. Returns the schema version.
int ApplyMigrations(Storage& storage);
// Schema text written for SQLite in the other dialect: PostgreSQL gets BIGINT for INTEGER,
// DOUBLE PRECISION for REAL and identity columns for AUTOINCREMENT keys.
std::string SchemaSql(Dialect dialect, std::string sql);
// The newest migration's number.
int LatestSchemaVersion();

}  // namespace kelvo::server
