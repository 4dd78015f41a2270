// Game and shot logs (pruning of redone shots, stored precision, report conditions) and the
// tournament log with its JSON form.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <tuple>
#include <vector>

#include "../TestFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Clock.h"
#include "game/data/DataManager.h"
#include "game/data/SqliteDatabase.h"
#include "game/data/TournamentLog.h"

namespace kelvo {
namespace {

using engine::Clock;
using engine::DateTime;

// Runs a real DataManager against database files in a private folder with the clock frozen at
// 08:05:09, so stored dates and times can be compared exactly. The checks read the files back
// through their own connections.
class Logs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock and the folders come before the component, so that what it reads on starting
    // already comes from them.
    Clock::SetTestNow(DateTime::FromParts(2026, 12, 20, 8, 5, 9));
    DataFolders::Set({dir_.str(), std::string(KELVO_SOURCE_DIR) + "/content/db"});
    engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
    dm_ = DataManager::Instance;
    ASSERT_NE(dm_, nullptr);
  }
  void TearDown() override {
    // Folders and clock are global and outlive the fixture; left alone, the next test would point
    // at a deleted folder.
    DataFolders::Set(DataFolders::Defaults());
    Clock::ClearTest();
  }
  std::vector<std::tuple<int, int, int>> Shots() {  // (gcnt, rcnt, strk)
    SqliteDatabase db("ldata", dir_.str(), dir_.str());
    // Sorting by stroke before redo puts the versions of one stroke next to each other.
    auto t = db.ExecuteQuery("SELECT gcnt, rcnt, strk FROM T_StL ORDER BY gcnt, strk, rcnt");
    std::vector<std::tuple<int, int, int>> rows;
    for (const auto& r : t->Rows) rows.emplace_back(*r.GetInt("gcnt"), *r.GetInt("rcnt"), *r.GetInt("strk"));
    return rows;
  }

  // Declared before the engine, so it is destroyed after it and the folder outlives the objects
  // that use its files.
  test::TestFolder dir_{"logs"};
  engine::Engine engine_;
  DataManager* dm_ = nullptr;
};

TEST_F(Logs, GameRowAndPruningKeepTheLatestShotOfEachStroke) {
  dm_->currentHoleNumber = 7;
  dm_->playerData.selectedBallNumber = 3;
  // The new game number is checked relative to the old one, so the test does not depend on where
  // the counter starts.
  const int before = dm_->playerData.gameCnt;
  dm_->InsertGameLog();
  const int g = dm_->playerData.gameCnt;
  EXPECT_EQ(g, before + 1);
  dm_->InsertShotLog(0, 1, 1.234567f, 0, 0, 0.5f, 90.0f);
  dm_->InsertShotLog(0, 2, 0, 0, 0, 0.2f, 10.0f);
  dm_->InsertShotLog(1, 2, 0, 0, 0, 0.3f, 11.0f);  // redo of stroke 2
  dm_->InsertShotLog(1, 3, 0, 0, 0, 0.4f, 12.0f);
  dm_->UpdateGameLog(3, 2, 1);
  dm_->DeleteShotLog();  // the next hole's preparation
  // Stroke 2 was logged under redo 0 and redo 1, and the later version stays. Stroke 1 has no
  // later version, so its redo 0 row is kept.
  EXPECT_EQ(Shots(), (std::vector<std::tuple<int, int, int>>{{g, 0, 1}, {g, 1, 2}, {g, 1, 3}}));

  SqliteDatabase db("ldata", dir_.str(), dir_.str());
  auto game = db.ExecuteQuery("SELECT * FROM T_GmL");
  ASSERT_EQ(game->Rows.size(), 1u);
  const DataRow& r = game->Rows[0];
  EXPECT_EQ(r.GetInt("lv"), 7);
  EXPECT_EQ(r.GetInt("ball"), 3);
  // The log date has a two-digit year, unlike the eight-digit dates of the tournament log.
  EXPECT_EQ(r.GetInt("ymd"), 261220);
  EXPECT_EQ(r.GetInt("hms"), 80509);
  EXPECT_EQ(r.GetInt("strks"), 3);
  EXPECT_EQ(r.GetInt("stars"), 2);
  EXPECT_EQ(r.GetInt("nrdo"), 1);
  auto first = db.ExecuteQuery("SELECT posx, pw, dir FROM T_StL WHERE strk = 1");
  // Positions and directions are stored times 100000 and power times 10000: 1.234567 becomes
  // 123456.7 and rounds to 123457, and 0.5 becomes 5000.
  EXPECT_EQ(first->Rows[0].GetInt("posx"), 123457);
  EXPECT_EQ(first->Rows[0].GetInt("pw"), 5000);
  EXPECT_EQ(first->Rows[0].GetInt("dir"), 9000000);

  dm_->DeleteAllGameAndShotLog();
  EXPECT_TRUE(Shots().empty());
}

// Pruning gives the room of the redone shots back to the disk; a prune that finds nothing to
// delete leaves the file as it was.
TEST_F(Logs, PruningCompactsTheFileOnlyWhenItDeletedShots) {
  auto bytes = [&] {
    std::ifstream in(dir_ / "ldata", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto pages = [&](const char* pragma) {
    SqliteDatabase db("ldata", dir_.str(), dir_.str());
    return *db.ExecuteQuery(std::string("PRAGMA ") + pragma)->Rows.at(0).GetInt(pragma);
  };
  dm_->InsertGameLog();
  // This makes 40 * 9 = 360 rows, of which the 9 of the last redo survive.
  for (int redo = 0; redo < 40; ++redo)  // many pages of redone first strokes
    for (int stroke = 1; stroke <= 9; ++stroke) dm_->InsertShotLog(redo, stroke, 1, 2, 3, 0.5f, 10.0f);
  const int grown = pages("page_count");
  dm_->DeleteShotLog();
  EXPECT_EQ(Shots().size(), 9u);
  // Deleting rows in SQLite normally just moves emptied pages to the free list and keeps the file
  // size. An empty list and a smaller page count together show that the file was compacted.
  EXPECT_EQ(pages("freelist_count"), 0);
  EXPECT_LT(pages("page_count"), grown);

  const std::string before = bytes();
  dm_->DeleteShotLog();  // nothing superseded now
  // Comparing bytes and not page counts also catches a rewrite that frees nothing.
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(Shots().size(), 9u);
}

TEST_F(Logs, StoredValuesRoundHalfToEven) {
  EXPECT_EQ(DataManager::LogScaled(0.5f, 10000.0), 5000);
  EXPECT_EQ(DataManager::LogScaled(-1.234567f, 100000.0), -123457);
  // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where rounding half up would give
  // 3 and 4.
  EXPECT_EQ(DataManager::LogScaled(2.5f, 1.0), 2);
  EXPECT_EQ(DataManager::LogScaled(3.5f, 1.0), 4);
}

TEST_F(Logs, TournamentLogRecordsStrokesAndReplacesARedoneOne) {
  EXPECT_TRUE(dm_->SendTournamentLogData().empty());  // no log yet
  dm_->StartTmShotLogData(1, 0, 0);                   // ignored without a log
  EXPECT_FALSE(dm_->IsLogPosRecording);

  auto& tp = dm_->GetTournamentPlayerData();
  tp.keyTournamentNumber = 41;
  tp.tournamentNumber = 12;
  tp.bestStrokes = 5;
  tp.cntStartGame = 2;
  dm_->SetUserID("uid-7");
  dm_->sTournamentHoleData = "course line";
  dm_->worldIndexTournamentHole = 3;
  // The record, user id and hole data are filled in first because the new log takes its values
  // from them, as the key 41 below shows.
  dm_->ResetTournamentLogData();
  ASSERT_TRUE(dm_->TmLog);
  EXPECT_EQ(dm_->TmLog->sceneStartYmd, 20261220);
  EXPECT_EQ(dm_->TmLog->sceneStartHms, 80509);
  EXPECT_EQ(dm_->TmLog->keyTournamentNumber, 41);

  dm_->StartTmShotLogData(1, 45.5f, 0.7f);
  EXPECT_TRUE(dm_->IsLogPosRecording);
  dm_->AddBallPosLog(1, 2, 3);
  // Thirty frames of 1/60 second put half a second between shot and stop. The tolerance of 0.02
  // below is a little more than one frame.
  engine_.RunFrames(30, 1.0f / 60.0f);
  dm_->EndShotLogData();
  EXPECT_FALSE(dm_->IsLogPosRecording);
  dm_->StartTmShotLogData(2, 10, 0.2f);
  dm_->AddBallPosLog(4, 5, 6);
  dm_->EndShotLogData();
  dm_->StartTmShotLogData(2, 12, 0.25f);  // redo of stroke 2
  dm_->AddBallPosLog(7, 8, 9);
  dm_->EndShotLogData();

  const auto& list = dm_->TmLog->listShotLog;
  // Three shots were started but two are kept: the second try at stroke 2 replaced the first,
  // including its direction 10 and its ball position.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].listBallPos, (std::vector<std::array<float, 3>>{{1, 2, 3}}));
  EXPECT_NEAR(list[0].timeAtStop - list[0].timeAtShot, 0.5f, 0.02f);
  EXPECT_EQ(list[1].shotDirection, 12.0f);
  EXPECT_EQ(list[1].listBallPos, (std::vector<std::array<float, 3>>{{7, 8, 9}}));

  // Changed after the log was created, to show that sending refreshes the best strokes instead of
  // using the earlier 5.
  tp.bestStrokes = 4;
  Clock::AdvanceTest(engine::TimeSpan::FromMinutes(2));
  const std::string json = dm_->SendTournamentLogData();
  EXPECT_EQ(dm_->TmLog->bestStrokes, 4);
  // 08:05:09 plus two minutes is 08:07:09.
  EXPECT_EQ(dm_->TmLog->cupinHms, 80709);
  EXPECT_FALSE(json.empty());
}

TEST(TournamentLogJson, RoundTripKeepsEveryFloatAndTheKeyOrder) {
  TournamentLogData d;
  // The quotes inside the id make the writer escape them and the reader undo it.
  d.userID = "uid \"q\"";
  d.keyTournamentNumber = 41;
  d.tournamentNumber = 12;
  d.bestStrokes = 3;
  d.bestTotaltrokes = 17;
  d.cntReset = 1;
  d.cntStartGame = 4;
  d.cntRedo = 2;
  d.ballID = 9;
  d.sceneStartYmd = 20261220;
  d.sceneStartHms = 80509;
  d.cupinYmd = 20261220;
  d.cupinHms = 81011;
  d.ecoMode = 1;
  d.worldIndex = 3;
  d.courseData = "a,b;c";
  // Values such as 1/3 and 3e-7 have no short exact decimal form. The comparison below has no
  // tolerance, so a writer with too few digits would fail.
  d.listShotLog.push_back({1, 0.1f, 1.0f / 3.0f, 12.345678f, 0.0f, {{1.234567f, -0.0001f, 3e-7f}}});
  d.listShotLog.push_back({2, 359.99997f, 0.7f, 20.5f, 23.25f, {{0, 0, 0}, {1e6f, 123.456f, -98.7654f}}});
  const std::string json = d.ToJson();
  auto back = TournamentLogData::FromJson(json);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, d);

  // The ordered type keeps the keys as they stand in the text; the default nlohmann::json sorts
  // them and would hide a wrong order.
  const auto j = nlohmann::ordered_json::parse(json);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"userID", "keyTournamentNumber", "tournamentNumber", "bestStrokes",
                                            "bestTotaltrokes", "cntReset", "cntStartGame", "cntRedo", "ballID",
                                            "sceneStartYmd", "sceneStartHms", "cupinYmd", "cupinHms", "ecoMode",
                                            "worldIndex", "courseData", "listShotLog"}));
  EXPECT_TRUE(j["bestStrokes"].is_number_integer());
  EXPECT_TRUE(j["listShotLog"][0]["shotPower"].is_number_float());
  EXPECT_EQ(j["listShotLog"][1]["listBallPos"][1].begin().key(), "x");

  // Valid JSON that is not an object and text that does not parse both give an empty result, not
  // an exception.
  EXPECT_FALSE(TournamentLogData::FromJson("[1,2]"));
  EXPECT_FALSE(TournamentLogData::FromJson("{broken"));
}

}  // namespace
}  // namespace kelvo
