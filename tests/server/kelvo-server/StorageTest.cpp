// The storage interface on both backends with the same cases: SQLite in a temporary file and
// PostgreSQL in a throwaway cluster on 127.0.0.1. Then two server processes' worth of servers
// on one PostgreSQL database.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "server/kelvo-server/Admin.h"
#include "server/kelvo-server/Missions.h"
#include "server/kelvo-server/GameServer.h"
#include "server/kelvo-server/Storage.h"
#include "tests/server/kelvo-server/PgCluster.h"

using nlohmann::json;
using namespace kelvo::server;

namespace {

// Runs each test once per backend name. The only difference is location_, a file path for SQLite
// or a URL for PostgreSQL, which the storage code uses to choose the backend. Servers started in
// one test share that location, the settings and the clock.
class Backend : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kelvo_storage_" + std::to_string(::getpid()) + "_" + GetParam());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    if (GetParam() == "sqlite") {
      location_ = (dir_ / "kelvo.db").string();
    } else {
      pg_ = std::make_unique<PgCluster>();
      // Skipping in SetUp also skips the test body, while TearDown still runs, so it must cope
      // with a fixture that is only partly set up.
      if (!pg_->Available()) GTEST_SKIP() << pg_->whyNot();
      location_ = pg_->NewDatabase();
    }
    std::string error;
    ASSERT_TRUE(settings_.LoadFile(kelvo::DeploySettings::PathInContent(KELVO_SOURCE_DIR "/content"), &error));
  }
  void TearDown() override {
    // Order matters: the servers hold database connections, so they go before the cluster, and the
    // folder goes last because SQLite's file lies in it.
    servers_.clear();
    pg_.reset();
    std::filesystem::remove_all(dir_);
  }

  // The reference stays valid when a second server is added, since the vector holds pointers and
  // only those move. Start() is not called: requests go straight to HandleApi without a socket.
  GameServer& StartServer() {
    ServerOptions opt;
    opt.port = 0;
    opt.dataDir = dir_.string();
    opt.dbPath = location_;
    opt.settings = settings_;
    opt.now = [this] { return now_.load(); };
    servers_.push_back(std::make_unique<GameServer>(opt));
    return *servers_.back();
  }
  // Each call gets a fresh nonce unless the caller passes one, which is how the replay tests send
  // the same nonce twice.
  json Call(GameServer& s, const std::string& endpoint, FormFields fields, std::string nonce = NewNonce()) {
    return s.HandleApi(endpoint, EncodeForm(SignFields(std::move(fields), settings_, std::move(nonce))));
  }

  std::filesystem::path dir_;
  std::string location_;
  std::unique_ptr<PgCluster> pg_;
  kelvo::DeploySettings settings_;
  std::atomic<std::int64_t> now_{1'800'000'000};
  std::vector<std::unique_ptr<GameServer>> servers_;
};

// The cases share the table t and one connection and run in order, so later ones rely on rows and
// values left by earlier ones. Moving or removing a case changes the numbers expected after it.
TEST_P(Backend, InterfaceCases) {
  auto storage = OpenStorage(location_, 2);
  EXPECT_EQ(ApplyMigrations(*storage), LatestSchemaVersion());
  EXPECT_EQ(ApplyMigrations(*storage), LatestSchemaVersion());  // a second start changes nothing
  auto db = storage->Acquire();
  if (db->dialect() == Dialect::kPostgres) {
    // The new tables have planner statistics from the start (reltuples is -1 before the first
    // ANALYZE), not only after autovacuum's first pass.
    EXPECT_EQ(db->QueryInt("SELECT COUNT(*) FROM pg_class WHERE relname IN ('tm_entries', 'rank4', 'users') "
                           "AND reltuples >= 0",
                           {}),
              3);
  }
  // The statement is written in SQLite's form; AUTOINCREMENT does not exist in PostgreSQL, so
  // SchemaSql has to adapt it to the dialect.
  db->Exec(SchemaSql(db->dialect(),
                     "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, k TEXT NOT NULL UNIQUE, n INTEGER, x REAL)"));

  struct Case {
    const char* what;
    std::function<void(Database&)> check;
  };
  const Case cases[] = {
      {"RETURNING gives the new id, counting up",
       [](Database& d) {
         const auto a = d.QueryInt("INSERT INTO t(k, n) VALUES(?, ?) RETURNING id", {std::string("a"), std::int64_t{1}});
         const auto b = d.QueryInt("INSERT INTO t(k, n) VALUES(?, ?) RETURNING id", {std::string("b"), std::int64_t{2}});
         EXPECT_GT(a, 0);
         // Holds because nothing comes between the two inserts. On PostgreSQL an insert that ends
         // in a conflict or a rollback also uses up a number, so later ids may have gaps.
         EXPECT_EQ(b, a + 1);
       }},
      {"Run counts changed rows; ON CONFLICT DO NOTHING changes none",
       [](Database& d) {
         EXPECT_EQ(d.Run("INSERT INTO t(k, n) VALUES(?, ?) ON CONFLICT DO NOTHING", {std::string("a"), std::int64_t{9}}), 0);
         // Leaves a at 1 + 10 = 11 and b at 2 + 10 = 12, the values the upsert case starts from.
         EXPECT_EQ(d.Run("UPDATE t SET n = n + 10 WHERE k IN (?, ?)", {std::string("a"), std::string("b")}), 2);
         EXPECT_EQ(d.Run("DELETE FROM t WHERE k = ?", {std::string("none")}), 0);
       }},
      {"upsert with the table's own columns qualified, numbered placeholders used twice",
       [](Database& d) {
         // Inside DO UPDATE PostgreSQL rejects a bare n as ambiguous, since it could be the stored
         // row or the new one, hence t.n. ?2 appears several times but is bound once.
         const char* up = "INSERT INTO t(k, n) VALUES(?1, ?2) ON CONFLICT(k) DO UPDATE SET "
                          "n = CASE WHEN ?2 > t.n THEN ?2 ELSE t.n END";
         d.Run(up, {std::string("a"), std::int64_t{5}});   // 11 stays
         d.Run(up, {std::string("b"), std::int64_t{40}});  // 12 -> 40
         EXPECT_EQ(d.QueryInt("SELECT n FROM t WHERE k = ?", {std::string("a")}), 11);
         EXPECT_EQ(d.QueryInt("SELECT n FROM t WHERE k = ?", {std::string("b")}), 40);
       }},
      {"NULL, text, 64-bit and real values round-trip; a '?' inside quotes is text",
       [](Database& d) {
         d.Run("INSERT INTO t(k, n, x) VALUES(?, ?, ?)", {std::string("Zoë ◆ 大会"), nullptr, 2.5});
         // 2^40 does not fit in 32 bits, the size of a plain INTEGER in PostgreSQL, so the value
         // comes back whole only if the column was made wider there.
         d.Run("INSERT INTO t(k, n) VALUES(?, ?)", {std::string("big"), std::int64_t{1} << 40});
         bool seen = false;
         // Only one value is bound: the quoted question mark must not be counted as a placeholder.
         d.Query("SELECT k, n, x, '?' FROM t WHERE k = ?", {std::string("Zoë ◆ 大会")}, [&](const Row& r) {
           seen = true;
           EXPECT_EQ(r.Text(0), "Zoë ◆ 大会");
           EXPECT_TRUE(r.IsNull(1));
           EXPECT_DOUBLE_EQ(r.Real(2), 2.5);
           EXPECT_EQ(r.Text(3), "?");
         });
         // The callback runs once per row, so without this check a query that finds nothing would
         // pass unnoticed.
         EXPECT_TRUE(seen);
         EXPECT_EQ(d.QueryInt("SELECT n FROM t WHERE k = ?", {std::string("big")}), std::int64_t{1} << 40);
         // QueryInt returns its fallback both for a NULL and for no row at all; -7 and -8 differ
         // so that a failure shows which of the two went wrong.
         EXPECT_EQ(d.QueryInt("SELECT n FROM t WHERE k = ?", {std::string("Zoë ◆ 大会")}, -7), -7);
         EXPECT_EQ(d.QueryInt("SELECT n FROM t WHERE k = ?", {std::string("absent")}, -8), -8);
         // 11 + 40 = 51. PostgreSQL returns the sum of a 64-bit column as numeric, and QueryInt
         // must still read it as an integer.
         EXPECT_EQ(d.QueryInt("SELECT SUM(n) FROM t WHERE k IN (?, ?)", {std::string("a"), std::string("b")}), 51);
       }},
      {"a transaction that throws leaves nothing behind; one that returns keeps all",
       [](Database& d) {
         // r1 alone is a valid insert; it has to vanish because the duplicate key after it fails
         // the whole transaction.
         EXPECT_THROW(d.Transaction([&] {
           d.Run("INSERT INTO t(k) VALUES(?)", {std::string("r1")});
           d.Run("INSERT INTO t(k) VALUES(?)", {std::string("a")});  // duplicate key
         }),
                      DbError);
         // An exception that has nothing to do with the database also rolls back, and it reaches
         // the caller with its own type, not turned into a DbError.
         EXPECT_THROW(d.Transaction([&] {
           d.Lock("test");
           d.Run("INSERT INTO t(k) VALUES(?)", {std::string("r2")});
           throw std::runtime_error("handler failed");
         }),
                      std::runtime_error);
         EXPECT_EQ(d.QueryInt("SELECT COUNT(*) FROM t WHERE k IN (?, ?)", {std::string("r1"), std::string("r2")}), 0);
         d.Transaction([&] {
           d.Run("INSERT INTO t(k) VALUES(?)", {std::string("c1")});
           d.Run("INSERT INTO t(k) VALUES(?)", {std::string("c2")});
         });
         EXPECT_EQ(d.QueryInt("SELECT COUNT(*) FROM t WHERE k IN (?, ?)", {std::string("c1"), std::string("c2")}), 2);
       }},
      {"a transaction allowed to commit unflushed keeps what it wrote, also a change made after the "
       "permission; both are seen at once from another connection",
       [&](Database& d) {
         d.Transaction([&] {
           d.Run("INSERT INTO t(k) VALUES(?)", {std::string("u1")});
           d.AllowUnflushedCommit();
           EXPECT_EQ(d.QueryInt("SELECT COUNT(*) FROM t WHERE k = ?", {std::string("u1")}), 1);
         });
         d.Transaction([&] {
           d.Run("INSERT INTO t(k) VALUES(?)", {std::string("u2")});
           d.AllowUnflushedCommit();
           d.Run("UPDATE t SET n = 7 WHERE k = ?", {std::string("u2")});
         });
         d.AllowUnflushedCommit();  // outside a transaction: nothing to relax
         auto elsewhere = OpenStorage(location_, 1);  // as another server process would
         auto other = elsewhere->Acquire();
         EXPECT_EQ(other->QueryInt("SELECT COUNT(*) FROM t WHERE k = ?", {std::string("u1")}), 1);
         EXPECT_EQ(other->QueryInt("SELECT n FROM t WHERE k = ?", {std::string("u2")}), 7);
       }},
      {"errors are DbError and the connection stays usable",
       [](Database& d) {
         // The first statement fails on an unknown column, the second on the NOT NULL rule. The
         // count afterwards shows that neither error left the connection in a failed state.
         EXPECT_THROW(d.Run("SELECT nosuchcolumn FROM t"), DbError);
         EXPECT_THROW(d.Run("INSERT INTO t(k) VALUES(NULL)"), DbError);
         EXPECT_EQ(d.QueryInt("SELECT COUNT(*) FROM t WHERE k = ?", {std::string("a")}), 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.check(*db);
  }
}

// The same requests give the same replies on either backend.
TEST_P(Backend, RequestsBehaveTheSame) {
  GameServer& s = StartServer();
  const std::string a = Call(s, "newuid.php", {{"os", "Linux"}, {"dvname", "d"}, {"lang_jp", "2"}})["userid"];
  const std::string b = Call(s, "newuid.php", {{"os", "Linux"}, {"dvname", "d"}, {"lang_jp", "1"}})["userid"];
  // Holds only while no other user is created in between; c is made afterwards for the tie further
  // down.
  EXPECT_EQ(std::stoll(b), std::stoll(a) + 1);
  const std::string c = Call(s, "newuid.php", {{"os", "Linux"}, {"dvname", "d"}, {"lang_jp", "1"}})["userid"];
  struct Step {
    std::string endpoint;
    FormFields fields;
    json expect;  // these members of the reply
  };
  // The steps run in order on one database. The login is made today, so val is 0 finished days;
  // the resent ticket does not raise num above 3; and the lower second report leaves both 50 and
  // 500 in place.
  const Step steps[] = {
      {"loginlog.php", {{"diu", a}, {"play_cnt", "1"}, {"ticket", "5"}, {"level_clear", "3"}, {"stars", "7"}}, {{"errcd", 0}}},
      {"ticketlog.php", {{"diu", a}, {"k", "2"}, {"ti", "638700000001234567"}, {"ap", "1"}, {"af", "2"}}, {{"errcd", 0}, {"kind", 2}}},
      {"ticketlog.php", {{"diu", a}, {"k", "2"}, {"ti", "638700000001234567"}, {"ap", "1"}, {"af", "2"}}, {{"errcd", 0}}},
      {"getlogindays_usedtickets.php", {{"diu", a}}, {{"errcd", 0}, {"val", 0}, {"num", 3}}},
      {"entryrank4.php", {{"diu", a}, {"score", "50"}, {"score4", "500"}}, {{"score4", 500}}},
      {"entryrank4.php", {{"diu", a}, {"score", "1"}, {"score4", "1"}}, {{"score", 50}, {"score4", 500}}},
      {"entryrank4.php", {{"diu", b}, {"score", "90"}, {"score4", "900"}}, {{"score4", 900}}},
      {"getrank4.php", {{"diu", a}}, {{"userrank", 2}}},
      {"updatelbname4.php", {{"diu", b}, {"lbname", "Zoë"}}, {{"lbname", "Zoë"}}},
      {"getranklist4.php", {{"diu", a}, {"limit", "10"}}, {{"userrank", 2}, {"list_score", {900, 500}}, {"list_username", {"Zoë", ""}}}},
      // Tied with a, and behind a (same time, larger id): the page around c starts at a.
      {"entryrank4.php", {{"diu", c}, {"score", "5"}, {"score4", "500"}}, {{"score4", 500}}},
      {"getranklist4.php", {{"diu", c}, {"limit", "2"}},
       {{"userrank", 2}, {"list_score", {500, 500}}, {"list_userid", {std::stoll(a), std::stoll(c)}}}},
      {"cs_entryrank.php", {{"diu", a}, {"lbname", "K"}, {"score", "70"}}, {{"score", 70}}},
      {"cs_entryrank.php", {{"diu", a}, {"lbname", "K"}, {"score", "60"}}, {{"score", 70}}},
      {"cs_getrank.php", {{"diu", a}}, {{"userrank", 1}}},
      {"checkblack.php", {{"diu", "999999"}}, {{"errcd", kUnknownUser}}},
      {"updategiftfin.php", {{"diu", a}}, {{"errcd", kNotFound}}},
      {"getmissionlist_4_10.php", {{"week", "-1"}, {"opnum", "0"}, {"mver", "41100"}},
       {{"val", DefaultMissions().size()}}},
      {"updatetmgiftfin.php", {{"diu", a}, {"keynocsv", "1"}}, {{"errcd", kNotFound}}},
  };
  for (const auto& st : steps) {
    const json r = Call(s, st.endpoint, st.fields);
    for (const auto& [k, v] : st.expect.items()) EXPECT_EQ(r[k], v) << st.endpoint << " " << k << " in " << r.dump();
  }

  // A tournament from start to gifts: entries, the end, aggregation, collection all or none.
  auto info = Call(s, "gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1.0"}});
  ASSERT_EQ(info["errcd"], 0);
  const std::string row = info["resultcsv"][0];
  // The first field of the row is the tournament's key, which the later requests need.
  const std::string keyno = row.substr(0, row.find(','));
  auto entry = [&](const std::string& uid, int strk, int total) {
    return Call(s, "entrytm_4_4.php", {{"jp", "2"}, {"keyno", keyno}, {"diu", uid}, {"strk", std::to_string(strk)},
                                       {"total", std::to_string(total)}, {"ballid", "1"}, {"cntreset", "0"},
                                       {"cntstart", "1"}, {"cntredo", "0"}});
  };
  EXPECT_EQ(entry(a, 4, 9)["errcd"], 0);
  EXPECT_EQ(entry(a, 5, 9)["errcd"], 0);  // worse: the best stays
  EXPECT_EQ(entry(b, 3, 20)["errcd"], 0);
  info = Call(s, "gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1.0"}});
  // Each score is strk × 100000 + total: b has 3 and 20, giving 300020, and a has 4 and 9, giving
  // 400009. Lower is better, so b leads although its total is higher, and a's second entry,
  // 500009, does not replace the first.
  EXPECT_EQ(info["list_score"], json({300020, 400009}));
  // Eight days later the tournament is over, and the requests that follow see its final ranks and
  // gifts.
  now_ += 8 * 86400;
  EXPECT_EQ(Call(s, "gettmgiftlist.php", {{"diu", b}})["resultcsv"], json({keyno + "," + keyno + ",1,10"}));
  auto prev = Call(s, "gettmprevrank.php", {{"keyno", keyno}, {"diu", a}});
  // b comes first with 100 points and a second with 80, in the order of the scores above.
  EXPECT_EQ(prev["list_rank"], json({1, 2}));
  EXPECT_EQ(prev["list_point"], json({100, 80}));
  auto points = Call(s, "gettmpointrank.php", {{"diu", a}, {"s_nb", "1"}});
  EXPECT_EQ(points["list_point"], json({100, 80}));
  // With one tournament counted, b's first place shows in the first column and a's second place in
  // the second.
  EXPECT_EQ(points["list_csv"], json({"1,0,0", "0,1,0"}));
  // b has a gift for keyno but none for 999. One key that is not found refuses the whole request,
  // so the gift for keyno must still be there afterwards.
  EXPECT_EQ(Call(s, "updatetmgiftfin.php", {{"diu", b}, {"keynocsv", keyno + ",999"}})["errcd"], kNotFound);
  EXPECT_EQ(Call(s, "gettmgiftlist.php", {{"diu", b}})["resultcsv"].size(), 1u);  // rolled back
  EXPECT_EQ(Call(s, "updatetmgiftfin.php", {{"diu", b}, {"keynocsv", keyno}})["errcd"], 0);
  EXPECT_EQ(Call(s, "gettmgiftlist.php", {{"diu", b}})["resultcsv"].size(), 0u);

  // Admin commands and a replayed nonce.
  ASSERT_TRUE(AdminSetGift(s.db(), std::stoll(a), "G1", 4));
  EXPECT_EQ(Call(s, "getgiftcode.php", {{"diu", a}})["code"], "G1");
  const std::string nonce = NewNonce();
  EXPECT_EQ(Call(s, "updategiftfin.php", {{"diu", a}}, nonce)["errcd"], 0);
  // The gift is already redeemed, so a second run of the handler would answer kNotFound. Getting
  // kReplayedNonce shows that the nonce stopped the request before that.
  EXPECT_EQ(Call(s, "updategiftfin.php", {{"diu", a}}, nonce)["errcd"], kReplayedNonce);
  // A request that writes nothing but its nonce commits without waiting for the disk on
  // PostgreSQL; its nonce is spent all the same.
  for (const auto& [endpoint, fields] : std::vector<std::pair<std::string, FormFields>>{
           {"getranklist4.php", {{"diu", a}, {"limit", "10"}}}, {"gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1.0"}}}}) {
    const std::string once = NewNonce();
    EXPECT_EQ(Call(s, endpoint, fields, once)["errcd"], 0) << endpoint;
    EXPECT_EQ(Call(s, endpoint, fields, once)["errcd"], kReplayedNonce) << endpoint;
  }
}

// The value itself becomes the last part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Storage, Backend, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

// Two servers on one PostgreSQL database, as two processes behind a front would be.
class TwoInstances : public Backend {};

// Both servers are built on the same location_, so the database is the only thing they share.
// Whatever one must know of the other's requests has to go through it, not through memory.
TEST_P(TwoInstances, ShareNoncesUserIdsAndTournaments) {
  GameServer& s1 = StartServer();
  GameServer& s2 = StartServer();
  // A request replayed to the other instance is refused there too.
  const std::string nonce = NewNonce();
  EXPECT_EQ(Call(s1, "checkalive.php", {}, nonce)["errcd"], 0);
  EXPECT_EQ(Call(s2, "checkalive.php", {}, nonce)["errcd"], kReplayedNonce);
  // So is one that wrote nothing but its nonce (committed without waiting for the disk).
  const std::string read = NewNonce();
  const FormFields list = {{"diu", "0"}, {"limit", "10"}};
  EXPECT_EQ(Call(s1, "getranklist4.php", list, read)["errcd"], 0);
  EXPECT_EQ(Call(s2, "getranklist4.php", list, read)["errcd"], kReplayedNonce);
  // Repeated on the first server too, since the refusal must hold on the instance that accepted
  // the request as well as on the other.
  EXPECT_EQ(Call(s1, "getranklist4.php", list, read)["errcd"], kReplayedNonce);

  // New users and the first tournament requested on both at once.
  std::vector<std::string> ids[2];
  std::set<std::string> keys[2];
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    // t is captured by value because the loop changes it while the thread runs. Each thread uses
    // its own server and writes only ids[t] and keys[t], so the test needs no lock.
    threads.emplace_back([&, t] {
      GameServer& s = t == 0 ? s1 : s2;
      for (int i = 0; i < 20; ++i) {
        ids[t].push_back(Call(s, "newuid.php", {{"os", "x"}, {"dvname", "y"}, {"lang_jp", "2"}}).value("userid", ""));
        const json info = Call(s, "gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1"}});
        if (info.value("errcd", -1) == 0) {
          const std::string row = info["resultcsv"][0];
          keys[t].insert(row.substr(0, row.find(',')));
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  std::set<std::string> all(ids[0].begin(), ids[0].end());
  all.insert(ids[1].begin(), ids[1].end());
  // A failed newuid.php call adds an empty string. With it removed, a failed call or an id given
  // out twice both leave fewer than the expected 2 × 20 = 40.
  all.erase("");
  EXPECT_EQ(all.size(), 40u);
  // The database is new, so the first tournament gets key 1. Each server must have seen that key
  // and no other in its 20 rounds.
  EXPECT_EQ(keys[0], std::set<std::string>{"1"});
  EXPECT_EQ(keys[1], std::set<std::string>{"1"});
  // If both servers had created the first tournament at the same moment, there would be two rows
  // here.
  EXPECT_EQ(s1.db()->QueryInt("SELECT COUNT(*) FROM tournaments", {}), 1);
}

// The class is separate from Backend so that its test can run on PostgreSQL alone; SetUp skips it
// where PostgreSQL is not available.
INSTANTIATE_TEST_SUITE_P(Storage, TwoInstances, ::testing::Values("postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace

namespace {

// A SQLite server's data moved to PostgreSQL with admin export and import.
TEST(StorageMove, ExportFromSqliteImportIntoPostgres) {
  PgCluster pg;
  if (!pg.Available()) GTEST_SKIP() << pg.whyNot();
  const auto dir = std::filesystem::temp_directory_path() / ("kelvo_move_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto from = OpenStorage((dir / "old.db").string());
  ApplyMigrations(*from);
  {
    // The block gives the connection back before the export takes one of its own.
    auto db = from->Acquire();
    // In an empty table the two users get the ids 1 and 2, which the rank4 row and the later
    // lookups rely on.
    db->Run("INSERT INTO users(os, dvname, lang, created, lbname) VALUES(?, ?, ?, ?, ?)",
            {std::string("Linux"), std::string("d"), std::int64_t{2}, std::int64_t{5}, std::string("Zoë ◆")});
    db->Run("INSERT INTO users(os, dvname, lang, created) VALUES('x', 'y', 1, 6)");
    db->Run("INSERT INTO rank4(uid, score, score4, updated) VALUES(2, 7, 70, 9)");
    // The migrations fill the missions table. Cutting it to three rows makes the export differ
    // from what a new database holds, so the import must replace the starting rows and not add to
    // them.
    db->Run("DELETE FROM missions WHERE mid > 3");
  }
  std::stringstream dump, progress;
  // Two users, one rank4 row and three missions make 6 exported rows. The connection from
  // Acquire() lives until the end of the statement, so it covers the whole export.
  EXPECT_EQ(AdminExport(*from->Acquire(), dump, progress), 2 + 1 + 3);

  auto to = OpenStorage(pg.NewDatabase());
  ApplyMigrations(*to);
  // Kept as a string because it is read twice, each time through a fresh stream.
  const std::string text = dump.str();
  std::istringstream in(text);
  EXPECT_EQ(AdminImport(*to->Acquire(), in, progress), 6);
  auto db = to->Acquire();
  EXPECT_EQ(db->QueryInt("SELECT COUNT(*) FROM missions", {}), 3);  // the file's, not the starting 60
  EXPECT_EQ(db->QueryInt("SELECT score4 FROM rank4 WHERE uid = 2", {}), 70);
  std::string name;
  db->Query("SELECT lbname FROM users WHERE uid = 1", {}, [&](const Row& r) { name = r.Text(0); });
  EXPECT_EQ(name, "Zoë ◆");
  // New users continue after the imported ids.
  EXPECT_EQ(db->QueryInt("INSERT INTO users(os, dvname, lang, created) VALUES('a', 'b', 1, 7) RETURNING uid", {}), 3);
  // A second import is refused and changes nothing.
  std::istringstream again(text);
  // The target now holds data, so the import throws. The count stays at 3: the two imported users
  // and the one added after them.
  EXPECT_THROW(AdminImport(*db, again, progress), std::runtime_error);
  EXPECT_EQ(db->QueryInt("SELECT COUNT(*) FROM users", {}), 3);
  std::filesystem::remove_all(dir);
}

}  // namespace
