// The SQLite backend: one connection on the engine's SQLite wrapper, in WAL mode, handed to
// one request at a time. Every request runs on this one connection, so its statements are
// compiled once and kept (a request's handful of statements would otherwise be parsed and
// planned anew each time, inside the one connection's turn).
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/store/Sqlite.h"
#include "server/kelvo-server/Storage.h"

namespace kelvo::server {

namespace {

class SqliteRow final : public Row {
 public:
  explicit SqliteRow(const store::SqliteStatement& st) : st_(st) {}
  std::int64_t Int(int col) const override { return st_.Int(col); }
  double Real(int col) const override { return st_.Double(col); }
  std::string Text(int col) const override { return st_.Text(col); }
  bool IsNull(int col) const override { return st_.IsNull(col); }

 private:
  const store::SqliteStatement& st_;
};

class SqliteDb final : public Database {
 public:
  explicit SqliteDb(const std::string& path) : conn_(Open(path)) {}

  Dialect dialect() const override { return Dialect::kSqlite; }

  int Run(std::string_view sql, const std::vector<DbValue>& params) override {
    try {
      const auto use = Prepared(sql, params);
      while ((**use).Next()) {
      }
      return conn_.Changes();
    } catch (const store::SqliteError& e) {
      throw DbError(e.what());
    }
  }

  void Query(std::string_view sql, const std::vector<DbValue>& params, const RowFn& row) override {
    const auto use = [&] {
      try {
        return Prepared(sql, params);
      } catch (const store::SqliteError& e) {
        throw DbError(e.what());
      }
    }();
    store::SqliteStatement& st = **use;
    const SqliteRow r(st);
    while (true) {
      bool more = false;
      try {
        more = st.Next();
      } catch (const store::SqliteError& e) {
        throw DbError(e.what());
      }
      if (!more) break;
      row(r);
    }
  }

  void Exec(std::string_view sql) override {
    try {
      conn_.Exec(sql);
    } catch (const store::SqliteError& e) {
      throw DbError(e.what());
    }
  }

  void Transaction(const std::function<void()>& fn) override {
    Exec("BEGIN IMMEDIATE");
    try {
      fn();
    } catch (...) {
      try {
        Exec("ROLLBACK");
      } catch (...) {
      }
      throw;
    }
    Exec("COMMIT");
  }

  // One connection serves one request at a time and BEGIN IMMEDIATE holds the file's write
  // lock for the whole transaction: nothing can interleave.
  void Lock(std::string_view) override {}

  std::vector<std::string> Tables() override {
    std::vector<std::string> out;
    Query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name", {},
          [&](const Row& r) { out.push_back(r.Text(0)); });
    return out;
  }
  std::vector<std::string> Columns(std::string_view table) override {
    std::vector<std::string> out;
    Query("SELECT name FROM pragma_table_info(?) ORDER BY cid", {std::string(table)},
          [&](const Row& r) { out.push_back(r.Text(0)); });
    return out;
  }
  // AUTOINCREMENT counters follow explicitly inserted ids by themselves.
  void ResetIdentities() override {}

 private:
  static store::SqliteConnection Open(const std::string& path) {
    store::SqliteConnection::Options o;
    o.busyTimeoutMs = 5000;
    o.wal = true;
    o.foreignKeys = true;
    try {
      return store::SqliteConnection(path, o);
    } catch (const store::SqliteError& e) {
      throw DbError(e.what());
    }
  }

  struct Kept {
    std::unique_ptr<store::SqliteStatement> st;
    bool busy = false;
  };
  // A statement in use: a kept one goes back to its start (and drops its values) when its use
  // ends, also when a row callback throws, so it never holds a read open. The same text
  // asked for again while it runs (a query inside its own row callback) gets a statement of
  // its own.
  class Use {
   public:
    explicit Use(Kept& k) : kept_(&k) { k.busy = true; }
    explicit Use(store::SqliteStatement own) : own_(std::make_unique<store::SqliteStatement>(std::move(own))) {}
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use() {
      if (kept_) {
        kept_->st->Reset();
        kept_->busy = false;
      }
    }
    store::SqliteStatement& operator*() const { return kept_ ? *kept_->st : *own_; }

   private:
    Kept* kept_ = nullptr;
    std::unique_ptr<store::SqliteStatement> own_;
  };

  // The texts are the program's own (fixed, or built from fixed names), so they are few.
  std::unique_ptr<Use> Prepared(std::string_view sql, const std::vector<DbValue>& params) {
    auto it = cache_.find(std::string(sql));
    if (it == cache_.end()) {
      it = cache_.emplace(std::string(sql), Kept{std::make_unique<store::SqliteStatement>(conn_.Prepare(sql))}).first;
    }
    auto use = it->second.busy ? std::make_unique<Use>(conn_.Prepare(sql)) : std::make_unique<Use>(it->second);
    store::SqliteStatement& st = **use;
    for (std::size_t i = 0; i < params.size(); ++i) {
      const int index = static_cast<int>(i + 1);
      const DbValue& v = params[i];
      if (std::holds_alternative<std::nullptr_t>(v)) {
        st.BindNull(index);
      } else if (auto* n = std::get_if<std::int64_t>(&v)) {
        st.BindInt(index, *n);
      } else if (auto* d = std::get_if<double>(&v)) {
        st.BindDouble(index, *d);
      } else {
        st.BindText(index, std::get<std::string>(v));
      }
    }
    return use;
  }

  store::SqliteConnection conn_;
  std::unordered_map<std::string, Kept> cache_;  // after conn_: finalised first
};

// Copies the write-ahead log back into the database file from a thread and connection of its
// own, four times a second. Left to SQLite, the copy (and its flush to disk) runs inside
// whichever request's commit crosses the log's size threshold, and every request queued behind
// that one waits for it. A passive copy never waits for the requests' connection nor holds it up.
//
// A passive copy alone lets the log grow without end under steady traffic: SQLite starts the
// log over from its beginning only when a write finds every frame in it copied, and while
// requests keep committing, each copy ends with new frames behind it (1.9 GB of log after two
// 8-s runs of 6,000-7,000 requests a second; at 1,800 a second it never starts over either). So
// once the log holds kRestartFrames frames, the copy catches up once more and then copies the
// last few frames while holding the requests' connection (no request in a transaction, 6-14 ms
// here): the next commit then starts the log over from the file's beginning. The file keeps its
// size (about 210 MB at most): cutting it back (journal_size_limit) made that next commit take
// 60-80 ms, with every request waiting behind it.
class Checkpointer {
 public:
  // The round that holds the requests up (it waits for two flushes to disk) comes every few
  // seconds under steady traffic (every 3.5 s at 1,800 requests a second).
  static constexpr int kRestartFrames = 32768;  // 128 MB of 4 KB pages
  static constexpr int kHeldFrames = 1024;

  Checkpointer(const std::string& path, std::mutex& requests)
      : conn_(path, Options()), requests_(requests), thread_([this] { Loop(); }) {}
  ~Checkpointer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  static store::SqliteConnection::Options Options() {
    store::SqliteConnection::Options o;
    o.wal = true;
    return o;
  }
  struct Round {
    int frames = -1;  // frames in the log (since it last started over); -1: the copy could not run
    bool done = false;  // every one of them copied
  };
  Round Passive() {
    auto st = conn_.Prepare("PRAGMA wal_checkpoint(PASSIVE)");
    Round r;
    if (st.Next() && st.Int(0) == 0) {
      r.frames = static_cast<int>(st.Int(1));
      r.done = st.Int(2) == st.Int(1);
    }
    return r;
  }
  void Loop() {
    std::unique_lock lock(mutex_);
    while (!cv_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stop_; })) {
      try {
        Round r = Passive();
        if (r.done && r.frames >= kRestartFrames) {
          // Catch up with what the requests wrote meanwhile until little is left, so that the
          // round that holds them up is short.
          for (int i = 0; i < 4; ++i) {
            const Round next = Passive();
            if (!next.done) break;
            const int added = next.frames - r.frames;
            r = next;
            if (added < kHeldFrames) break;
          }
          std::lock_guard hold(requests_);
          Passive();  // the last frames, with no request writing
        }
      } catch (const store::SqliteError&) {
        // Busy or failed this time: the log keeps its frames and the next round copies them.
      }
    }
  }

  store::SqliteConnection conn_;
  std::mutex& requests_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

class SqliteStorage final : public Storage {
 public:
  explicit SqliteStorage(const std::string& path) : path_(path), db_(path) {
    // The requests' connection no longer copies the log itself (see Checkpointer).
    db_.Exec("PRAGMA wal_autocheckpoint=0");
    checkpointer_ = std::make_unique<Checkpointer>(path, mutex_);
  }
  Lease Acquire() override {
    mutex_.lock();
    return Lease(this, &db_);
  }
  std::string Describe() const override { return "sqlite:" + path_; }
  Dialect dialect() const override { return Dialect::kSqlite; }

 protected:
  void Release(Database*) override { mutex_.unlock(); }

 private:
  std::string path_;
  SqliteDb db_;
  std::mutex mutex_;
  std::unique_ptr<Checkpointer> checkpointer_;  // stopped before db_ closes
};

}  // namespace

std::int64_t Database::QueryInt(std::string_view sql, const std::vector<DbValue>& params, std::int64_t fallback) {
  std::int64_t out = fallback;
  bool first = true;
  Query(sql, params, [&](const Row& r) {
    if (first && !r.IsNull(0)) out = r.Int(0);
    first = false;
  });
  return out;
}

std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path) { return std::make_unique<SqliteStorage>(path); }

}  // namespace kelvo::server
