#include "game/data/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestFolder.h"
#include "game/data/DataFolders.h"
#include "game/data/DatabaseStatements.h"
#include "engine/store/Sqlite.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using test::TestFolder;

std::string ShippedTemplates() { return std::string(KELVO_SOURCE_DIR) + "/content/db"; }

// Runs `fn` and returns the message of the SqliteException it raises ("" when none).
template <class F>
std::string ErrorOf(F&& fn) {
  try {
    fn();
  } catch (const SqliteException& e) {
    return e.what();
  }
  return "";
}

TEST(SqliteDatabaseFile, MissingFileIsCopiedFromTheShippedTemplateWithItsTables) {
  TestFolder dir;
  SqliteDatabase db("pdata", dir.str(), ShippedTemplates());
  EXPECT_TRUE(db.CanExQuery);
  EXPECT_EQ(db.pathDB, dir / "pdata");
  EXPECT_TRUE(fs::exists(db.pathDB));
  auto table = db.ExecuteQuery("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  ASSERT_TRUE(table);
  ASSERT_EQ(table->Rows.size(), 2u);
  EXPECT_EQ(table->Rows[0].GetString("name"), "T_PY");
  EXPECT_EQ(table->Rows[1].GetString("name"), "T_TL");
}

TEST(SqliteDatabaseFile, MissingTemplateDisablesEveryStatement) {
  TestFolder dir;
  SqliteDatabase db("pdata", dir.str(), dir / "no-such-folder");
  EXPECT_FALSE(db.CanExQuery);
  EXPECT_NO_THROW(db.ExecuteNonQuery(sql::kCreatePlayerTable));
  EXPECT_FALSE(db.ExecuteQuery("SELECT 1").has_value());
  EXPECT_FALSE(fs::exists(db.pathDB));
}

TEST(SqliteDatabaseFile, TemplateInsidePackageIsLeftToStartUpAndSqliteCreatesTheFile) {
  TestFolder dir;
  SqliteDatabase db("ldata", dir.str(), "jar:file:///app.apk!/assets");
  EXPECT_TRUE(db.CanExQuery);
  EXPECT_FALSE(fs::exists(db.pathDB));
  db.ExecuteNonQuery(sql::kCreateGameLogTable);
  EXPECT_TRUE(fs::exists(db.pathDB));
}

// The kept connections of a tool's data folders: one per file across statements and wrapper
// objects, and a fresh one whenever the file is not as the last statement left it (written
// by another connection, replaced, moved aside or deleted), so no statement runs on a stale
// file.
TEST(SqliteConnectionsKept, OnePerFileUntilTheFileChangesUnderIt) {
  TestFolder dir;
  DataFolders folders;
  folders.persistent = dir.str();
  folders.shipped = ShippedTemplates();
  folders.connections = std::make_shared<SqliteConnections>();
  auto count = [&] {
    SqliteDatabase db("ldata", folders);
    return db.ExecuteQuery("SELECT COUNT(*) AS n FROM T_GmL")->Rows.at(0).GetInt("n").value_or(-1);
  };
  auto add = [&](int gcnt) {
    SqliteDatabase db("ldata", folders);
    db.ExecuteNonQuery("INSERT INTO T_GmL (gcnt) VALUES (:g)", {{":g", int32_t(gcnt)}});
  };
  { SqliteDatabase db("ldata", folders); db.ExecuteNonQuery(sql::kCreateGameLogTable); }
  store::SqliteConnection* first = &folders.connections->Use(dir / "ldata", true);
  add(1);
  add(2);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(folders.connections->open(), 1u);
  EXPECT_EQ(&folders.connections->Use(dir / "ldata", true), first) << "statements share the connection";
  { SqliteDatabase other("pdata", folders); other.ExecuteQuery("SELECT 1"); }
  EXPECT_EQ(folders.connections->open(), 2u);

  // Written by a connection of its own (another process, a tool): seen at once.
  { store::SqliteConnection outside(dir / "ldata"); outside.Exec("INSERT INTO T_GmL (gcnt) VALUES (3)"); }
  EXPECT_EQ(count(), 3);

  // Replaced by another file: the statements use the new one.
  const std::string aside = dir / "ldata-aside";
  fs::copy_file(dir / "ldata", aside);
  { store::SqliteConnection outside(aside); outside.Exec("DELETE FROM T_GmL"); }
  fs::rename(aside, dir / "ldata");
  EXPECT_EQ(count(), 0);
  add(4);
  EXPECT_EQ(count(), 1);

  // Deleted: the next wrapper copies the shipped template again, and its statements read that
  // file, not the deleted one the kept connection still had open.
  fs::remove(dir / "ldata");
  EXPECT_EQ(count(), 0);
  EXPECT_TRUE(fs::exists(dir / "ldata"));

  folders.connections->CloseAll();
  EXPECT_EQ(folders.connections->open(), 0u);
}

// Exclusive kept connections (the hole simulator's): what their statements write is in the
// file when they close, with no journal left beside it; while they are open another connection
// cannot write the file, and once they are closed it can.
TEST(SqliteConnectionsKept, ExclusiveOnesHoldTheFileUntilClosed) {
  TestFolder dir;
  DataFolders folders;
  folders.persistent = dir.str();
  folders.shipped = ShippedTemplates();
  folders.connections = std::make_shared<SqliteConnections>(/*exclusive=*/true);
  {
    SqliteDatabase db("ldata", folders);
    db.ExecuteNonQuery(sql::kCreateGameLogTable);
  }
  for (int g = 1; g <= 3; ++g) {
    SqliteDatabase db("ldata", folders);
    EXPECT_EQ(db.ExecuteNonQuery("INSERT INTO T_GmL (gcnt) VALUES (:g)", {{":g", int32_t(g)}}), 1);
  }
  {
    store::SqliteConnection outside(dir / "ldata");
    EXPECT_THROW(outside.Exec("INSERT INTO T_GmL (gcnt) VALUES (9)"), store::SqliteError);
  }
  folders.connections->CloseAll();
  EXPECT_FALSE(fs::exists(dir / "ldata-journal"));
  store::SqliteConnection outside(dir / "ldata");
  outside.Exec("INSERT INTO T_GmL (gcnt) VALUES (4)");
  auto count = outside.Prepare("SELECT COUNT(*) FROM T_GmL");
  ASSERT_TRUE(count.Next());
  EXPECT_EQ(count.Int(0), 4);
}

TEST(SqliteDatabaseErrors, MessagesOfTheWrapper) {
  TestFolder dir;
  SqliteDatabase db("pdata", dir.str(), ShippedTemplates());

  db.Open();
  EXPECT_EQ(ErrorOf([&] { db.Open(); }), "There is already an open connection");
  db.Close();
  EXPECT_FALSE(db.IsConnectionOpen);

  EXPECT_EQ(ErrorOf([&] { db.ExecuteQuery("SELEC ldata FROM T_PY"); }), "near \"SELEC\": syntax error");
  EXPECT_EQ(ErrorOf([&] { db.ExecuteNonQuery("INSERT INTO T_NONE VALUES (1);"); }),
            "no such table: T_NONE");
  // A statement that yields a row is not a non-query.
  EXPECT_EQ(ErrorOf([&] { db.ExecuteNonQuery("SELECT 1;"); }), "Could not execute SQL statement.");
  // Every call leaves the connection closed, also after an error.
  EXPECT_FALSE(db.IsConnectionOpen);

  SqliteDatabase unopenable("pdata", dir / "missing/folder", "jar:file:///x");
  EXPECT_EQ(ErrorOf([&] { unopenable.Open(); }),
            "Could not open database file: " + (dir / "missing/folder/pdata"));
}

TEST(SqliteDatabaseRows, ValuesByColumnType) {
  TestFolder dir;
  SqliteDatabase db("t", dir.str(), "jar:file:///x");
  db.ExecuteNonQuery("CREATE TABLE V (a INTEGER, b REAL, c TEXT, d BLOB, e INTEGER);");
  db.ExecuteNonQuery("INSERT INTO V VALUES (4294967297, 2.5, 'héllo', x'00ff10', NULL);");
  db.ExecuteNonQuery("INSERT INTO V VALUES (2147483648, 0, '', x'', 7);");
  auto t = db.ExecuteQuery("SELECT * FROM V ORDER BY rowid");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Columns, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  ASSERT_EQ(t->Rows.size(), 2u);
  const DataRow& r = t->Rows[0];
  // A stored integer above 2147483647 keeps its low 32 bits.
  EXPECT_EQ(r.GetInt("a"), 1);
  EXPECT_EQ(t->Rows[1].GetInt("a"), INT32_MIN);
  EXPECT_EQ(r.GetDouble("b"), 2.5);
  EXPECT_EQ(r.GetString("c"), "héllo");
  EXPECT_EQ(r.GetBlob("d"), (std::vector<uint8_t>{0x00, 0xff, 0x10}));
  // NULL reads as absent, exactly like a name the row does not hold.
  EXPECT_FALSE(r.Has("e"));
  EXPECT_FALSE(r.Get("e").has_value());
  EXPECT_FALSE(r.Get("nope").has_value());
  EXPECT_EQ(t->Rows[1].GetInt("e"), 7);
}

TEST(SqliteDatabaseRows, EmptyTableGivesColumnsAndNoRowsAndUnknownParametersAreIgnored) {
  TestFolder dir;
  SqliteDatabase db("ldata", dir.str(), ShippedTemplates());
  auto t = db.ExecuteQuery(sql::kSelectLatestShots, {{":p_gcnt", int32_t(1)}, {":p_unused", "x"}});
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->Rows.empty());
  EXPECT_EQ(t->Columns.size(), 11u);  // T1.* then T2's three columns
  EXPECT_EQ(t->Columns.front(), "gcnt");
}

TEST(SqliteDatabaseRows, AddRowNeedsOneValuePerColumn) {
  DataTable t;
  t.Columns = {"a", "b"};
  t.AddRow({DbValue(int32_t(1)), std::nullopt});
  EXPECT_EQ(t.Rows.at(0).GetInt("a"), 1);
  EXPECT_FALSE(t.Rows.at(0).Has("b"));
  EXPECT_THROW(t.AddRow({DbValue(int32_t(1))}), SqliteException);
}

// Every statement the game runs, on the shipped schema, with the effects they are used for.
TEST(SqliteDatabaseStatements, TicketLogStatements) {
  TestFolder dir;
  SqliteDatabase db("pdata", dir.str(), ShippedTemplates());
  db.ExecuteNonQuery(sql::kCreatePlayerTable);
  db.ExecuteNonQuery(sql::kCreateTicketLogTable);
  const DbParams use = {{":p_k", int32_t(0)}, {":p_ti1", int32_t(639000000)},
                        {":p_ti2", int32_t(123456789)}, {":p_ap", int32_t(1)}, {":p_af", int32_t(2)}};
  db.ExecuteNonQuery(sql::kInsertTicketLog, use);
  db.ExecuteNonQuery(sql::kInsertTicketLog, use);  // same use twice: logged once
  DbParams other = use;
  other[":p_k"] = int32_t(1);
  db.ExecuteNonQuery(sql::kInsertTicketLog, other);
  auto unsent = db.ExecuteQuery(sql::kSelectUnsentTicketLogs);
  ASSERT_TRUE(unsent);
  EXPECT_EQ(unsent->Rows.size(), 2u);
  EXPECT_EQ(unsent->Columns, (std::vector<std::string>{"k", "ti1", "ti2", "ap", "af"}));
  db.ExecuteNonQuery(sql::kMarkTicketLogSent,
                     {{":p_k", int32_t(0)}, {":p_ti1", int32_t(639000000)}, {":p_ti2", int32_t(123456789)}});
  unsent = db.ExecuteQuery(sql::kSelectUnsentTicketLogs);
  ASSERT_EQ(unsent->Rows.size(), 1u);
  EXPECT_EQ(unsent->Rows[0].GetInt("k"), 1);
}

TEST(SqliteDatabaseStatements, GameAndShotLogStatements) {
  TestFolder dir;
  SqliteDatabase db("ldata", dir.str(), ShippedTemplates());
  db.ExecuteNonQuery(sql::kCreateGameLogTable);
  db.ExecuteNonQuery(sql::kCreateShotLogTable);
  db.ExecuteNonQuery(sql::kInsertGameLog, {{":p_gcnt", int32_t(3)}, {":p_lv", int32_t(12)},
                                          {":p_mid", int32_t(0)}, {":p_ball", int32_t(1)},
                                          {":p_ymd", int32_t(20261223)}, {":p_hms", int32_t(101500)}});
  db.ExecuteNonQuery(sql::kUpdateGameLogClear, {{":p_gcnt", int32_t(3)}, {":p_strks", int32_t(4)},
                                               {":p_stars", int32_t(2)}, {":p_nrdo", int32_t(1)}});
  auto game = db.ExecuteQuery("SELECT * FROM T_GmL");
  ASSERT_EQ(game->Rows.size(), 1u);
  EXPECT_EQ(game->Rows[0].GetInt("strks"), 4);
  EXPECT_EQ(game->Rows[0].GetInt("lv"), 12);

  // Strokes 1 and 2, stroke 2 shot three times (redos): rcnt counts the attempts.
  auto shot = [&](int gcnt, int rcnt, int strk) {
    db.ExecuteNonQuery(sql::kInsertShotLog,
                       {{":p_gcnt", int32_t(gcnt)}, {":p_rcnt", int32_t(rcnt)}, {":p_strk", int32_t(strk)},
                        {":p_posx", int32_t(1)}, {":p_posy", int32_t(2)}, {":p_posz", int32_t(3)},
                        {":p_pw", int32_t(50)}, {":p_dir", int32_t(90)}});
  };
  shot(3, 0, 1);
  shot(3, 1, 2);
  shot(3, 2, 2);
  shot(3, 3, 2);
  shot(4, 0, 1);  // another game is untouched
  auto latest = db.ExecuteQuery(sql::kSelectLatestShots, {{":p_gcnt", int32_t(3)}});
  ASSERT_EQ(latest->Rows.size(), 2u);
  db.ExecuteNonQuery(sql::kDeleteSupersededShots, {{":p_gcnt", int32_t(3)}});
  db.ExecuteNonQuery(sql::kVacuum);
  auto left = db.ExecuteQuery("SELECT gcnt, rcnt, strk FROM T_StL ORDER BY gcnt, strk");
  ASSERT_EQ(left->Rows.size(), 3u);
  EXPECT_EQ(left->Rows[1].GetInt("rcnt"), 3);
  EXPECT_EQ(left->Rows[2].GetInt("gcnt"), 4);

  db.ExecuteNonQuery(sql::kDeleteAllGameLogs);
  db.ExecuteNonQuery(sql::kDeleteAllShotLogs);
  EXPECT_TRUE(db.ExecuteQuery("SELECT * FROM T_StL")->Rows.empty());
  EXPECT_TRUE(db.ExecuteQuery("SELECT * FROM T_GmL")->Rows.empty());
}

}  // namespace
}  // namespace kelvo
