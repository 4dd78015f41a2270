// A child process saves the record in a loop and is killed at a random moment, 200 times.
// After every kill the record must load as the last save that completed (or the one in flight,
// when it had committed but not yet reported): never missing, never half-written.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "TestFolder.h"
#include "game/data/DataManager.h"
#include "game/data/DatabaseStatements.h"
#include "game/data/PlayerDataSerializer.h"
#include "game/data/SqliteDatabase.h"

namespace kelvo {
namespace {

constexpr const char* kKillTestPassword = "5f3c8a0b9e2d4f6a8c1e3b5d7f9a0c2e";

DataManager* MakeManager(const DataFolders& folders) {
  auto* dm = new DataManager();
  dm->Configure({folders, nullptr, "http://127.0.0.1:1/kelvo/api/"});
  dm->PDataWP = kKillTestPassword;
  return dm;
}

// Saves gameCnt = from + 1, from + 2, ... and reports each completed save on `fd`.
[[noreturn]] void SaveForever(const DataFolders& folders, const PlayerData& base, int32_t from, int fd) {
  DataManager* dm = MakeManager(folders);
  dm->playerData = base;
  for (int32_t n = from + 1;; ++n) {
    dm->playerData.gameCnt = n;
    // A record that grows and shrinks, so pages are rewritten in different places.
    dm->playerData.listStrokes.assign(static_cast<size_t>(n % 700), n);
    if (dm->SavePlayerData()) {
      if (write(fd, &n, sizeof n) != sizeof n) _exit(3);
    }
  }
}

TEST(SavePlayerDataKill, EveryRestartLoadsTheLastCompletedSave) {
  // A kill loses nothing the operating system already holds, so memory-backed storage shows
  // the same outcomes as a disk, without waiting for the disk's flushes 200 times over.
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path shm = "/dev/shm";
  const bool inMemory = fs::is_directory(shm, ec) && access(shm.c_str(), W_OK) == 0;
  const fs::path folder = (inMemory ? shm : fs::path(KELVO_BINARY_DIR) / "test-tmp") /
                          ("kelvo-kill-" + std::to_string(getpid()));
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  struct Cleanup {
    fs::path p;
    ~Cleanup() {
      std::error_code e;
      fs::remove_all(p, e);
    }
  } cleanup{folder};
  const DataFolders folders{folder.string(), std::string(KELVO_SOURCE_DIR) + "/content/db"};
  PlayerData base;
  base.ticketsfree = 5;
  base.listOpenFlagAndStars.assign(501, -2);
  {
    std::unique_ptr<DataManager> dm(MakeManager(folders));
    SqliteDatabase(sql::kPlayerDb, folders.persistent, folders.shipped).ExecuteNonQuery(sql::kCreatePlayerTable);
    dm->playerData = base;
    ASSERT_TRUE(dm->SavePlayerData());
  }

  std::mt19937 rng(20261223);
  std::uniform_int_distribution<int> waitSaves(0, 2);
  std::uniform_int_distribution<int> delayUs(0, 2500);
  int32_t committed = 0;  // gameCnt of the record on disk
  int killedMidRun = 0;
  for (int round = 0; round < 200; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      SaveForever(folders, base, committed, fds[1]);
    }
    close(fds[1]);
    // Let the child complete a few saves (so each round moves on whatever the machine's
    // speed), then strike at a random moment of the saves that follow.
    int32_t reported = committed, n;
    for (int k = waitSaves(rng); k > 0 && read(fds[0], &n, sizeof n) == sizeof n; --k) reported = n;
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself, status " << status;
    while (read(fds[0], &n, sizeof n) == sizeof n) reported = n;
    close(fds[0]);

    // The next start: the row must decode, holding the last reported save or the next one.
    SqliteDatabase db(sql::kPlayerDb, folders.persistent, folders.shipped);
    auto table = db.ExecuteQuery(sql::kSelectPlayer, {{":p_i", int32_t(0)}});
    ASSERT_TRUE(table && table->Rows.size() == 1) << "record missing after round " << round;
    auto record = DecodePlayerData(table->Rows[0].GetString("ldata").value_or(""), kKillTestPassword);
    ASSERT_TRUE(record) << "round " << round << ": " << record.error();
    ASSERT_GE(record->gameCnt, reported) << "round " << round << " lost a completed save";
    ASSERT_LE(record->gameCnt, reported + 1) << "round " << round;
    EXPECT_EQ(record->listStrokes.size(), static_cast<size_t>(record->gameCnt % 700));
    if (record->gameCnt > committed) ++killedMidRun;
    committed = record->gameCnt;
  }
  RecordProperty("savesCommitted", committed);
  RecordProperty("roundsWithNewSaves", killedMidRun);
}

}  // namespace
}  // namespace kelvo
