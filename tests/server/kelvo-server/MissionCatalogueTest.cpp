// The mission catalogue: the one a new server starts with names only proven levels with
// reachable targets; an edited catalogue survives the upgrade; the operator's add, list and
// remove.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "server/kelvo-server/Admin.h"
#include "server/kelvo-server/Missions.h"
#include "server/kelvo-server/Storage.h"
#include "tests/server/kelvo-server/ServerFixture.h"

using namespace kelvo::server;

namespace {

// A missing or malformed file gives a discarded value instead of an exception, so callers can test
// for it with is_object().
nlohmann::json ReadJson(const std::filesystem::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in, nullptr, false);
}

TEST(MissionCatalogue, DefaultNamesProvenLevelsWithReachableTargets) {
  const std::filesystem::path proofs = std::filesystem::path(KELVO_SOURCE_DIR) / "content" / "proofs";
  std::map<int, nlohmann::json> plans;
  for (const auto& p : ReadJson(proofs / "levels.json")) plans[p["level"].get<int>()] = p;
  // Levels whose proofs hole out when the game itself plays them (make-missions.py --verify).
  std::set<int> inGame;
  std::ifstream replays(std::filesystem::path(KELVO_SOURCE_DIR) / "server" / "kelvo-server" / "proofs-in-game.txt");
  for (std::string line; std::getline(replays, line);) {
    int lv = 0;
    char result[8] = {};
    // Accepts lines such as "12 ok"; other results and lines of another form are passed over. %7s
    // leaves room for the closing null in the 8 characters of `result`.
    if (std::sscanf(line.c_str(), "%d %7s", &lv, result) == 2 && std::string(result) == "ok") inGame.insert(lv);
  }
  // Stops here if the list is missing or holds no "ok" line; otherwise every mission below would
  // be reported as unproven.
  ASSERT_FALSE(inGame.empty());
  std::set<int> mids;
  std::map<int, int> lowPerDay;  // missions the demo fixture (levels 1-60, balls up to 4) can take
  for (const DefaultMission& m : DefaultMissions()) {
    const MissionRow row{m.mid, m.week, m.lv, m.strks, m.ball, m.reward};
    EXPECT_EQ(MissionRowProblem(row), "") << DescribeMission(row);
    EXPECT_TRUE(mids.insert(m.mid).second) << "mission " << m.mid << " twice";
    char name[32];
    // The level is padded to four digits: 7 becomes level_0007.json.
    std::snprintf(name, sizeof name, "level_%04d.json", m.lv);
    const auto proof = ReadJson(proofs / name);
    ASSERT_TRUE(proof.is_object()) << "no proof ships for level " << m.lv;
    // The target may equal the proof's strokes but not go below them, so the shipped proof shows
    // that it can be reached.
    EXPECT_GE(m.strks, proof["strokes"].get<int>()) << DescribeMission(row) << ": below the proof";
    EXPECT_LE(proof["strokes"].get<int>(), proof["star3"].get<int>()) << m.lv;
    for (const auto& kind : plans[m.lv]["obstacles"]) EXPECT_NE(kind, "Chicken") << m.lv;
    EXPECT_FALSE(plans[m.lv].value("treasure", false)) << m.lv << ": its proof needs the unopened box";
    EXPECT_TRUE(inGame.contains(m.lv)) << "the proof of level " << m.lv << " does not hole out in the game";
    // Counted under the mission's own day, with -1 for any day. Ball 0, which stands for any ball,
    // is included.
    if (m.lv <= 60 && m.ball <= 4) ++lowPerDay[m.week];
  }
  // Indexing a day without such missions creates a 0, so an empty day fails the test instead of
  // being passed over.
  for (int day = 0; day < 7; ++day) EXPECT_GE(lowPerDay[day], 3) << "day " << day;
  EXPECT_EQ(lowPerDay[-1], 0);  // any-day missions sit higher, so two days offer different ones
}

class MissionServer : public ServerFixture {};

TEST_F(MissionServer, NewServerServesTheCatalogueAndTheOperatorEditsIt) {
  auto all = Call("getmissionlist_4_10.php", {{"week", "-1"}, {"opnum", "0"}, {"mver", "41100"}});
  ASSERT_EQ(all["resultcsv"].size(), DefaultMissions().size());
  // A row is sent as number, day, level, strokes, ball and reward, in the order of MissionRow's
  // fields.
  EXPECT_EQ(all["resultcsv"][0], "1,0,1,1,0,2");

  {
    // The lease holds the server's one SQLite connection: let it go before the next request.
    auto db = server_->db();
    std::string why;
    EXPECT_TRUE(AdminAddMission(*db, {500, 3, 12, 2, 0, 4}, &why)) << why;
    // The level differs but the number is taken, and the number alone decides.
    EXPECT_FALSE(AdminAddMission(*db, {500, 3, 13, 2, 0, 4}, &why));
    EXPECT_EQ(why, "mission 500 exists already");
    // Each row breaks one rule and keeps the others, so the message must name exactly that rule.
    // Many values sit right at a limit: days 7 and -2 around the range -1 to 6, levels 0 and 1001
    // around 1 to 1000.
    const std::vector<std::pair<MissionRow, std::string>> bad = {
        {{0, -1, 12, 2, 0, 1}, "the mission number must be 1 or more"},
        {{501, 7, 12, 2, 0, 1}, "the day must be -1 (any day) or 0 (Sunday) to 6 (Saturday)"},
        {{501, -2, 12, 2, 0, 1}, "the day must be -1 (any day) or 0 (Sunday) to 6 (Saturday)"},
        {{501, -1, 0, 2, 0, 1}, "the level must be 1 to 1000"},
        {{501, -1, 1001, 2, 0, 1}, "the level must be 1 to 1000"},
        {{501, -1, 12, 0, 0, 1}, "the strokes must be 1 to 99"},
        {{501, -1, 12, -3, 0, 1}, "the strokes must be 1 to 99"},
        {{501, -1, 12, 2, 41, 1}, "the ball must be 0 (any) or 1 to 40"},
        {{501, -1, 12, 2, 0, -1}, "the reward must be 0 to 1000 tickets"},
    };
    for (const auto& [row, want] : bad) {
      EXPECT_FALSE(AdminAddMission(*db, row, &why)) << DescribeMission(row);
      EXPECT_EQ(why, want) << DescribeMission(row);
  }
  const auto listed = AdminListMissions(*db);
  // One more than the default shows that none of the refused rows was stored.
  ASSERT_EQ(listed.size(), DefaultMissions().size() + 1);
  EXPECT_EQ(DescribeMission(listed.back()), "mid=500 week=3 level=12 strokes=2 ball=0 reward=4");
  EXPECT_TRUE(AdminRemoveMission(*db, 1));
  // Removing a mission that is no longer there reports false.
  EXPECT_FALSE(AdminRemoveMission(*db, 1));
  }

  // Wednesday's list has the new one and no longer the removed Sunday one.
  auto wed = Call("getmissionlist_4_10.php", {{"week", "3"}, {"opnum", "0"}, {"mver", "41100"}});
  std::set<std::string> lines(wed["resultcsv"].begin(), wed["resultcsv"].end());
  EXPECT_TRUE(lines.contains("500,3,12,2,0,4"));
  all = Call("getmissionlist_4_10.php", {{"week", "-1"}, {"opnum", "0"}, {"mver", "41100"}});
  // One mission added and one removed bring the count back to the default, so the count alone
  // proves nothing; the first row shows that mission 1 is gone.
  EXPECT_EQ(all["resultcsv"].size(), DefaultMissions().size());
  EXPECT_NE(all["resultcsv"][0], "1,0,1,1,0,2");
}

TEST(MissionCatalogueUpgrade, AnEditedCatalogueIsKept) {
  const auto dir = std::filesystem::temp_directory_path() / ("kelvo_missions_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Each round has its own database file. The first changes one value and must keep all its rows;
  // the second leaves the seed as it was and must get the new catalogue.
  for (bool edited : {true, false}) {
    const std::string file = (dir / (edited ? "edited.db" : "seeded.db")).string();
    {
      // A database from before the catalogue of proven levels: migrations 1-4 applied.
      auto storage = OpenStorage(file);
      auto db = storage->Acquire();
      // The four recorded versions make ApplyMigrations treat those steps as done, so the missions
      // table has to be created by hand.
      db->Exec("CREATE TABLE schema_migrations(version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at INTEGER "
               "NOT NULL); INSERT INTO schema_migrations VALUES(1,'a',0),(2,'b',0),(3,'c',0),(4,'d',0);"
               "CREATE TABLE missions(mid INTEGER PRIMARY KEY, week INTEGER NOT NULL, lv INTEGER NOT NULL, "
               "strks INTEGER NOT NULL, ball INTEGER NOT NULL, reward INTEGER NOT NULL);");
      // The second round depends on these exact values being recognised as an untouched seed, so
      // the formulas must not change. Mission 10, for example, gets day 10 % 8 - 1 = 1, level 370
      // + 1 = 371, 2 strokes, ball 2 + 1 = 3 and reward 2.
      for (std::int64_t mid = 1; mid <= 60; ++mid)
        db->Run("INSERT INTO missions VALUES(?,?,?,?,?,?)",
                {mid, mid % 8 - 1, (mid * 37) % 600 + 1, mid % 3 + 1, mid % 5 == 0 ? (mid / 5) % 40 + 1 : 0,
                 mid % 3 + 1});
      // Mission 7 was seeded with reward 7 % 3 + 1 = 2. This single changed value must be enough
      // to keep the whole catalogue.
      if (edited) db->Run("UPDATE missions SET reward = 9 WHERE mid = 7");
    }
    auto storage = OpenStorage(file);
    EXPECT_GE(ApplyMigrations(*storage), 5);
    auto db = storage->Acquire();
    const auto rows = AdminListMissions(*db);
    if (edited) {
      ASSERT_EQ(rows.size(), 60u);
      // Index 6 is mission 7, as the numbers start at 1 and have no gaps.
      EXPECT_EQ(rows[6].reward, 9);
    } else {
      EXPECT_EQ(rows.size(), DefaultMissions().size());
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
