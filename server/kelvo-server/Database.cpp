/*
 * Runs parameterised SQL on one SQLite connection and turns SQLite error codes into DbError. Run
 * and Query each build a Statement for the call, bind parameters from index 1, step through it and
 * finalize it on leaving scope, even when a row callback throws. A Statement only borrows the
 * connection, so it must not outlive the Database.
 */
#include "server/kelvo-server/Database.h"

namespace kelvo::server {

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
    throw DbError(std::string("prepare: ") + sqlite3_errmsg(db) + " in " + std::string(sql));
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::Bind(int index, const DbValue& value) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::nullptr_t>(value)) {
    rc = sqlite3_bind_null(stmt_, index);
  } else if (auto* i = std::get_if<std::int64_t>(&value)) {
    rc = sqlite3_bind_int64(stmt_, index, *i);
  } else if (auto* d = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(stmt_, index, *d);
  } else {
    const auto& s = std::get<std::string>(value);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the value may be destroyed before Step
    // runs.
    rc = sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) throw DbError(std::string("bind: ") + sqlite3_errmsg(db_));
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw DbError(std::string("step: ") + sqlite3_errmsg(db_));
}

std::string Statement::Text(int col) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
}

Database::Database(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // A failed open can still hand back a handle that must be closed; its message is copied first
    // because closing frees it.
    sqlite3_close(db_);
    db_ = nullptr;
    throw DbError("cannot open " + path + ": " + msg);
  }
  sqlite3_busy_timeout(db_, 5000);
  Exec("PRAGMA journal_mode=WAL");
  Exec("PRAGMA synchronous=NORMAL");
  Exec("PRAGMA foreign_keys=ON");
}

Database::~Database() { sqlite3_close(db_); }

void Database::Exec(std::string_view sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw DbError("exec: " + msg);
  }
}

int Database::Run(std::string_view sql, const std::vector<DbValue>& params) {
  Statement st(db_, sql);
  for (std::size_t i = 0; i < params.size(); ++i) st.Bind(static_cast<int>(i + 1), params[i]);
  while (st.Step()) {
  }
  // An INSERT skipped by ON CONFLICT DO NOTHING counts as 0.
  return sqlite3_changes(db_);
}

void Database::Query(std::string_view sql, const std::vector<DbValue>& params,
                     const std::function<void(const Statement&)>& row) {
  Statement st(db_, sql);
  for (std::size_t i = 0; i < params.size(); ++i) st.Bind(static_cast<int>(i + 1), params[i]);
  while (st.Step()) row(st);
}

std::int64_t Database::QueryInt(std::string_view sql, const std::vector<DbValue>& params,
                                std::int64_t fallback) {
  std::int64_t out = fallback;
  bool first = true;
  Query(sql, params, [&](const Statement& st) {
    // A NULL in the first row keeps the fallback; later rows are still stepped but ignored.
    if (first && !st.IsNull(0)) out = st.Int(0);
    first = false;
  });
  return out;
}

void Database::Transaction(const std::function<void()>& fn) {
  // IMMEDIATE takes the write lock now, so contention shows up before fn runs. SQLite does not
  // nest BEGIN, so fn must not call Transaction again.
  Exec("BEGIN IMMEDIATE");
  try {
    fn();
  } catch (...) {
    // A failing ROLLBACK is swallowed so that the caller gets fn's own exception.
    try {
      Exec("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
  Exec("COMMIT");
}

}  // namespace kelvo::server
