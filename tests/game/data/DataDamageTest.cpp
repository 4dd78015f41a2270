// Every file of a player's data folder, damaged in each of the ways disks and people damage
// files: after each, the game starts, the progress from before is there (restored from the
// second copy when the damaged file held it), the player is told when something was put back
// or kept aside, and the next save works.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "TestFolder.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "game/data/DataManager.h"
#include "game/data/RecordRecovery.h"
#include "game/data/SqliteDatabase.h"
#include "engine/store/Sqlite.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

enum class Damage { TruncateHalf, TruncateFew, RandomBytes, FlipByte, Delete, ZeroLength, NoPermissions, OtherOwner };

const char* Name(Damage d) {
  switch (d) {
    case Damage::TruncateHalf: return "cut in half";
    case Damage::TruncateFew: return "cut to 7 bytes";
    case Damage::RandomBytes: return "random bytes";
    case Damage::FlipByte: return "a flipped byte";
    case Damage::Delete: return "deleted";
    case Damage::ZeroLength: return "zero length";
    case Damage::NoPermissions: return "mode 000";
    case Damage::OtherOwner: return "another owner";
  }
  return "?";
}

// Applies the damage; false when this process cannot apply it (another owner needs root).
bool Apply(Damage d, const std::string& path) {
  const auto size = fs::file_size(path);
  switch (d) {
    case Damage::TruncateHalf: fs::resize_file(path, size / 2); return true;
    case Damage::TruncateFew: fs::resize_file(path, std::min<uintmax_t>(7, size)); return true;
    case Damage::ZeroLength: fs::resize_file(path, 0); return true;
    case Damage::Delete: fs::remove(path); return true;
    case Damage::RandomBytes: {
      std::mt19937 rng(1234);
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      for (uintmax_t i = 0; i < size; ++i) out.put(static_cast<char>(rng() & 0xff));
      return true;
    }
    case Damage::FlipByte: {
      std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
      f.seekg(static_cast<std::streamoff>(size / 2));
      const int c = f.get();
      f.seekp(static_cast<std::streamoff>(size / 2));
      f.put(static_cast<char>(c ^ 0x10));
      return true;
    }
    case Damage::NoPermissions: fs::permissions(path, fs::perms::none); return true;
    case Damage::OtherOwner:
      if (::geteuid() != 0) return false;
      return ::chown(path.c_str(), 65534, 65534) == 0 && ::chmod(path.c_str(), 0600) == 0;
  }
  return false;
}

class DataDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Clock::SetTestNow(engine::DateTime::FromParts(2026, 12, 23, 9, 30, 0));
    engine::SetTestSystemLanguageTag("en");
  }
  void TearDown() override {
    dm_.reset();
    engine::Clock::ClearTest();
    engine::SetTestSystemLanguageTag(std::nullopt);
  }
  DataManager& Start(const test::TestFolder& dir) {
    dm_.reset();
    dm_ = std::make_unique<DataManager>();
    dm_->Configure({{dir.str(), std::string(KELVO_SOURCE_DIR) + "/content/db"}, nullptr, "http://127.0.0.1:1/kelvo/api/"});
    dm_->LoadData();
    return *dm_;
  }
  // A player with progress: two levels cleared, tickets, a setting, a game log.
  void Play(const test::TestFolder& dir) {
    DataManager& dm = Start(dir);
    dm.ClearLevel(0, 3, 2);
    dm.ClearLevel(1, 2, 4);
    dm.playerData.ticketsfree = 42;
    dm.playerData.gameCnt = 7;
    ASSERT_TRUE(dm.SavePlayerData());
    dm.SetAndSaveSEVolume(0.25f);
    dm.currentHoleNumber = 2;
    dm.InsertGameLog();
    dm_.reset();
  }
  std::unique_ptr<DataManager> dm_;
};

TEST_F(DataDamageTest, EveryFileTimesEveryDamageKeepsTheProgressAndTheNextSaveWorks) {
  const char* files[] = {"pdata", "ldata", "prefs.dat", "prefs.key", "keep/prefs.dat", "keep/prefs.key", "keep/record"};
  const Damage damages[] = {Damage::TruncateHalf, Damage::TruncateFew, Damage::RandomBytes, Damage::FlipByte,
                            Damage::Delete,       Damage::ZeroLength,  Damage::NoPermissions, Damage::OtherOwner};
  for (const char* file : files) {
    for (Damage damage : damages) {
      SCOPED_TRACE(std::string(file) + ", " + Name(damage));
      test::TestFolder dir("damage");
      Play(dir);
      ASSERT_TRUE(fs::exists(dir / file));
      const std::string before = ReadWholeFile(dir / file).value_or("");
      if (!Apply(damage, dir / file)) continue;

      DataManager& dm = Start(dir);
      EXPECT_EQ(dm.playerData.ticketsfree, 42);
      EXPECT_EQ(dm.playerData.gameCnt, 7);
      EXPECT_EQ(dm.GetOpenFlagAndStars(1), 2);
      EXPECT_FALSE(dm.recoveryReport.recordLost) << dm.recoveryReport.Summary();
      const std::string name = file;
      if (name == "prefs.dat" || name == "prefs.key") {
        EXPECT_FLOAT_EQ(dm.SEVolume, 0.25f);  // the settings came back with the password
        EXPECT_FALSE(dm.recoveryReport.settingsLost);
      }
      // A file that holds progress and lost its contents was put back, and the player is told.
      const bool contentsLost = damage != Damage::NoPermissions && damage != Damage::OtherOwner &&
                                ReadWholeFile(dir / file).value_or("") != before;
      if (contentsLost && (name == "pdata" || name == "prefs.dat" || name == "prefs.key")) {
        EXPECT_FALSE(dm.recoveryReport.restored.empty()) << dm.recoveryReport.Summary();
      }
      // Whatever was damaged was moved aside, never deleted.
      for (const std::string& kept : dm.recoveryReport.keptAside) EXPECT_TRUE(fs::exists(kept)) << kept;
      if (damage == Damage::NoPermissions || damage == Damage::OtherOwner) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / file).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0600, 0600u);  // readable and writable by its owner again
        EXPECT_EQ(st.st_uid, ::getuid());
      }

      // The next save works and the start after it has it, with no report left.
      dm.playerData.ticketsfree = 43;
      EXPECT_TRUE(dm.SavePlayerData());
      DataManager& again = Start(dir);
      EXPECT_EQ(again.playerData.ticketsfree, 43);
      EXPECT_EQ(again.playerData.gameCnt, 7);
      EXPECT_TRUE(again.recoveryReport.empty()) << again.recoveryReport.Summary();
      EXPECT_EQ(RecordRecovery(dir.str()).CheckAll().size(), 7u);
      for (const FileCheck& c : RecordRecovery(dir.str()).CheckAll())
        EXPECT_EQ(c.state, FileState::Ok) << c.name << ": " << c.detail;
    }
  }
}

// With the record and its second copy both gone bad nothing good is left: the damaged files
// are kept, a new player is started and saved (the next start loads it), and the player is told.
TEST_F(DataDamageTest, NoGoodCopyLeftStartsANewSavedPlayerAndKeepsTheDamagedFiles) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    bool settingsLost;
  };
  const Case cases[] = {
      {"record and its copy", {"pdata", "keep/record"}, false},
      {"preferences and their copy", {"prefs.dat", "keep/prefs.dat"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestFolder dir("damage");
    Play(dir);
    for (const auto& f : c.files) ASSERT_TRUE(Apply(Damage::RandomBytes, dir / f));

    DataManager& dm = Start(dir);
    EXPECT_EQ(dm.playerData.ticketsfree, 5);
    EXPECT_TRUE(dm.recoveryReport.recordLost);
    EXPECT_EQ(dm.recoveryReport.settingsLost, c.settingsLost);
    EXPECT_GE(dm.recoveryReport.keptAside.size(), c.files.size()) << dm.recoveryReport.Summary();
    for (const std::string& kept : dm.recoveryReport.keptAside) EXPECT_TRUE(fs::exists(kept)) << kept;
    dm.playerData.ticketsfree = 6;
    EXPECT_TRUE(dm.SavePlayerData());

    DataManager& again = Start(dir);
    EXPECT_EQ(again.playerData.ticketsfree, 6);
    EXPECT_TRUE(again.recoveryReport.empty()) << again.recoveryReport.Summary();
  }
}

// A damaged pdata whose record row is still whole gives the record back even when the second
// copy is lost as well.
TEST_F(DataDamageTest, RecordRowIsReadBackFromADamagedDatabase) {
  test::TestFolder dir("damage");
  Play(dir);
  int ticketLogPage = 0;
  {
    SqliteDatabase db("pdata", dir.str(), dir.str());
    auto t = db.ExecuteQuery("SELECT rootpage FROM sqlite_master WHERE name = 'T_TL';");
    ticketLogPage = t->Rows.at(0).GetInt("rootpage").value_or(0);
  }
  ASSERT_GT(ticketLogPage, 1);
  {
    // The ticket log's page header becomes garbage: quick_check fails, the record page is whole.
    std::fstream f(dir / "pdata", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp((ticketLogPage - 1) * 4096);
    f.write("\x77\x77\x77\x77\x77\x77\x77\x77", 8);
  }
  ASSERT_EQ(RecordRecovery::CheckDatabase("pdata", dir / "pdata").state, FileState::Damaged);
  fs::remove(dir / "keep/record");

  DataManager& dm = Start(dir);
  EXPECT_EQ(dm.playerData.ticketsfree, 42);
  EXPECT_FALSE(dm.recoveryReport.recordLost);
  EXPECT_EQ(dm.recoveryReport.restored, std::vector<std::string>{"pdata"});
  EXPECT_EQ(dm.recoveryReport.keptAside.size(), 1u);
  dm.playerData.ticketsfree = 43;
  EXPECT_TRUE(dm.SavePlayerData());
  EXPECT_EQ(Start(dir).playerData.ticketsfree, 43);
}

// A database another program holds (the support tool, a simulator run on the same folder) is
// not damaged: held past the wait it is left where it is, and held for a moment it is waited
// for and found whole. Either way the progress stays.
TEST_F(DataDamageTest, HeldDatabaseIsNeverMovedAside) {
  test::TestFolder dir("damage");
  Play(dir);
  {
    store::SqliteConnection holder(dir / "pdata");
    holder.Exec("BEGIN EXCLUSIVE");
    RecordRecovery recovery(dir.str());
    RecoveryReport report;
    EXPECT_EQ(recovery.PrepareDatabase("pdata", report), FileState::InUse);
    EXPECT_TRUE(report.keptAside.empty());
    EXPECT_TRUE(fs::exists(dir / "pdata"));
    holder.Exec("ROLLBACK");
  }
  {
    store::SqliteConnection holder(dir / "pdata");
    holder.Exec("BEGIN EXCLUSIVE");
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      holder.Exec("ROLLBACK");
    });
    const FileCheck c = RecordRecovery::CheckDatabase("pdata", dir / "pdata");
    release.join();
    EXPECT_EQ(c.state, FileState::Ok) << c.detail;
  }
  DataManager& dm = Start(dir);
  EXPECT_EQ(dm.playerData.ticketsfree, 42);
  EXPECT_TRUE(dm.recoveryReport.empty()) << dm.recoveryReport.Summary();
}

}  // namespace
}  // namespace kelvo
