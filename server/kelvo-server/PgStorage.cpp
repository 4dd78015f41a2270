// The PostgreSQL backend (libpqxx): a pool of connections, so requests run side by side, and
// several server processes may share one database. Statements are written with SQLite's `?`
// and `?N` placeholders; they become `$N` here. Named locks are transaction-scoped advisory
// locks, which every process sharing the database sees.
#include <pqxx/pqxx>

#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "server/kelvo-server/Storage.h"

namespace kelvo::server {

// `?` and `?N` placeholders as `$N`, outside quoted text and identifiers. A bare `?` takes
// the number after the largest used so far, as SQLite numbers it.
std::string PostgresPlaceholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int largest = 0;
  char quote = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (quote) {
      out.push_back(c);
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      out.push_back(c);
      continue;
    }
    if (c != '?') {
      out.push_back(c);
      continue;
    }
    std::size_t j = i + 1;
    int n = 0;
    while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9') n = n * 10 + (sql[j++] - '0');
    if (j == i + 1) n = largest + 1;
    largest = std::max(largest, n);
    out += "$" + std::to_string(n);
    i = j - 1;
  }
  return out;
}

namespace {

// A URL as it may be shown: without its password.
std::string WithoutPassword(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const auto at = url.find('@', scheme + 3);
  if (at == std::string::npos) return url;
  const auto colon = url.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon) + ":***" + url.substr(at);
}

class PgRow final : public Row {
 public:
  explicit PgRow(const pqxx::row& row) : row_(row) {}
  std::int64_t Int(int col) const override {
    const auto f = row_[col];
    if (f.is_null()) return 0;
    const char* s = f.c_str();
    const std::size_t n = f.size();
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(s, s + n, v);
    if (ec == std::errc() && p == s + n) return v;
    return static_cast<std::int64_t>(std::strtod(s, nullptr));  // numeric sums, "12.0"
  }
  double Real(int col) const override {
    const auto f = row_[col];
    return f.is_null() ? 0.0 : std::strtod(f.c_str(), nullptr);
  }
  std::string Text(int col) const override {
    const auto f = row_[col];
    return f.is_null() ? std::string() : std::string(f.c_str(), f.size());
  }
  bool IsNull(int col) const override { return row_[col].is_null(); }

 private:
  const pqxx::row& row_;
};

class PgDb final : public Database {
 public:
  explicit PgDb(const std::string& url) : conn_(url) {}

  Dialect dialect() const override { return Dialect::kPostgres; }
  bool usable() const { return conn_.is_open(); }

  int Run(std::string_view sql, const std::vector<DbValue>& params) override {
    return static_cast<int>(Exec(sql, params).affected_rows());
  }

  void Query(std::string_view sql, const std::vector<DbValue>& params, const RowFn& fn) override {
    const pqxx::result r = Exec(sql, params);
    for (const auto& row : r) {
      const PgRow pr(row);
      fn(pr);
    }
  }

  void Exec(std::string_view sql) override {
    unflushed_ = false;
    Guard([&] {
      if (tx_) {
        tx_->exec(std::string(sql));
      } else {
        pqxx::nontransaction n(conn_);
        n.exec(std::string(sql));
      }
      return 0;
    });
  }

  void Transaction(const std::function<void()>& fn) override {
    if (tx_) throw DbError("nested transaction");
    // Two transactions that wait on each other: the database ends one; run it again.
    for (int attempt = 1;; ++attempt) {
      try {
        pqxx::work tx(conn_);
        tx_ = &tx;
        unflushed_ = false;
        try {
          fn();
          // Read at commit time: it lets this one commit return before its record is on disk.
          if (unflushed_) tx.exec("SET LOCAL synchronous_commit = off");
        } catch (...) {
          tx_ = nullptr;
          throw;
        }
        tx_ = nullptr;
        tx.commit();
        return;
      } catch (const pqxx::deadlock_detected&) {
        if (attempt == 3) throw DbError("deadlock, gave up after 3 attempts");
      } catch (const pqxx::serialization_failure&) {
        if (attempt == 3) throw DbError("serialization failure, gave up after 3 attempts");
      } catch (const pqxx::sql_error& e) {
        throw DbError(e.what());
      } catch (const pqxx::broken_connection& e) {
        throw DbError(std::string("connection lost: ") + e.what());
      }
    }
  }

  std::vector<std::string> Tables() override {
    std::vector<std::string> out;
    Query("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
          "AND table_type = 'BASE TABLE' ORDER BY table_name",
          {}, [&](const Row& r) { out.push_back(r.Text(0)); });
    return out;
  }
  std::vector<std::string> Columns(std::string_view table) override {
    std::vector<std::string> out;
    Query("SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
          "AND table_name = ? ORDER BY ordinal_position",
          {std::string(table)}, [&](const Row& r) { out.push_back(r.Text(0)); });
    return out;
  }
  void ResetIdentities() override {
    std::vector<std::pair<std::string, std::string>> ids;
    Query("SELECT table_name, column_name FROM information_schema.columns WHERE table_schema = current_schema() "
          "AND is_identity = 'YES'",
          {}, [&](const Row& r) { ids.emplace_back(r.Text(0), r.Text(1)); });
    for (const auto& [table, column] : ids) {
      // Names from the catalogue, quoted as identifiers.
      const std::string t = "\"" + table + "\"", c = "\"" + column + "\"";
      Run("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE((SELECT MAX(" + c + ") FROM " + t + "), 0) + 1, false)",
          {table, column});
    }
  }

  void AllowUnflushedCommit() override {
    if (tx_) unflushed_ = true;  // a statement outside a transaction commits on its own
  }

  void Lock(std::string_view name) override {
    if (!tx_) throw DbError("Lock outside a transaction");
    Exec("SELECT pg_advisory_xact_lock(hashtext(?))", {std::string(name)});
  }

 private:
  template <class F>
  std::invoke_result_t<F> Guard(F&& f) {
    try {
      return f();
    } catch (const pqxx::deadlock_detected&) {
      throw;  // Transaction() runs it again
    } catch (const pqxx::serialization_failure&) {
      throw;
    } catch (const pqxx::sql_error& e) {
      if (tx_) throw;  // ends the transaction; Transaction() reports it
      throw DbError(e.what());
    } catch (const pqxx::broken_connection& e) {
      throw DbError(std::string("connection lost: ") + e.what());
    } catch (const pqxx::failure& e) {
      throw DbError(e.what());
    }
  }

  pqxx::result Exec(std::string_view sql, const std::vector<DbValue>& params) {
    std::vector<std::string> text(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const DbValue& v = params[i];
      if (std::holds_alternative<std::nullptr_t>(v)) continue;
      if (auto* n = std::get_if<std::int64_t>(&v)) {
        text[i] = std::to_string(*n);
      } else if (auto* d = std::get_if<double>(&v)) {
        text[i] = pqxx::to_string(*d);
      } else {
        text[i] = std::get<std::string>(v);
        if (text[i].find('\0') != std::string::npos) throw DbError("text value holds a NUL byte");
      }
      values[i] = text[i].c_str();
    }
    if (unflushed_ && !IsSelect(sql)) unflushed_ = false;
    const std::string& name = PreparedName(sql);
    return Guard([&] {
      if (tx_) return tx_->exec_prepared(name, pqxx::prepare::make_dynamic_params(values));
      pqxx::nontransaction n(conn_);
      return n.exec_prepared(name, pqxx::prepare::make_dynamic_params(values));
    });
  }

  // Each statement text is prepared once per connection (parsed and planned by the database
  // once, not on every request). The texts are the program's own, so they are few.
  const std::string& PreparedName(std::string_view sql) {
    auto it = prepared_.find(std::string(sql));
    if (it != prepared_.end()) return it->second;
    std::string name = "k" + std::to_string(prepared_.size() + 1);
    conn_.prepare(name, PostgresPlaceholders(sql));
    return prepared_.emplace(std::string(sql), std::move(name)).first->second;
  }

  // A statement that reads only (a SELECT; an advisory lock is one too). Anything else counts as
  // a change, whether or not it changes a row.
  static bool IsSelect(std::string_view sql) {
    const auto start = sql.find_first_not_of(" \t\r\n(");
    if (start == std::string_view::npos || sql.size() - start < 7) return false;
    std::string word(sql.substr(start, 7));
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word == "SELECT " || word == "SELECT\n" || word == "SELECT\t";
  }

  pqxx::connection conn_;
  pqxx::work* tx_ = nullptr;
  bool unflushed_ = false;  // the transaction may commit without waiting for the disk
  std::unordered_map<std::string, std::string> prepared_;  // statement text -> prepared name
};

class PgStorage final : public Storage {
 public:
  PgStorage(std::string url, int connections) : url_(std::move(url)), max_(std::max(1, connections)) {
    // Every connection is opened now: a wrong URL or a database that is down is reported at
    // start, and a burst of requests never waits for new connections (each one a new server
    // process that prepares its statements anew) just when the database is slow.
    std::vector<Lease> all;
    all.reserve(static_cast<std::size_t>(max_));
    for (int i = 0; i < max_; ++i) all.push_back(Acquire());
  }

  Lease Acquire() override {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return !idle_.empty() || open_ < max_; });
    if (!idle_.empty()) {
      PgDb* db = idle_.back();
      idle_.pop_back();
      return Lease(this, db);
    }
    ++open_;
    lock.unlock();
    try {
      auto* db = new PgDb(url_);
      return Lease(this, db);
    } catch (const std::exception& e) {
      lock.lock();
      --open_;
      cv_.notify_one();
      throw DbError("cannot connect to " + WithoutPassword(url_) + ": " + e.what());
    }
  }

  std::string Describe() const override { return WithoutPassword(url_); }
  Dialect dialect() const override { return Dialect::kPostgres; }

  ~PgStorage() override {
    for (auto* db : idle_) delete db;
  }

 protected:
  void Release(Database* d) override {
    auto* db = static_cast<PgDb*>(d);
    std::lock_guard lock(mutex_);
    if (db->usable()) {
      idle_.push_back(db);
    } else {
      delete db;  // a lost connection is made anew on demand
      --open_;
    }
    cv_.notify_one();
  }

 private:
  std::string url_;
  int max_;
  int open_ = 0;
  std::vector<PgDb*> idle_;
  std::mutex mutex_;
  std::condition_variable cv_;
};

}  // namespace

std::unique_ptr<Storage> OpenPostgresStorage(const std::string& url, int connections) {
  return std::make_unique<PgStorage>(url, connections);
}

}  // namespace kelvo::server
