#pragma once
// The one C-level SQLite wrapper of the program: a connection and its prepared statements,
// owning the sqlite3 handles. Values are bound by index or by name, never spliced into SQL
// text. Callers above build their own conveniences on it (the game's SqliteDatabase with its
// DataTable rows, the server's SQLite storage backend); nothing else includes sqlite3.h.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kelvo::store {

struct SqliteError : std::runtime_error {
  using std::runtime_error::runtime_error;
  SqliteError(const std::string& message, int code) : std::runtime_error(message), code(code) {}
  // SQLite's primary result code (SQLITE_BUSY, SQLITE_CORRUPT, ...); 0 when not known.
  int code = 0;
  // Another connection held the file longer than the busy time-out: the file may be whole.
  bool busy() const;
};

enum class SqliteType { kInteger, kFloat, kText, kBlob, kNull };
enum class SqliteStep { kRow, kDone, kError };

class SqliteStatement {
 public:
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement();

  // Parameters are numbered from 1; a name includes its prefix (":p_gcnt"). Throws SqliteError.
  void BindNull(int index);
  void BindInt(int index, std::int64_t value);
  void BindDouble(int index, double value);
  void BindText(int index, std::string_view value);
  void BindBlob(int index, const void* data, std::size_t size);
  // 0 when the statement has no parameter of that name.
  int ParameterIndex(const std::string& name) const;

  // One step; kError leaves the message in ErrorMessage().
  SqliteStep Step();
  // Step() that throws SqliteError on an error: true for a row, false when done.
  bool Next();
  void Reset();
  // Finalises now; false (with the message kept) when SQLite reports an earlier error.
  bool Finalize();

  int ColumnCount() const;
  std::string ColumnName(int col) const;
  SqliteType Type(int col) const;
  std::int64_t Int(int col) const;
  double Double(int col) const;
  std::string Text(int col) const;
  std::vector<std::uint8_t> Blob(int col) const;
  bool IsNull(int col) const { return Type(col) == SqliteType::kNull; }

  std::string ErrorMessage() const;

 private:
  friend class SqliteConnection;
  SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  void Check(int rc) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteConnection {
 public:
  struct Options {
    bool create = true;           // create the file when missing
    bool serialized = false;      // SQLite's own mutex around the connection
    int busyTimeoutMs = 0;        // wait this long for another writer
    bool wal = false;             // write-ahead log, synchronous=NORMAL
    bool foreignKeys = false;
    // Off: synchronous=OFF, SQLite leaves the flushing to the system (a crash of the
    // machine, not of the program, may lose the last transactions).
    bool synced = true;
    // The connection keeps its lock from its first statement until it closes
    // (locking_mode=EXCLUSIVE): another connection to the file waits until then, and each
    // transaction skips taking and dropping the lock, looking for a journal left by another and
    // making and deleting its own journal. A commit is as whole as without.
    bool exclusive = false;
  };
  // Opens the file. Throws SqliteError with the path and SQLite's reason.
  SqliteConnection(const std::string& path, const Options& options);
  explicit SqliteConnection(const std::string& path) : SqliteConnection(path, Options{}) {}
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // Compiles one statement. Throws SqliteError (SQLite's message) when it does not compile or
  // the text holds no statement.
  SqliteStatement Prepare(std::string_view sql);
  // Runs SQL without parameters, possibly several statements. Throws SqliteError.
  void Exec(std::string_view sql);
  // Rows changed by the last statement.
  int Changes() const;
  std::int64_t LastInsertRowId() const;
  std::string ErrorMessage() const;
  const std::string& path() const { return path_; }

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
};

}  // namespace kelvo::store
