#include "game/data/SqliteDatabase.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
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
  auto it = values_.find(column);
  if (it != values_.end()) values_.erase(it);
}

namespace {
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
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i]) row.Set(Columns[i], *values[i]);
  Rows.push_back(std::move(row));
}

// ---- SqliteDatabase ----------------------------------------------------------------------

SqliteDatabase::SqliteDatabase(std::string_view name)
    : SqliteDatabase(name, DataFolders::Get().persistent, DataFolders::Get().shipped) {}

SqliteDatabase::SqliteDatabase(std::string_view name, const std::string& persistentFolder,
                               const std::string& shippedFolder) {
  pathDB = DataFolders::Join(persistentFolder, name);
  const std::string templatePath = DataFolders::Join(shippedFolder, name);
  std::error_code ec;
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

SqliteDatabase::~SqliteDatabase() { Close(); }

void SqliteDatabase::Open() {
  if (IsConnectionOpen) throw SqliteException("There is already an open connection");
  sqlite3* db = nullptr;
  if (sqlite3_open(pathDB.c_str(), &db) != SQLITE_OK) {
    if (db) sqlite3_close(db);
    throw SqliteException("Could not open database file: " + pathDB);
  }
  // Another process (the support tool) may hold the file for a moment.
  sqlite3_busy_timeout(db, 2000);
  _connection = db;
  IsConnectionOpen = true;
}

void SqliteDatabase::Close() {
  if (_connection) sqlite3_close(_connection);
  _connection = nullptr;
  IsConnectionOpen = false;
}

void* SqliteDatabase::Prepare(std::string_view statement) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(_connection, statement.data(), static_cast<int>(statement.size()), &stmt,
                         nullptr) != SQLITE_OK) {
    throw SqliteException(sqlite3_errmsg(_connection));
  }
  if (!stmt) throw SqliteException("Empty SQL statement.");
  return stmt;
}

void SqliteDatabase::Bind(void* s, const DbParams& params) {
  auto* stmt = static_cast<sqlite3_stmt*>(s);
  for (const auto& [name, value] : params) {
    const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
    if (index == 0) continue;  // the statement has no such parameter
    int rc = SQLITE_OK;
    if (const int32_t* i = std::get_if<int32_t>(&value)) {
      rc = sqlite3_bind_int(stmt, index, *i);
    } else if (const std::string* t = std::get_if<std::string>(&value)) {
      rc = sqlite3_bind_text(stmt, index, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
    } else if (const double* d = std::get_if<double>(&value)) {
      rc = sqlite3_bind_double(stmt, index, *d);
    }
    if (rc != SQLITE_OK) throw SqliteException(sqlite3_errmsg(_connection));
  }
}

void SqliteDatabase::Finalize(void* s) {
  if (sqlite3_finalize(static_cast<sqlite3_stmt*>(s)) != SQLITE_OK)
    throw SqliteException("Could not finalize SQL statement.");
}

namespace {

// Closes the connection when the call ends, whether it succeeded or raised.
struct CloseOnExit {
  SqliteDatabase& db;
  ~CloseOnExit() { db.Close(); }
};

// Finalises a statement left behind by an error (the error already being raised wins).
struct StatementGuard {
  sqlite3_stmt* stmt;
  ~StatementGuard() {
    if (stmt) sqlite3_finalize(stmt);
  }
  sqlite3_stmt* release() { return std::exchange(stmt, nullptr); }
};

std::optional<DbValue> ReadColumn(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return DbValue(static_cast<int32_t>(sqlite3_column_int(stmt, i)));
    case SQLITE_FLOAT:
      return DbValue(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      const int n = sqlite3_column_bytes(stmt, i);
      return DbValue(std::string(text ? text : "", text ? static_cast<size_t>(n) : 0));
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, i));
      const int n = sqlite3_column_bytes(stmt, i);
      return DbValue(p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>());
    }
    default:
      return std::nullopt;  // NULL
  }
}

constexpr const char* kCannotExecute = "ERROR: Can't execute the query, verify DB origin file";

}  // namespace

void SqliteDatabase::ExecuteNonQuery(std::string_view statement, const DbParams& params) {
  if (!CanExQuery) {
    KLOG_ERROR("data", "{}", kCannotExecute);
    return;
  }
  Open();
  CloseOnExit closer{*this};
  if (!IsConnectionOpen) throw SqliteException("SQLite database is not open.");
  StatementGuard guard{static_cast<sqlite3_stmt*>(Prepare(statement))};
  Bind(guard.stmt, params);
  if (sqlite3_step(guard.stmt) != SQLITE_DONE) throw SqliteException("Could not execute SQL statement.");
  Finalize(guard.release());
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
  StatementGuard guard{static_cast<sqlite3_stmt*>(Prepare(statement))};
  Bind(guard.stmt, params);
  DataTable table;
  const int columns = sqlite3_column_count(guard.stmt);
  for (int i = 0; i < columns; ++i) {
    const char* name = sqlite3_column_name(guard.stmt, i);
    table.Columns.emplace_back(name ? name : "");
  }
  std::vector<std::optional<DbValue>> values(static_cast<size_t>(columns));
  while (sqlite3_step(guard.stmt) == SQLITE_ROW) {
    for (int i = 0; i < columns; ++i) values[static_cast<size_t>(i)] = ReadColumn(guard.stmt, i);
    table.AddRow(values);
  }
  Finalize(guard.release());
  return table;
}

std::string SqliteDatabase::GetFilePathForAndroid(std::string_view fileName) {
  return DataFolders::Join(DataFolders::Get().persistent, fileName);
}

bool SqliteDatabase::ExistsFileForAndroid(std::string_view fileName) {
  std::error_code ec;
  return fs::exists(GetFilePathForAndroid(fileName), ec);
}

}  // namespace kelvo
