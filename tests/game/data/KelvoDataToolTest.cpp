// kelvo-data, run as the program support staff use.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "TestFolder.h"
#include "engine/platform/Clock.h"
#include "game/ads/ConsentForm.h"
#include "game/ads/ConsentStore.h"
#include "game/data/DataManager.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The tests play short game sessions in a temporary folder, then run the built command-line tool
// on that folder as a child process and judge its exit status and the JSON it prints. StartGame
// writes the files, RunTool starts the tool and captures its output, and Dump parses one reading
// of the folder. Because the tool sees only what is on disk, a session has to save its changes
// before the tool is run.
struct ToolRun {
  int status = -1;
  std::string out;
};

ToolRun RunTool(const std::string& args) {
  // The arguments reach the shell unquoted, so folder paths must hold no spaces or shell
  // characters. Dropping stderr leaves only standard output for the JSON parser.
  const std::string cmd = std::string(KELVO_BINARY_DIR) + "/tools/kelvo-data/kelvo-data " + args + " 2>/dev/null";
  ToolRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // pclose gives a wait status, not the exit code: on Linux an exit with 3 arrives as 768. A child
  // ended by a signal has no exit code and reports -1, as a failed popen does.
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// With exceptions off, output that is not JSON comes back as a discarded value, and a wrong exit
// status is recorded without ending the test.
json Dump(const test::TestFolder& dir) {
  ToolRun r = RunTool("dump --data-dir " + dir.str());
  EXPECT_EQ(r.status, 0) << r.out;
  return json::parse(r.out, nullptr, false);
}

// The manager lives only for this call, so each call acts as one launch of the game. The play
// callback runs after LoadData and sees the loaded record; the loopback address keeps requests on
// this machine.
void StartGame(const test::TestFolder& dir, const std::function<void(DataManager&)>& play = {}) {
  DataManager dm;
  dm.Configure({{dir.str(), std::string(KELVO_SOURCE_DIR) + "/content/db"}, nullptr, "http://127.0.0.1:1/kelvo/api/"});
  dm.LoadData();
  if (play) play(dm);
}

TEST(KelvoDataTool, DumpOfAnEmptyFolderReportsNothingAndCreatesNothing) {
  test::TestFolder dir("tool");
  json j = Dump(dir);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_TRUE(j["record"].is_null());
  // Settings with no stored value are still listed, as null, so the count is the same for an empty
  // folder.
  EXPECT_EQ(j["settings"].size(), 33u);
  EXPECT_TRUE(j["settings"]["KeyPlayCnt"].is_null());
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(KelvoDataTool, DumpOfAFreshPlayerAndAfterAClearedLevel) {
  test::TestFolder dir("tool");
  StartGame(dir);
  json fresh = Dump(dir);
  ASSERT_FALSE(fresh.is_discarded());
  const json& rec = fresh["record"];
  ASSERT_TRUE(rec.is_object()) << fresh.dump(2);
  EXPECT_EQ(rec["ticketsfree"], 5);
  EXPECT_EQ(rec["listOpenFlagAndStars"].size(), 501u);
  // The list is indexed from 0, so entry 0 is level 1. Here -1 means open but without stars;
  // clearing with three stars below turns it into 3.
  EXPECT_EQ(rec["listOpenFlagAndStars"][0], -1);
  EXPECT_EQ(rec["listBalls"], json::array({true}));
  EXPECT_EQ(rec["loginDays"], 1);
  EXPECT_EQ(rec["DtLastLoginDate"]["ticks"], engine::Clock::Today().ticks);
  EXPECT_EQ(fresh["settings"]["KeyPlayCnt"], 1);
  EXPECT_TRUE(fresh["settings"]["KeyLanguage"].is_null());
  // The record's password is never printed.
  EXPECT_EQ(fresh["settings"]["KeyPDataWP"], "(set, 32 characters)");

  StartGame(dir, [](DataManager& dm) {
    dm.ClearLevel(0, 3, 2);
    dm.UnlockLevel(1);
    dm.SavePlayerData();
  });
  json cleared = Dump(dir);
  EXPECT_EQ(cleared["record"]["listOpenFlagAndStars"][0], 3);
  EXPECT_EQ(cleared["record"]["listOpenFlagAndStars"][1], -1);
  EXPECT_EQ(cleared["record"]["listStrokes"], json::array({2}));
  // Two launches give 2; the dumps in between do not count as launches.
  EXPECT_EQ(cleared["settings"]["KeyPlayCnt"], 2);
}

TEST(KelvoDataTool, DumpPrintsTheConsentStrings) {
  test::TestFolder dir("tool");
  StartGame(dir);
  // empty() holds for null as well as for an object without members.
  EXPECT_TRUE(Dump(dir)["consent"].empty());
  WriteConsentChoice(*ConsentStore::OpenInFolder(dir.str()), ConsentChoice::BasicAdsOnly);
  const json consent = Dump(dir)["consent"];
  EXPECT_EQ(consent["IABTCF_gdprApplies"], 1);
  EXPECT_EQ(consent["IABTCF_CmpSdkID"], kTcfCmpId);
  EXPECT_EQ(consent["IABTCF_PolicyVersion"], 4);
  EXPECT_TRUE(consent["IABTCF_TCString"].is_string());
  // Character n stands for purpose n, counted from 1, so this string grants purposes 1, 2, 7, 9
  // and 10.
  EXPECT_EQ(consent["IABTCF_PurposeConsents"], "11000010110");
}

TEST(KelvoDataTool, PathNamesTheFiles) {
  test::TestFolder dir("tool");
  StartGame(dir);
  ToolRun r = RunTool("path --data-dir " + dir.str());
  ASSERT_EQ(r.status, 0);
  json j = json::parse(r.out, nullptr, false);
  EXPECT_EQ(j["persistentData"], dir.str());
  EXPECT_EQ(j["files"]["pdata"]["path"], dir / "pdata");
  EXPECT_EQ(j["files"]["pdata"]["exists"], true);
  EXPECT_EQ(j["files"]["preferences"]["exists"], true);
  EXPECT_EQ(j["files"]["recordBackups"]["exists"], false);
}

TEST(KelvoDataTool, UnreadableRecordIsReportedWithAnError) {
  test::TestFolder dir("tool");
  StartGame(dir);
  fs::remove(DataManager::PreferenceFilePath(dir.str()));  // the password is lost
  // Dump would expect exit status 0, so the tool is run directly here.
  ToolRun r = RunTool("dump --data-dir " + dir.str());
  json j = json::parse(r.out, nullptr, false);
  EXPECT_TRUE(j["record"].is_null());
  EXPECT_TRUE(j["recordError"].is_string());
}

TEST(KelvoDataTool, CheckReportsEveryFileAndFindsDamage) {
  test::TestFolder dir("tool");
  StartGame(dir, [](DataManager& dm) {
    dm.playerData.ticketsfree = 42;
    dm.SavePlayerData();
  });
  ToolRun r = RunTool("check --data-dir " + dir.str());
  EXPECT_EQ(r.status, 0) << r.out;
  json j = json::parse(r.out, nullptr, false);
  ASSERT_TRUE(j["files"].is_array()) << r.out;
  // Looking up a file the tool left out yields an empty string, which fails the comparison with
  // "ok" by name.
  std::map<std::string, std::string> states;
  for (const auto& f : j["files"]) states[f["file"]] = f["state"];
  for (const char* f : {"pdata", "ldata", "prefs.key", "prefs.dat", "keep/prefs.key", "keep/prefs.dat",
                        "keep/record", "record", "keep/record (deciphered)"})
    EXPECT_EQ(states[f], "ok") << f;

  fs::resize_file(dir / "pdata", 7);
  r = RunTool("check --data-dir " + dir.str());
  EXPECT_EQ(r.status, 3) << r.out;
  j = json::parse(r.out, nullptr, false);
  EXPECT_EQ(j["files"][0]["file"], "pdata");
  EXPECT_EQ(j["files"][0]["state"], "damaged");
  EXPECT_TRUE(j["files"][0]["detail"].is_string());
  EXPECT_EQ(fs::file_size(dir / "pdata"), 7u) << "check changes nothing";
}

TEST(KelvoDataTool, RestorePutsAKeptRecordBackAndKeepsTheOneItReplaces) {
  test::TestFolder dir("tool");
  StartGame(dir, [](DataManager& dm) {
    dm.playerData.ticketsfree = 42;
    dm.SavePlayerData();
  });
  const std::string older = dir / "older-record";
  // Copied between the two saves, so this file holds 42 tickets while the folder's record moves on
  // to 50.
  fs::copy_file(dir / "keep/record", older);
  StartGame(dir, [](DataManager& dm) {
    dm.playerData.ticketsfree = 50;
    dm.SavePlayerData();
  });

  ToolRun r = RunTool("restore --from " + older + " --data-dir " + dir.str());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("restored the player record from " + older), std::string::npos) << r.out;
  EXPECT_EQ(Dump(dir)["record"]["ticketsfree"], 42);
  bool keptReplaced = false;
  // Only the "-replaced" part of the name is matched, so the rest of the backup's name may vary.
  for (const auto& e : fs::directory_iterator(DataManager::RecordBackupFolder(dir.str())))
    keptReplaced = keptReplaced || e.path().filename().string().find("-replaced") != std::string::npos;
  EXPECT_TRUE(keptReplaced);
  // The game starts on the restored record, with nothing to report.
  StartGame(dir, [](DataManager& dm) {
    EXPECT_EQ(dm.playerData.ticketsfree, 42);
    EXPECT_TRUE(dm.recoveryReport.empty()) << dm.recoveryReport.Summary();
  });
  // A missing source file exits with 2, distinct from the 3 that check returns for damage.
  EXPECT_EQ(RunTool("restore --from " + (dir / "no-such-file") + " --data-dir " + dir.str()).status, 2);
}

}  // namespace
}  // namespace kelvo
