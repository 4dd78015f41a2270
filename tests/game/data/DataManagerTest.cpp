/*
 * Runs the player's data layer against a temporary folder and checks what survives from one launch
 * to the next. Most tests start a manager, change the record or a setting, and then look at the
 * result twice: in the running manager and in the files, through a separately opened database or
 * preference store. The record is one enciphered row in pdata, and its password lives in the
 * preference store, so losing the one makes the other unreadable. The clock and the system
 * language are fixed for the fixture's tests, which is why dates can be compared exactly. The last
 * tests run the manager as a component inside an engine, where folders come from the global
 * DataFolders instead of Configure.
 */
#include "game/data/DataManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestFolder.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/crypto/PasswordCipher.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "engine/store/PreferenceStore.h"
#include "game/data/DatabaseStatements.h"
#include "game/data/PlayerDataSerializer.h"
#include "game/data/SqliteDatabase.h"
#include "game/net/WebRequestData.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using engine::Clock;
using engine::DateTime;
using test::TestFolder;

// The dates expected below are worked out from this moment, so changing it means recalculating
// them, the packed numbers such as 26122321 included.
const DateTime kNow = DateTime::FromParts(2026, 12, 23, 9, 30, 0);

// One data folder; each Start() is a launch of the game on it.
class DataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clock::SetTestNow(kNow);
    engine::SetTestSystemLanguageTag("en");
  }
  // The manager ends first, while the fixed clock and language still hold, because ending it
  // writes its store.
  void TearDown() override {
    dm_.reset();
    Clock::ClearTest();
    engine::SetTestSystemLanguageTag(std::nullopt);
  }

  DataFolders Folders() const { return {dir_.str(), std::string(KELVO_SOURCE_DIR) + "/content/db"}; }

  // The returned reference dies at the next Start() or Stop(). A test that compares two launches
  // has to copy what it needs from the first before it starts the second.
  DataManager& Start() {
    dm_.reset();  // the previous run ends first (its store is written)
    dm_ = std::make_unique<DataManager>();
    dm_->Configure({Folders(), nullptr, "http://127.0.0.1:1/kelvo/api/"});
    dm_->LoadData();
    return *dm_;
  }
  // Needed before a test replaces or removes files from outside, so that the ending manager does
  // not write its own state over the change.
  void Stop() { dm_.reset(); }

  // The settings file as the next launch sees it.
  std::unique_ptr<engine::PreferenceStore> OpenStore() {
    auto key = engine::PreferenceStore::LoadOrCreateKeyFile(DataManager::PreferenceKeyFilePath(dir_.str()));
    auto s = engine::PreferenceStore::Open(DataManager::PreferenceFilePath(dir_.str()), *key);
    return std::move(*s);
  }

  // Gives the row as stored, still enciphered; DecodePlayerData with the manager's password turns
  // it into a record. A failed query and an absent row both give nullopt, so tests that
  // dereference the result rely on a save having happened.
  std::optional<std::string> StoredRow() {
    SqliteDatabase db("pdata", dir_.str(), dir_.str());
    auto t = db.ExecuteQuery(sql::kSelectPlayer, {{":p_i", int32_t(0)}});
    if (!t || t->Rows.empty()) return std::nullopt;
    return t->Rows[0].GetString("ldata");
  }
  // Puts a row in place without going through the manager, which lets a test supply a record the
  // present code would not write itself. It uses id 0, the same one StoredRow() reads.
  void WriteRow(const std::string& text) {
    SqliteDatabase db("pdata", dir_.str(), Folders().shipped);
    db.ExecuteNonQuery(sql::kCreatePlayerTable);
    db.ExecuteNonQuery(sql::kReplacePlayer, {{":p_i", int32_t(0)}, {":p_ldata", text}});
  }

  TestFolder dir_;
  std::unique_ptr<DataManager> dm_;
};

TEST_F(DataManagerTest, FirstStartMakesANewPlayerAndWritesItAtOnce) {
  DataManager& dm = Start();
  const PlayerData& p = dm.playerData;
  EXPECT_EQ(p.ticketsfree, 5);
  EXPECT_EQ(p.listBalls, std::vector<bool>{true});
  EXPECT_EQ(dm.GetSelectedBallNumber(), 1);
  ASSERT_EQ(p.listOpenFlagAndStars.size(), 501u);
  EXPECT_EQ(p.listOpenFlagAndStars[0], -1);
  EXPECT_EQ(p.listOpenFlagAndStars[500], -1);
  // -1 marks an open level without stars and -2 a closed one. Indexes 0 and 500 are open, which
  // leaves 501 - 2 = 499 closed.
  EXPECT_EQ(std::count(p.listOpenFlagAndStars.begin(), p.listOpenFlagAndStars.end(), -2), 499);
  EXPECT_EQ(p.loginDays, 1);
  EXPECT_EQ(p.DtLastLoginDate, kNow.Date());
  EXPECT_EQ(p.DtRwdWaitShotSupportTime, kNow.AddMinutes(5));
  EXPECT_EQ(p.DtRwdWaitUnlimited1SRTime, kNow.AddMinutes(5));
  EXPECT_EQ(p.DtStBundleExpire, kNow.AddHours(72));
  EXPECT_EQ(p.DtStBundleNextDisplay, kNow.AddDays(30));
  // The password made at the first start is 32 lowercase hexadecimal digits.
  EXPECT_EQ(dm.PDataWP.size(), 32u);
  EXPECT_EQ(dm.PDataWP.find_first_not_of("0123456789abcdef"), std::string::npos);

  // The row is there before anything else saves, and it deciphers to the same record.
  auto row = StoredRow();
  ASSERT_TRUE(row);
  auto stored = DecodePlayerData(*row, dm.PDataWP);
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(*stored, p);

  // Settings of the first start.
  auto store = OpenStore();
  EXPECT_EQ(store->GetInt("KeyPlayCnt"), 1);
  // The day is stored as one number, year * 10000 + month * 100 + day.
  EXPECT_EQ(store->GetInt("KeyStoreReview"), 20261223);
  EXPECT_EQ(store->GetString("KeyPDataWP"), dm.PDataWP);
  EXPECT_FALSE(store->HasKey("KeyLanguage"));
  EXPECT_EQ(dm.AppSVURL, "http://127.0.0.1:1/kelvo/api/");
  EXPECT_FLOAT_EQ(dm.SEVolume, 0.7f);
  EXPECT_TRUE(dm.AdsRewardOn);
  EXPECT_TRUE(dm.flagBGLowQuality);
  EXPECT_FALSE(dm.NewMarkOfCourse);  // a new player sees no "new" mark
}

TEST_F(DataManagerTest, RestartKeepsEveryFieldAndCountsTheStart) {
  DataManager& first = Start();
  first.ClearLevel(0, 3, 2);
  first.UnlockLevel(1);
  first.AddNewBall(12);
  first.SetBallNumber(12);
  first.playerData.dicAchievementFlags[1001] = 1;
  first.playerData.tournamentPlayerData.bestStrokes = 4;
  first.SetPlayerName("Ann");
  first.playerData.remainingSecGoldTicket = 99.5f;
  ASSERT_TRUE(first.SavePlayerData());
  first.SetAndSaveSEVolume(0.25f);
  first.SetAndSaveKeyLanguage(kLanguageGerman);
  // Copied by value, because starting the second manager destroys the first and the reference with
  // it.
  const PlayerData saved = first.playerData;
  const std::string password = first.PDataWP;

  DataManager& second = Start();
  EXPECT_EQ(second.playerData, saved);
  EXPECT_EQ(second.PDataWP, password);
  // Each load counts as one start, so the second launch reads 1 and makes it 2.
  EXPECT_EQ(second.PlayCnt, 2);
  EXPECT_FLOAT_EQ(second.SEVolume, 0.25f);
  EXPECT_EQ(second.FlagLanguage, kLanguageGerman);
  EXPECT_EQ(second.GetSelectedBallNumber(), 12);
}

TEST_F(DataManagerTest, OldRecordLoadsWithEmptyContainersAndIsNotSavedUntilAChange) {
  Start();
  // The hand-made row must be enciphered with the password already in the preference store, or the
  // next start would treat it as unreadable instead of old.
  const std::string password = dm_->PDataWP;
  Stop();
  // A record of an earlier version: no course maps, no achievement flags, no reward waits.
  nlohmann::json old = {{"ticketsfree", 2},
                        {"listOpenFlagAndStars", {3, -1}},
                        {"listStrokes", {2}},
                        {"listBalls", {true}},
                        {"selectedBallNumber", 1},
                        {"loginDays", 4},
                        {"DtLastLoginDate", kNow.Date().ticks}};
  // Same layers as a real row: JSON packed as CBOR, enciphered with the password, then written as
  // Base64 text.
  const std::string row = engine::PasswordEncryptToBase64(
      password, std::span<const uint8_t>(nlohmann::json::to_cbor(old)));
  WriteRow(row);

  DataManager& dm = Start();
  EXPECT_EQ(dm.playerData.ticketsfree, 2);
  EXPECT_TRUE(dm.playerData.dicCourseOpenFlagStars.empty());
  EXPECT_TRUE(dm.playerData.dicAchievementFlags.empty());
  // Level 501 opens on every start; stored reward waits that are unset get now + 10 minutes.
  EXPECT_EQ(dm.GetOpenFlagAndStars(500), -1);
  EXPECT_EQ(dm.playerData.DtRwdWaitShotSupportTime, kNow.AddMinutes(10));
  EXPECT_EQ(dm.playerData.DtRwdWaitUnlimited1SRTime, kNow.AddMinutes(10));
  EXPECT_TRUE(dm.NewMarkOfCourse);  // a player from an earlier version sees the mark
  EXPECT_EQ(StoredRow(), row);      // loading wrote nothing
  dm.ClearLevel(1, 1, 5);
  dm.SavePlayerData();
  EXPECT_NE(StoredRow(), row);
}

TEST_F(DataManagerTest, UnreadableRowGivesANewPlayerAndIsKeptAside) {
  Start();
  dm_->playerData.ticketsfree = 42;
  dm_->SavePlayerData();
  // Kept so that the exact text can be looked for in the backup file later; by then the new
  // player's row has taken its place in the database.
  const std::string oldRow = *StoredRow();
  Stop();
  // The preference store and its second copy are lost: a new password is made and the row
  // (and its second copy) no longer decipher.
  fs::remove(DataManager::PreferenceFilePath(dir_.str()));
  fs::remove(dir_ / "keep/prefs.dat");
  const std::string logFile = dir_ / "log.txt";
  engine::log::SetLogFile(logFile);

  DataManager& dm = Start();
  engine::log::SetLogFile("");
  EXPECT_EQ(dm.playerData.ticketsfree, 5);
  // Stops the test here when no backup was made, since the lines after it open that path.
  ASSERT_FALSE(dm.lastRecordBackupPath().empty());
  EXPECT_EQ(fs::path(dm.lastRecordBackupPath()).parent_path(), fs::path(DataManager::RecordBackupFolder(dir_.str())));
  // The name is made of the table and the moment of the backup down to milliseconds, here
  // 09:30:00.000 of the fixed day.
  EXPECT_NE(dm.lastRecordBackupPath().find("T_PY-20261223-093000-000"), std::string::npos);
  std::ifstream in(dm.lastRecordBackupPath());
  std::stringstream backup;
  backup << in.rdbuf();
  EXPECT_NE(backup.str().find(oldRow + "\n"), std::string::npos);
  // The error log says where the old row went.
  std::ifstream log(logFile);
  std::stringstream logText;
  logText << log.rdbuf();
  EXPECT_NE(logText.str().find("kept at " + dm.lastRecordBackupPath()), std::string::npos) << logText.str();
  EXPECT_NE(StoredRow(), oldRow);  // the new player replaced the row
  EXPECT_TRUE(dm.recoveryReport.recordLost);
}

TEST_F(DataManagerTest, DeletedDatabaseFileAndItsSecondCopyGiveANewPlayerAtTheNextStart) {
  Start();
  dm_->playerData.ticketsfree = 42;
  dm_->SavePlayerData();
  Stop();
  fs::remove(dir_ / "pdata");
  fs::remove(dir_ / "keep/record");
  DataManager& dm = Start();
  EXPECT_EQ(dm.playerData.ticketsfree, 5);
  // Unlike with an unreadable row, there is nothing to set aside: the row vanished with its file,
  // so no backup path is reported.
  EXPECT_TRUE(dm.lastRecordBackupPath().empty());
  EXPECT_TRUE(StoredRow());
}

TEST_F(DataManagerTest, FailedSaveKeepsTheRecordInMemoryAndTheStoredRow) {
  DataManager& dm = Start();
  const std::string row = *StoredRow();
  // The trigger makes SQLite abort inserts into T_PY, so the save fails inside the database while
  // the manager itself runs as usual. The aborted statement leaves the old row in place. Once the
  // trigger is dropped, the same call succeeds with the value still held in memory.
  SqliteDatabase db("pdata", dir_.str(), dir_.str());
  db.ExecuteNonQuery(
      "CREATE TRIGGER refuse BEFORE INSERT ON T_PY BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  dm.playerData.ticketsfree = 9;
  EXPECT_FALSE(dm.SavePlayerData());
  EXPECT_EQ(dm.playerData.ticketsfree, 9);
  EXPECT_EQ(StoredRow(), row);
  db.ExecuteNonQuery("DROP TRIGGER refuse;");
  EXPECT_TRUE(dm.SavePlayerData());  // the next save tries again
  EXPECT_EQ(DecodePlayerData(*StoredRow(), dm.PDataWP)->ticketsfree, 9);
}

TEST_F(DataManagerTest, InitializeDataResetsProgressAndKeepsTicketsBoostsAndAchievements) {
  DataManager& dm = Start();
  dm.ClearLevel(0, 3, 2);
  // Index 700 lies beyond the 501 levels of a new player, so the size check after the reset shows
  // that the list was made anew and not just overwritten.
  dm.UnlockLevel(700);
  dm.AddNewBall(5);
  dm.SetBallNumber(5);
  dm.ClearCourseHole(1, 1, 2, 3);
  dm.SetPTMStrokes(1100000, 4);
  dm.playerData.gameCnt = 9;
  dm.playerData.sentScore = dm.playerData.sentScore4 = dm.playerData.sentScoreCS = 77;
  dm.SetPlayerName("Ann");
  dm.playerData.ticketsfree = 12;
  dm.playerData.ticketsbuy = 4;
  dm.playerData.AddDaysShotSupport(3);
  dm.playerData.flagGoldTicket = 1;
  dm.playerData.dicAchievementFlags[2001] = 1;
  dm.playerData.minRank = 3;
  dm.playerData.bonusGaugeValue = 40;
  dm.playerData.loginDays = 6;
  // A copy taken before the reset. The fields that must survive it are compared with this copy
  // where their value was computed and not set by hand.
  const PlayerData before = dm.playerData;
  {
    SqliteDatabase db("ldata", dir_.str(), dir_.str());
    // One row in each log table, so that finding them empty later proves a deletion. The block
    // closes this connection before the reset works on the same file.
    db.ExecuteNonQuery("INSERT INTO T_GmL (gcnt) VALUES (1);");
    db.ExecuteNonQuery("INSERT INTO T_StL (gcnt) VALUES (1);");
  }

  dm.InitializeData();
  const PlayerData& p = dm.playerData;
  EXPECT_TRUE(dm.GetNowEndInitializeData());
  EXPECT_EQ(p.listOpenFlagAndStars.size(), 501u);
  EXPECT_EQ(dm.GetOpenFlagAndStars(0), -1);
  EXPECT_TRUE(p.listStrokes.empty());
  EXPECT_EQ(p.listBalls, std::vector<bool>{true});
  EXPECT_EQ(dm.GetSelectedBallNumber(), 1);
  EXPECT_TRUE(p.dicCourseOpenFlagStars.empty());
  EXPECT_TRUE(p.dicPTMStrokes.empty());
  EXPECT_EQ(p.gameCnt, 0);
  EXPECT_EQ(p.sentScore + p.sentScore4 + p.sentScoreCS, 0);
  EXPECT_EQ(p.playerName, "");
  EXPECT_EQ(p.ticketsfree, 12);
  EXPECT_EQ(p.ticketsbuy, 4);
  EXPECT_EQ(p.DtShotSupportTime, before.DtShotSupportTime);
  EXPECT_EQ(p.flagGoldTicket, 1);
  EXPECT_EQ(p.dicAchievementFlags, before.dicAchievementFlags);
  EXPECT_EQ(p.minRank, 3);
  EXPECT_EQ(p.bonusGaugeValue, 40);
  EXPECT_EQ(p.loginDays, 6);
  // Saved, and the logs are gone.
  EXPECT_EQ(*DecodePlayerData(*StoredRow(), dm.PDataWP), p);
  SqliteDatabase db("ldata", dir_.str(), dir_.str());
  EXPECT_TRUE(db.ExecuteQuery("SELECT * FROM T_GmL")->Rows.empty());
  EXPECT_TRUE(db.ExecuteQuery("SELECT * FROM T_StL")->Rows.empty());
}

TEST_F(DataManagerTest, BestRankAndPastTournamentStrokesSequences) {
  DataManager& dm = Start();
  // The setter answers whether the rank improved. Lower is better, so 7 is taken as the first
  // rank, 9 and a repeated 7 are refused, and 2 replaces it. The CS rank is kept separately by the
  // same rule.
  EXPECT_TRUE(dm.SetMinRankSaveLocal(7));
  EXPECT_FALSE(dm.SetMinRankSaveLocal(9));
  EXPECT_FALSE(dm.SetMinRankSaveLocal(7));
  EXPECT_TRUE(dm.SetMinRankSaveLocal(2));
  EXPECT_EQ(dm.GetMinRank(), 2);
  EXPECT_TRUE(dm.SetMinRankCSSaveLocal(5));
  EXPECT_FALSE(dm.SetMinRankCSSaveLocal(6));
  EXPECT_EQ(dm.GetMinRankCS(), 5);

  const int32_t k = 1300000;
  // The setter returns the best from before the call, with 0 for none, and keeps the lower value.
  // After 4, a 6 returns 4 and changes nothing; a 3 also returns 4 but becomes the new best. A key
  // never set reads 0.
  EXPECT_EQ(dm.SetPTMStrokes(k, 4), 0);
  EXPECT_EQ(dm.GetPTMStrokes(k), 4);
  EXPECT_EQ(dm.SetPTMStrokes(k, 6), 4);
  EXPECT_EQ(dm.GetPTMStrokes(k), 4);
  EXPECT_EQ(dm.SetPTMStrokes(k, 3), 4);
  EXPECT_EQ(dm.GetPTMStrokes(k), 3);
  EXPECT_EQ(dm.GetPTMStrokes(k + 1), 0);
}

TEST_F(DataManagerTest, ScoreAndNameRepliesStoreOnlyOnSuccess) {
  DataManager& dm = Start();
  WebRequestData ok;
  ok.score = 30960;
  ok.score4 = 309960;
  ok.lbname = "Bo";
  WebRequestData refused = ok;
  // The refused reply carries the same good values as the other one, so only the error code can be
  // what keeps them from being stored.
  refused.errcd = 5;
  dm.CallbackSendScore(nullptr);
  dm.CallbackSendScore(&refused);
  dm.CallbackSendScore4(&refused);
  dm.CallbackUpdateLBName(&refused);
  dm.CallbackLoginDaysAndUsedTickets(&refused);
  EXPECT_EQ(dm.GetSentScore(), 0);
  EXPECT_EQ(dm.GetSentScore4(), 0);
  EXPECT_EQ(dm.GetPlayerName(), "");
  EXPECT_EQ(dm.GetLoginDays(), 1);
  dm.CallbackSendScore4(&ok);
  dm.CallbackSendScoreCS(&ok);
  dm.CallbackUpdateLBName(&ok);
  // This score arrived with the reply to CallbackSendScore4, which stores both score and score4;
  // CallbackSendScore was called with null and with the refusal only. The CS callback puts the
  // same score field into its own place.
  EXPECT_EQ(dm.GetSentScore(), 30960);
  EXPECT_EQ(dm.GetSentScore4(), 309960);
  EXPECT_EQ(dm.GetSentScoreCS(), 30960);
  EXPECT_EQ(dm.GetPlayerName(), "Bo");
  EXPECT_EQ(DecodePlayerData(*StoredRow(), dm.PDataWP)->playerName, "Bo");  // saved

  // A record that never counted login days takes the server's count.
  WebRequestData days;
  days.val = 4;
  days.num = 17;
  dm.CallbackLoginDaysAndUsedTickets(&days);
  EXPECT_EQ(dm.GetLoginDays(), 6);
  EXPECT_EQ(dm.playerData.usedTickets, 17);
  EXPECT_EQ(DecodePlayerData(*StoredRow(), dm.PDataWP)->loginDays, 6);
}

TEST_F(DataManagerTest, LoginDaysCountEachNewDayOnce) {
  DataManager& dm = Start();
  // The first start already counted this day, so a second call adds nothing and returns false.
  EXPECT_FALSE(dm.AddLoginDays());
  Stop();
  // The next calendar day is what counts, not 24 hours since the last login. The extra five hours
  // do not matter, because the stored login date carries no time of day.
  Clock::SetTestNow(kNow.AddDays(1).AddHours(5));
  DataManager& next = Start();
  // Loading alone does not count the day. In a running engine this happens shortly after the load;
  // without frames the test has to call it.
  next.CheckAndSetInitialAchivementData();
  EXPECT_EQ(next.GetLoginDays(), 2);
  EXPECT_FALSE(next.AddLoginDays());
  EXPECT_EQ(DecodePlayerData(*StoredRow(), next.PDataWP)->loginDays, 2);
  int32_t tickets, level, stars;
  next.ClearLevel(0, 3, 1);
  next.GetPlayerDataForLoginLog(tickets, level, stars);
  EXPECT_EQ(tickets, 5);
  EXPECT_EQ(level, 501);
  EXPECT_EQ(stars, 3);
}

// ---- settings ----------------------------------------------------------------------------------

TEST_F(DataManagerTest, RecordingStartsOffWhateverIsStored) {
  Start().SetAndSaveKeyRec(true);
  dm_->SetAndSaveKeyRecDisp(true);
  EXPECT_TRUE(dm_->flagRec);
  DataManager& dm = Start();
  // The stored 1 is still there after the restart, which shows that the load ignores it and does
  // not erase it.
  EXPECT_EQ(OpenStore()->GetInt("KeyRec"), 1);
  EXPECT_FALSE(dm.flagRec);
  EXPECT_FALSE(dm.flagRecDisp);
}

TEST_F(DataManagerTest, MissingOrWronglyTypedKeysReadAsTheirDefaults) {
  {
    // No launch has happened yet, so this call also creates the key file, and the start below
    // opens the store with that same key. The block ends first so that the values are written
    // before the manager reads them.
    auto store = OpenStore();
    store->SetString("KeySEVolume", "loud");
    // A float under a whole-number key is not rounded to 3 or 4. It reads as absent, so the count
    // begins at 0 and this start makes it 1.
    store->SetFloat("KeyPlayCnt", 3.5f);
    store->SetInt("KeyBGLowQuality", 2);  // only 1 reads true
    // The text does not count as the number 1. The result is true because that is the default,
    // unlike the 2 above, which has the right type and reads false.
    store->SetString("KeyAdsRewardOn", "1");
  }
  DataManager& dm = Start();
  EXPECT_FLOAT_EQ(dm.SEVolume, 0.7f);
  EXPECT_EQ(dm.PlayCnt, 1);
  EXPECT_FALSE(dm.flagBGLowQuality);
  EXPECT_TRUE(dm.AdsRewardOn);
}

TEST_F(DataManagerTest, LanguageFollowsTheDesktopWithoutBeingStored) {
  struct Case {
    const char* tag;
    int32_t language;
  };
  // Italian has no translation of its own and falls back to English. Chinese needs the region as
  // well: CN selects the simplified script and TW the traditional one.
  const Case cases[] = {{"it", kLanguageEnglish}, {"ja", kLanguageJapanese}, {"fr", kLanguageFrench},
                        {"de", kLanguageGerman},  {"es", kLanguageSpanish},  {"pt", kLanguagePortuguese},
                        {"zh-CN", kLanguageChineseSimplified}, {"zh-TW", kLanguageChineseTraditional},
                        {"ko", kLanguageKorean},  {"en", kLanguageEnglish}};
  for (const Case& c : cases) {
    engine::SetTestSystemLanguageTag(c.tag);
    EXPECT_EQ(Start().FlagLanguage, c.language) << c.tag;
  }
  // Checked after ten starts: had one of them stored its language, the following ones would have
  // kept it and ignored the new tag.
  EXPECT_FALSE(OpenStore()->HasKey("KeyLanguage"));
  // An explicit choice is stored and wins over the device.
  engine::SetTestSystemLanguageTag("it");
  Start().SetAndSaveKeyLanguage(kLanguageKorean);
  EXPECT_EQ(Start().FlagLanguage, kLanguageKorean);
}

TEST_F(DataManagerTest, SettersWriteTheirKeyAtOnce) {
  DataManager& dm = Start();
  dm.SetAppSVURL("http://example.test/kelvo/api/");
  dm.SetUserID("u-1");
  dm.CountUpBannerCount();
  dm.CountUpBannerCount();
  dm.SaveHasVideoRewardFlag();
  dm.SetAndSaveKeyNoConfirmRedo(true);
  dm.SetAndSaveKeyFlagPowerRange(2);
  dm.PlusAndSaveKeyNumRewardedAdsUsed();
  auto store = OpenStore();  // read while the game still runs
  EXPECT_EQ(store->GetString("KeyAppSVURL"), "http://example.test/kelvo/api/");
  EXPECT_EQ(store->GetString("KeyUserID"), "u-1");
  EXPECT_EQ(store->GetInt("KeyBannerCount"), 2);
  EXPECT_EQ(store->GetInt("KeyHasVideoReward"), 1);
  EXPECT_EQ(store->GetInt("KeyNoConfirmRedo"), 1);
  EXPECT_EQ(store->GetInt("KeyFlagPowerRange"), 2);
  EXPECT_EQ(store->GetInt("KeyNumRewardedAdsUsed"), 1);
}

TEST_F(DataManagerTest, RewardPanelsAndFreeTicketVideos) {
  DataManager& dm = Start();
  // True starts the series over with a wait of 12 hours: 09:30 on the 23rd becomes 21:30, packed
  // without minutes as 26 12 23 21.
  dm.SetAndSaveRwdPanelShotSupportYMDandStep(true);
  EXPECT_EQ(dm.RwdPanelShotSupportYMD, 26122321);  // now + 12 hours as YYMMDDHH
  EXPECT_EQ(dm.RwdPanelSSNoThanksStep, 0);
  // Each refusal lengthens the wait: 3, 7, 14, 31, 90 and then 365 days, counted from now and not
  // from the previous date. The seventh call repeats the 365 days, although the step still goes up
  // to 7.
  const int32_t expected[] = {26122609, 26123009, 27010609, 27012309, 27032309, 27122309, 27122309};
  for (int32_t e : expected) {
    dm.SetAndSaveRwdPanelShotSupportYMDandStep(false);
    EXPECT_EQ(dm.RwdPanelShotSupportYMD, e);
  }
  EXPECT_EQ(OpenStore()->GetInt("RwdPanelSSNoThanksStep"), 7);

  Clock::SetTestNow(DateTime::FromParts(2026, 12, 20, 8, 0, 0));
  EXPECT_EQ(dm.GetFreeTicketsTimesLeft(), 3);
  for (int i = 0; i < 3; ++i) dm.UsedRwdFreeTickets();
  EXPECT_EQ(dm.GetFreeTicketsTimesLeft(), 0);
  // One minute into the next day the three videos are back, although only about 16 hours have
  // passed: the limit belongs to the calendar day.
  Clock::SetTestNow(DateTime::FromParts(2026, 12, 21, 0, 1, 0));
  EXPECT_EQ(dm.GetFreeTicketsTimesLeft(), 3);
  EXPECT_EQ(OpenStore()->GetInt("RwdFreeTicketResetYMD"), 20261221);
}

TEST(DataManagerNames, DummyUserName) {
  struct Case {
    int64_t id;
    const char* name;
  };
  const Case cases[] = {{0, "User-000000"}, {1, "User-000001"}, {12345, "User-0009IX"},
                        {46656, "User-001000"}, {2821109907455, "User-ZZZZZZ"}};
  for (const Case& c : cases) EXPECT_EQ(DataManager::DummyUserName(c.id), c.name) << c.id;
}

TEST(DataManagerCounters, RetryCountStartsAtOneAndCountsPreparations) {
  DataManager dm;
  // A hole that was never prepared and one prepared once both read 1, so the number can be shown
  // as the current try. The second preparation makes it 2.
  EXPECT_EQ(dm.GetRetryCount(7), 1);
  dm.CountUpRetry(7);
  EXPECT_EQ(dm.GetRetryCount(7), 1);
  dm.CountUpRetry(7);
  EXPECT_EQ(dm.GetRetryCount(7), 2);
  dm.currentHoleNumber = 7;
  // Hole 0 stands for the current hole, so this is the third preparation of hole 7. Hole 8 keeps
  // its own count.
  dm.CountUpRetry(0);
  EXPECT_EQ(dm.GetRetryCount(0), 3);
  EXPECT_EQ(dm.GetRetryCount(8), 1);
}

TEST(DataManagerSingleton, SecondInstanceDestroysItselfAndTheFirstSurvivesSceneChanges) {
  // Declared before the engine, so it is destroyed after it and the folder still exists while the
  // engine takes its objects down.
  TestFolder dir;
  // A manager added as a component loads on its own, with no chance to call Configure first, so
  // the folders must be set before the scene is loaded.
  DataFolders::Set({dir.str(), std::string(KELVO_SOURCE_DIR) + "/content/db"});
  engine::Engine e;
  engine::SceneManager::Register("DataTestScene", [](engine::Scene&) {
    engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
  });
  engine::SceneManager::Register("DataTestOther", [](engine::Scene&) {});
  engine::SceneManager::LoadSceneNow("DataTestScene", engine::LoadSceneMode::Single);
  DataManager* first = DataManager::Instance;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->hasPlayerData);
  EXPECT_TRUE(fs::exists(dir / "pdata"));
  EXPECT_TRUE(fs::exists(dir / "ldata"));
  // Loading additively keeps the first manager's scene and runs the scene function again, which
  // creates a second manager. The frame after it lets the removal of the duplicate finish before
  // the managers are counted.
  engine::SceneManager::LoadSceneNow("DataTestScene", engine::LoadSceneMode::Additive);
  e.Step(1 / 60.f);
  EXPECT_EQ(DataManager::Instance, first);
  EXPECT_EQ(engine::GameObject::FindObjectsOfType<DataManager>().size(), 1u);
  // A single load replaces the scene the manager was created in, which would normally take its
  // objects along.
  engine::SceneManager::LoadSceneNow("DataTestOther", engine::LoadSceneMode::Single);
  e.Step(1 / 60.f);
  EXPECT_EQ(DataManager::Instance, first);
  EXPECT_FALSE(first->IsDestroyed());
  // The folders are global to the process; left as they are, a later test would use a temporary
  // folder that is gone.
  DataFolders::Set(DataFolders::Defaults());
}

}  // namespace
}  // namespace kelvo

#include "engine/core/ComponentRegistry.h"
#include "game/core/StartupInitializer.h"
#include "game/data/DataComponents.h"

namespace kelvo {
namespace {

TEST(DataComponents, TypesAreCreatedByName) {
  // The registry finds types by name only after these calls, and StartupInitializer comes from a
  // different registration function than the data types.
  RegisterDataComponents();
  RegisterStartupComponents();
  engine::Engine e;
  for (const char* name : {"DataManager", "StartupInitializer", "InitSceneController"})
    EXPECT_TRUE(engine::ComponentRegistry::Has(name)) << name;
  TestFolder dir;
  DataFolders::Set({dir.str(), std::string(KELVO_SOURCE_DIR) + "/content/db"});
  engine::GameObject* go = engine::GameObject::Create("Data");
  engine::Component* c = engine::ComponentRegistry::Create("DataManager", *go, nlohmann::json::object());
  // The registry hands back the base type, so the cast is what shows that the name led to the
  // right class.
  EXPECT_NE(dynamic_cast<DataManager*>(c), nullptr);
  DataFolders::Set(DataFolders::Defaults());
}

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

TEST(DataManagerSingleton, LoginDayIsCountedATenthOfASecondAfterTheRecordLoads) {
  TestFolder dir;
  const DataFolders folders{dir.str(), std::string(KELVO_SOURCE_DIR) + "/content/db"};
  Clock::SetTestNow(kNow);
  {
    // This first launch runs without an engine and writes a record with one login day. The block
    // ends it before the clock moves on, so the second manager finds a finished record of the day
    // before.
    DataManager first;  // yesterday's start
    first.Configure({folders, nullptr, "http://127.0.0.1:1/kelvo/api/"});
    first.LoadData();
  }
  Clock::SetTestNow(kNow.AddDays(1));
  DataFolders::Set(folders);
  engine::Engine e;
  engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
  DataManager* dm = DataManager::Instance;
  ASSERT_NE(dm, nullptr);
  EXPECT_EQ(dm->GetLoginDays(), 1);
  // Three frames are 0.05 s, short of the tenth of a second. Six more make 0.15 s, which is past
  // it. The delay follows the frame time, since the test clock stands still.
  e.RunFrames(3, 1 / 60.f);
  EXPECT_EQ(dm->GetLoginDays(), 1);  // not yet
  e.RunFrames(6, 1 / 60.f);
  EXPECT_EQ(dm->GetLoginDays(), 2);
  EXPECT_EQ(dm->playerData.DtLastLoginDate, kNow.AddDays(1).Date());
  DataFolders::Set(DataFolders::Defaults());
  Clock::ClearTest();
}

}  // namespace
}  // namespace kelvo
