#pragma once
// The game's database access, on the engine's SQLite wrapper. One object serves one operation of the data
// singleton: it provides the database file (copying the shipped template when the file is
// missing), and every statement opens the connection, runs, and closes it again, so no
// connection outlives one call. Errors are raised as SqliteException; callers catch them
// and log the message.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelvo {

struct DataFolders;

namespace store {
class SqliteConnection;
class SqliteStatement;
}  // namespace store

// The error raised by the wrapper; it carries a message only.
class SqliteException : public std::runtime_error {
 public:
  explicit SqliteException(const std::string& message) : std::runtime_error(message) {}
};

// One column value of a result row. INTEGER columns are read as 32-bit integers (larger
// stored values keep their low 32 bits), FLOAT as double, TEXT as string, BLOB as a copy
// of its bytes. NULL has no value at all (the row does not hold the column).
using DbValue = std::variant<int32_t, double, std::string, std::vector<uint8_t>>;

// One result row: column name → value.
class DataRow {
 public:
  // The value of a column, or nothing when the row does not hold that name.
  std::optional<DbValue> Get(std::string_view column) const;
  bool Has(std::string_view column) const;
  void Set(std::string column, DbValue value) { values_[std::move(column)] = std::move(value); }
  void Erase(std::string_view column);

  // Typed reads: nothing when the column is absent or holds another type.
  std::optional<int32_t> GetInt(std::string_view column) const;
  std::optional<double> GetDouble(std::string_view column) const;
  std::optional<std::string> GetString(std::string_view column) const;
  std::optional<std::vector<uint8_t>> GetBlob(std::string_view column) const;

  const std::map<std::string, DbValue, std::less<>>& values() const { return values_; }

 private:
  std::map<std::string, DbValue, std::less<>> values_;
};

// The result of a query: the column names in result order and the rows.
class DataTable {
 public:
  std::vector<std::string> Columns;
  std::vector<DataRow> Rows;

  // Appends a row from one value per column (an absent value leaves the column out of the
  // row, as NULL does). Raises SqliteException when the count does not match.
  void AddRow(const std::vector<std::optional<DbValue>>& values);
};

// A parameter value: 32-bit integer, string or double.
using DbParam = std::variant<int32_t, std::string, double>;
// Parameter name (with its ":" prefix, e.g. ":p_gcnt") → value.
using DbParams = std::map<std::string, DbParam>;

// Connections kept open between statements, one per database file, for the data objects that
// share a DataFolders with them. A kept connection is used again only while its file is the
// one it opened and unchanged since the last statement (same file, size and modification
// time): a file moved aside, replaced, deleted or written by someone else gets a fresh
// connection. Main thread only, like the data singleton.
class SqliteConnections {
 public:
  // `exclusive`: each connection holds its file from its first statement until it is closed
  // (CloseAll), so nothing else reads or writes the file meanwhile and each statement spares
  // the locking and journal work (store::SqliteConnection::Options::exclusive): for a program
  // that owns the data folder while it runs, like the hole simulator during a hole.
  explicit SqliteConnections(bool exclusive = false);
  ~SqliteConnections();
  SqliteConnections(const SqliteConnections&) = delete;
  SqliteConnections& operator=(const SqliteConnections&) = delete;

  // The open connection to `path`, opening it when none is kept or the file changed.
  // Throws store::SqliteError when it cannot be opened.
  store::SqliteConnection& Use(const std::string& path, bool synced);
  // A statement on `path` ended: remember the file as it is now.
  void Used(const std::string& path);
  // Closes every kept connection.
  void CloseAll();
  size_t open() const;

 private:
  struct Kept;
  std::vector<std::unique_ptr<Kept>> kept_;
  bool exclusive_ = false;
};

class SqliteDatabase {
 public:
  // Database `name` in the persistent data folder; the template comes from the shipped
  // database folder (both from DataFolders::Get()).
  explicit SqliteDatabase(std::string_view name);
  // The same with explicit folders. `shippedFolder` may be a location inside an application
  // package ("scheme://..."), in which case no template is copied here.
  SqliteDatabase(std::string_view name, const std::string& persistentFolder,
                 const std::string& shippedFolder);
  // Database `name` in these folders, sharing their kept connections when they have them.
  SqliteDatabase(std::string_view name, const DataFolders& folders);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // False when the database file was missing and no template could be copied; every
  // statement then does nothing.
  bool CanExQuery = true;
  bool IsConnectionOpen = false;
  std::string pathDB;

  void Open();
  void Close();

  // Runs a statement that returns no rows, then closes. For an INSERT, UPDATE or DELETE, the
  // rows it inserted, changed or deleted (0 when CanExQuery is false).
  int ExecuteNonQuery(std::string_view statement, const DbParams& params = {});
  // Runs a query and returns all its rows, then closes. No table when CanExQuery is false.
  std::optional<DataTable> ExecuteQuery(std::string_view statement, const DbParams& params = {});

  // The persistent data folder joined with the file name, and whether that file exists.
  static std::string GetFilePathForAndroid(std::string_view fileName);
  static bool ExistsFileForAndroid(std::string_view fileName);

 private:
  void Bind(store::SqliteStatement& stmt, const DbParams& params);

  std::unique_ptr<store::SqliteConnection> _connection;  // owned: one statement's connection
  std::shared_ptr<SqliteConnections> shared_;           // or the kept ones
  store::SqliteConnection* connection_ = nullptr;       // the one in use while open
};

}  // namespace kelvo
