/*
 * Runs SQL statements on one database file and hands the results back as plain rows. Each call
 * opens the connection, prepares, binds and steps the statement, copies the rows into a DataTable
 * and closes again. With a shared SqliteConnections the real connection stays open between calls:
 * Use hands it out while the file still matches its stamp, and Used renews the stamp when the call
 * closes. Errors of the store layer raised while opening, preparing or binding come out as
 * SqliteException. If the constructor finds neither a file nor a usable template it clears
 * CanExQuery, and the calls then only log and return.
 */
#include "game/data/SqliteDatabase.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/store/Sqlite.h"
#include "game/data/DataFolders.h"

namespace kelvo {
namespace fs = std::filesystem;

// ---- DataRow / DataTable -----------------------------------------------------------------

std::optional<DbValue> DataRow::Get(std::string_view column) const {
  auto it = values_.find(column);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool DataRow::Has(std::string_view column) const { return values_.find(column) != values_.end(); }

void DataRow::Erase(std::string_view column) {
  // Looked up first because the map's erase by key wants a std::string, while find accepts the
  // string_view as it is.
  auto it = values_.find(column);
  if (it != values_.end()) values_.erase(it);
}

namespace {
// Gives a value only when it is held as exactly T; nothing is converted. A column that SQLite
// returned as the integer 3 yields 3 from GetInt and nullopt from GetDouble.
template <class T>
std::optional<T> GetAs(const std::map<std::string, DbValue, std::less<>>& values,
                       std::string_view column) {
  auto it = values.find(column);
  if (it == values.end()) return std::nullopt;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return std::nullopt;
}
}  // namespace

std::optional<int32_t> DataRow::GetInt(std::string_view c) const { return GetAs<int32_t>(values_, c); }
std::optional<double> DataRow::GetDouble(std::string_view c) const { return GetAs<double>(values_, c); }
std::optional<std::string> DataRow::GetString(std::string_view c) const {
  return GetAs<std::string>(values_, c);
}
std::optional<std::vector<uint8_t>> DataRow::GetBlob(std::string_view c) const {
  return GetAs<std::vector<uint8_t>>(values_, c);
}

void DataTable::AddRow(const std::vector<std::optional<DbValue>>& values) {
  if (values.size() != Columns.size()) {
    throw SqliteException("Row has " + std::to_string(values.size()) + " values for " +
                          std::to_string(Columns.size()) + " columns");
  }
  DataRow row;
  // A NULL is left out of the row, so Has is false and the getters give nullopt, just as for a
  // column that does not exist.
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i]) row.Set(Columns[i], *values[i]);
  Rows.push_back(std::move(row));
}

// ---- SqliteConnections -------------------------------------------------------------------

namespace {

// Tells whether a file is still the one seen before. Device and inode reveal a file swapped in by
// a rename, even one of equal size and time; size and time reveal a change in place. The size of
// -1 marks a stamp without a file.
struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  timespec mtime{};
  bool operator==(const FileStamp& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

// The file as it is now; a missing file gets a stamp that matches none.
FileStamp StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

}  // namespace

struct SqliteConnections::Kept {
  std::string path;
  // Remembered because it is set when the connection opens; a call that wants the other setting
  // needs a new connection.
  bool synced = true;
  FileStamp stamp;
  std::unique_ptr<store::SqliteConnection> connection;
};

SqliteConnections::SqliteConnections(bool exclusive) : exclusive_(exclusive) {}
SqliteConnections::~SqliteConnections() = default;

// Returns the kept connection for path or opens a new one. The reference ends when the entry is
// dropped, by a later Use that reopens the path or by CloseAll. Entries are held by pointer, so
// adding others does not move the connection.
store::SqliteConnection& SqliteConnections::Use(const std::string& path, bool synced) {
  auto it = std::find_if(kept_.begin(), kept_.end(), [&](const auto& k) { return k->path == path; });
  if (it != kept_.end()) {
    const FileStamp now = StampOf(path);
    // The size test is needed because two stamps of a missing file are equal to each other:
    // without it, a connection to a deleted file could be handed out again.
    if ((*it)->synced == synced && now.size >= 0 && now == (*it)->stamp) return *(*it)->connection;
    kept_.erase(it);  // the file changed under the connection: start again from the file
  }
  store::SqliteConnection::Options options;
  options.busyTimeoutMs = 2000;
  options.synced = synced;
  options.exclusive = exclusive_;
  auto k = std::make_unique<Kept>();
  k->path = path;
  k->synced = synced;
  k->connection = std::make_unique<store::SqliteConnection>(path, options);
  // Taken after the open, which may itself create the file.
  k->stamp = StampOf(path);
  kept_.push_back(std::move(k));
  return *kept_.back()->connection;
}

// To be called after the caller's own work on the file. Without it, the next Use would take the
// caller's writes for a change from outside and reopen the connection.
void SqliteConnections::Used(const std::string& path) {
  for (auto& k : kept_)
    if (k->path == path) k->stamp = StampOf(path);
}

void SqliteConnections::CloseAll() { kept_.clear(); }

size_t SqliteConnections::open() const { return kept_.size(); }

// ---- SqliteDatabase ----------------------------------------------------------------------

SqliteDatabase::SqliteDatabase(std::string_view name)
    : SqliteDatabase(name, DataFolders::Get().persistent, DataFolders::Get().shipped) {}

// Settles the path and, for a first start, copies the shipped template there. No connection is
// opened yet.
SqliteDatabase::SqliteDatabase(std::string_view name, const std::string& persistentFolder,
                               const std::string& shippedFolder) {
  pathDB = DataFolders::Join(persistentFolder, name);
  const std::string templatePath = DataFolders::Join(shippedFolder, name);
  std::error_code ec;
  // An existing database is left alone, so a template never replaces the player's data.
  if (fs::exists(pathDB, ec)) return;
  // A template inside the application package was copied into place by start-up; SQLite
  // creates an empty file on open if it is still missing.
  if (DataFolders::IsPackageLocation(templatePath)) return;
  if (fs::is_regular_file(templatePath, ec)) {
    fs::create_directories(fs::path(pathDB).parent_path(), ec);
    fs::copy_file(templatePath, pathDB, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      KLOG_ERROR("data", "cannot copy database template {} to {}: {}", templatePath, pathDB,
                 ec.message());
      CanExQuery = false;
      return;
    }
    KLOG_INFO("data", "Copy source DBFile to Documents folder");
  } else {
    CanExQuery = false;
    KLOG_ERROR("data", "database file {} is missing and there is no template at {}", name,
               templatePath);
  }
}

SqliteDatabase::SqliteDatabase(std::string_view name, const DataFolders& folders)
    : SqliteDatabase(name, folders.persistent, folders.shipped) {
  // Set after the other constructor has run, which needs no connection. When it is empty, Open
  // makes a connection for each call.
  shared_ = folders.connections;
}

SqliteDatabase::~SqliteDatabase() { Close(); }

void SqliteDatabase::Open() {
  if (IsConnectionOpen) throw SqliteException("There is already an open connection");
  const bool synced = DataFolders::Get().syncWrites;
  try {
    if (shared_) {
      // connection_ is the pointer the calls work with in both cases; _connection owns the object
      // only when nothing is shared.
      connection_ = &shared_->Use(pathDB, synced);
    } else {
      store::SqliteConnection::Options options;
      // Another process (the support tool) may hold the file for a moment.
      options.busyTimeoutMs = 2000;
      options.synced = synced;
      _connection = std::make_unique<store::SqliteConnection>(pathDB, options);
      connection_ = _connection.get();
    }
  } catch (const store::SqliteError&) {
    throw SqliteException("Could not open database file: " + pathDB);
  }
  IsConnectionOpen = true;
}

// May be called again, as the destructor does: the stamp is renewed only while a call is open.
// That happens after the call's writes, so the stamp covers them. In the shared case _connection
// is empty and the kept connection stays open.
void SqliteDatabase::Close() {
  if (IsConnectionOpen && shared_) shared_->Used(pathDB);
  _connection.reset();
  connection_ = nullptr;
  IsConnectionOpen = false;
}

void SqliteDatabase::Bind(store::SqliteStatement& stmt, const DbParams& params) {
  try {
    for (const auto& [name, value] : params) {
      const int index = stmt.ParameterIndex(name);
      // SQLite numbers its parameters from 1, so 0 is free to mean "not found".
      if (index == 0) continue;  // the statement has no such parameter
      if (const int32_t* i = std::get_if<int32_t>(&value)) {
        stmt.BindInt(index, *i);
      } else if (const std::string* t = std::get_if<std::string>(&value)) {
        stmt.BindText(index, *t);
      } else if (const double* d = std::get_if<double>(&value)) {
        stmt.BindDouble(index, *d);
      }
    }
  } catch (const store::SqliteError& e) {
    throw SqliteException(e.what());
  }
}

namespace {

// Closes the connection when the call ends, whether it succeeded or raised.
struct CloseOnExit {
  SqliteDatabase& db;
  ~CloseOnExit() { db.Close(); }
};

store::SqliteStatement PrepareOrThrow(store::SqliteConnection& connection, std::string_view statement) {
  try {
    return connection.Prepare(statement);
  } catch (const store::SqliteError& e) {
    throw SqliteException(e.what());
  }
}

std::optional<DbValue> ReadColumn(const store::SqliteStatement& stmt, int i) {
  switch (stmt.Type(i)) {
    case store::SqliteType::kInteger:
      // Integers are held as int32_t, so the values stored in a column have to stay within that
      // range.
      return DbValue(static_cast<int32_t>(stmt.Int(i)));
    case store::SqliteType::kFloat:
      return DbValue(stmt.Double(i));
    case store::SqliteType::kText:
      return DbValue(stmt.Text(i));
    case store::SqliteType::kBlob:
      return DbValue(stmt.Blob(i));
    default:
      return std::nullopt;  // NULL
  }
}

void FinalizeOrThrow(store::SqliteStatement& stmt) {
  if (!stmt.Finalize()) throw SqliteException("Could not finalize SQL statement.");
}

constexpr const char* kCannotExecute = "ERROR: Can't execute the query, verify DB origin file";

}  // namespace

int SqliteDatabase::ExecuteNonQuery(std::string_view statement, const DbParams& params) {
  // The 0 returned here looks the same as a statement that changed no rows; only the log tells
  // them apart.
  if (!CanExQuery) {
    KLOG_ERROR("data", "{}", kCannotExecute);
    return 0;
  }
  Open();
  // Declared before stmt and therefore destroyed after it: the statement is gone before the
  // connection closes, also when an exception is thrown.
  CloseOnExit closer{*this};
  if (!IsConnectionOpen) throw SqliteException("SQLite database is not open.");
  store::SqliteStatement stmt = PrepareOrThrow(*connection_, statement);
  Bind(stmt, params);
  // Only a statement that finishes in one step is accepted; one that returns a row, such as a
  // SELECT with a match, throws.
  if (stmt.Step() != store::SqliteStep::kDone) throw SqliteException("Could not execute SQL statement.");
  FinalizeOrThrow(stmt);
  return connection_->Changes();
}

std::optional<DataTable> SqliteDatabase::ExecuteQuery(std::string_view statement,
                                                      const DbParams& params) {
  if (!CanExQuery) {
    KLOG_ERROR("data", "{}", kCannotExecute);
    return std::nullopt;
  }
  Open();
  CloseOnExit closer{*this};
  if (!IsConnectionOpen) throw SqliteException("SQLite database is not open.");
  store::SqliteStatement stmt = PrepareOrThrow(*connection_, statement);
  Bind(stmt, params);
  DataTable table;
  const int columns = stmt.ColumnCount();
  // The names come from the prepared statement, so a result without rows still lists its columns.
  for (int i = 0; i < columns; ++i) table.Columns.push_back(stmt.ColumnName(i));
  // Reused for each row. All entries are overwritten every time, so a NULL clears the value of the
  // row before.
  std::vector<std::optional<DbValue>> values(static_cast<size_t>(columns));
  while (stmt.Step() == store::SqliteStep::kRow) {
    for (int i = 0; i < columns; ++i) values[static_cast<size_t>(i)] = ReadColumn(stmt, i);
    table.AddRow(values);
  }
  // The loop above ends on any step result that is not a row, so the success of the query is
  // judged here.
  FinalizeOrThrow(stmt);
  return table;
}

std::string SqliteDatabase::GetFilePathForAndroid(std::string_view fileName) {
  return DataFolders::Join(DataFolders::Get().persistent, fileName);
}

bool SqliteDatabase::ExistsFileForAndroid(std::string_view fileName) {
  std::error_code ec;
  // An error during the lookup lands in ec and reads as false; nothing is thrown.
  return fs::exists(GetFilePathForAndroid(fileName), ec);
}

}  // namespace kelvo
