/*
 * Wraps SQLite connections and prepared statements in owning objects that release their handles in
 * the destructor and turn most failures into SqliteError. A connection opens and configures itself
 * in its constructor; Prepare then hands out move-only style statements that are bound, stepped,
 * read by column and Reset for another run. Step reports an error as a value, while Next throws
 * it. A statement keeps the raw connection pointer for error texts, so the connection has to
 * outlive its use.
 */
#include "engine/store/Sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace kelvo::store {

// The source is left with null handles, so its destructor finalizes nothing; sqlite3_finalize
// accepts null.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  // Without this check, assigning a statement to itself would finalize the handle and then keep
  // using it.
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

bool SqliteError::busy() const { return code == SQLITE_BUSY || code == SQLITE_LOCKED; }

void SqliteStatement::Check(int rc) const {
  // The low byte is the primary result code. An extended code such as SQLITE_BUSY_SNAPSHOT, 517,
  // becomes 517 & 0xff = 5, SQLITE_BUSY, which is what busy() compares with.
  if (rc != SQLITE_OK) throw SqliteError(sqlite3_errmsg(db_), rc & 0xff);
}

void SqliteStatement::BindNull(int index) { Check(sqlite3_bind_null(stmt_, index)); }
void SqliteStatement::BindInt(int index, std::int64_t value) { Check(sqlite3_bind_int64(stmt_, index, value)); }
void SqliteStatement::BindDouble(int index, double value) { Check(sqlite3_bind_double(stmt_, index, value)); }
void SqliteStatement::BindText(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view may point to a
  // temporary. Parameter indexes start at 1, column indexes at 0.
  Check(sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}
void SqliteStatement::BindBlob(int index, const void* data, std::size_t size) {
  Check(sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT));
}

int SqliteStatement::ParameterIndex(const std::string& name) const {
  // The name includes its prefix, as in ":id". An unknown name gives 0, which is not a valid
  // index, so binding with it throws through Check.
  return sqlite3_bind_parameter_index(stmt_, name.c_str());
}

SqliteStep SqliteStatement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return SqliteStep::kRow;
  if (rc == SQLITE_DONE) return SqliteStep::kDone;
  return SqliteStep::kError;
}

bool SqliteStatement::Next() {
  switch (Step()) {
    case SqliteStep::kRow:
      return true;
    case SqliteStep::kDone:
      return false;
    default:
      // Step has dropped the result code, so it is fetched from the connection again; no other
      // call on the connection may come between.
      throw SqliteError(sqlite3_errmsg(db_), sqlite3_errcode(db_) & 0xff);
  }
}

void SqliteStatement::Reset() {
  sqlite3_reset(stmt_);
  // sqlite3_reset alone keeps the bound values. Clearing them makes every parameter NULL, so the
  // next run must bind each one it needs.
  sqlite3_clear_bindings(stmt_);
}

bool SqliteStatement::Finalize() {
  // The handle is nulled first, so the destructor does not release it twice. The result is also
  // false when the last step had failed, not only when releasing goes wrong.
  const int rc = sqlite3_finalize(std::exchange(stmt_, nullptr));
  return rc == SQLITE_OK;
}

int SqliteStatement::ColumnCount() const { return sqlite3_column_count(stmt_); }

std::string SqliteStatement::ColumnName(int col) const {
  const char* name = sqlite3_column_name(stmt_, col);
  return name ? name : "";
}

SqliteType SqliteStatement::Type(int col) const {
  // Ask for the type before reading the column in another form: after Text or Blob has converted a
  // value, SQLite leaves the reported type undefined.
  switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_INTEGER:
      return SqliteType::kInteger;
    case SQLITE_FLOAT:
      return SqliteType::kFloat;
    case SQLITE_TEXT:
      return SqliteType::kText;
    case SQLITE_BLOB:
      return SqliteType::kBlob;
    default:
      return SqliteType::kNull;
  }
}

std::int64_t SqliteStatement::Int(int col) const { return sqlite3_column_int64(stmt_, col); }
double SqliteStatement::Double(int col) const { return sqlite3_column_double(stmt_, col); }

std::string SqliteStatement::Text(int col) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  // The length is read after sqlite3_column_text, so it counts the converted UTF-8 bytes, and
  // using it keeps embedded zero bytes. NULL becomes an empty string.
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
}

std::vector<std::uint8_t> SqliteStatement::Blob(int col) const {
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, col));
  const int n = sqlite3_column_bytes(stmt_, col);
  // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both give an
  // empty vector; Type tells them apart.
  return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
}

std::string SqliteStatement::ErrorMessage() const { return db_ ? sqlite3_errmsg(db_) : "no connection"; }

SqliteConnection::SqliteConnection(const std::string& path, const Options& options) : path_(path) {
  int flags = SQLITE_OPEN_READWRITE | (options.create ? SQLITE_OPEN_CREATE : 0);
  flags |= options.serialized ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle carrying the message, so the text is copied
    // before that handle is closed.
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError("cannot open " + path + ": " + msg);
  }
  if (options.busyTimeoutMs > 0) sqlite3_busy_timeout(db_, options.busyTimeoutMs);
  try {
    if (options.wal) Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
    if (options.foreignKeys) Exec("PRAGMA foreign_keys=ON");
    // Comes after the WAL line on purpose: with both options, OFF must override the NORMAL set
    // there.
    if (!options.synced) Exec("PRAGMA synchronous=OFF");
    if (options.exclusive) Exec("PRAGMA locking_mode=EXCLUSIVE");
  } catch (...) {
    // The destructor does not run when a constructor throws, so the handle is closed here.
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

SqliteConnection::~SqliteConnection() { sqlite3_close(db_); }

SqliteStatement SqliteConnection::Prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // Only the first statement in sql is compiled; anything after it is ignored because no tail
  // pointer is passed. Text holding only blanks or comments succeeds with a null handle, hence the
  // check below.
  if (const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
      rc != SQLITE_OK) {
    throw SqliteError(sqlite3_errmsg(db_), rc & 0xff);
  }
  if (!stmt) throw SqliteError("Empty SQL statement.");
  return SqliteStatement(db_, stmt);
}

void SqliteConnection::Exec(std::string_view sql) {
  char* err = nullptr;
  // sqlite3_exec needs a zero-terminated string, which a view does not promise, so it is copied.
  // Several statements separated by semicolons run in turn, and those before a failing one keep
  // their effect unless a transaction encloses them.
  if (const int rc = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &err); rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    throw SqliteError(msg, rc & 0xff);
  }
}

int SqliteConnection::Changes() const { return sqlite3_changes(db_); }
std::int64_t SqliteConnection::LastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }
std::string SqliteConnection::ErrorMessage() const { return sqlite3_errmsg(db_); }

}  // namespace kelvo::store
