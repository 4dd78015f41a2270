// Player record storage: SavePlayerData (budget 2 ms median: it runs on the main thread after
// every completed action) and LoadData (the data singleton's whole start-up sequence).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "engine/store/PreferenceStore.h"
#include "game/data/DataManager.h"
#include "game/data/PlayerDataSerializer.h"

namespace {

namespace fs = std::filesystem;

// On the disk (what a player's device does), or in memory (/dev/shm) to see the cost without
// the disk's flushes.
struct BenchFolder {
  explicit BenchFolder(bool inMemory = false) {
    const fs::path base = inMemory && fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    path = base / ("kelvo-bench-data-" + std::to_string(getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~BenchFolder() { fs::remove_all(path); }
  fs::path path;
};

kelvo::DataFolders Folders(const BenchFolder& f) {
  return {f.path.string(), kelvo::DataFolders::Defaults().shipped};
}

// A player well into the game: 600 levels played, balls, courses, missions, achievements.
void FillPlayer(kelvo::DataManager& dm) {
  for (int i = 0; i < 600; ++i) {
    dm.UnlockLevel(i);
    dm.ClearLevel(i, 1 + i % 3, 2 + i % 5);
  }
  for (int b = 1; b <= 30; ++b) dm.AddNewBall(b);
  for (int c = 1; c <= 5; ++c)
    for (int h = 1; h <= 9; ++h) dm.ClearCourseHole(c, h, 2, 3);
  for (int m = 0; m < 60; ++m) dm.playerData.hashClearedMissionID.insert(m);
  for (int a = 0; a < 40; ++a) dm.playerData.dicAchievementFlags[a * 1000 + 1] = 1;
  for (int k = 0; k < 50; ++k) dm.playerData.dicPTMStrokes[k * 100000] = 3;
}

void BM_SavePlayerData(benchmark::State& state) {
  BenchFolder dir(state.range(0) == 1);
  auto store = engine::PreferenceStore::InMemory();
  kelvo::DataManager dm;
  dm.Configure({Folders(dir), store.get(), "http://127.0.0.1:1/kelvo/api/"});
  dm.LoadData();
  FillPlayer(dm);
  for (auto _ : state) {
    ++dm.playerData.gameCnt;
    if (!dm.SavePlayerData()) state.SkipWithError("save failed");
  }
  state.counters["recordBytes"] = double(kelvo::EncodePlayerData(dm.playerData, dm.PDataWP).size());
}
// Argument 0: disk; 1: memory.
BENCHMARK(BM_SavePlayerData)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EncodePlayerData(benchmark::State& state) {
  kelvo::DataManager dm;
  FillPlayer(dm);
  for (auto _ : state) benchmark::DoNotOptimize(kelvo::EncodePlayerData(dm.playerData, "0123456789abcdef0123456789abcdef"));
}
BENCHMARK(BM_EncodePlayerData)->Unit(benchmark::kMillisecond);

void BM_LoadData(benchmark::State& state) {
  BenchFolder dir;
  {
    kelvo::DataManager dm;
    dm.Configure({Folders(dir), nullptr, "http://127.0.0.1:1/kelvo/api/"});
    dm.LoadData();
    FillPlayer(dm);
    dm.SavePlayerData();
  }
  for (auto _ : state) {
    kelvo::DataManager dm;  // file-backed store, as the game runs it
    dm.Configure({Folders(dir), nullptr, "http://127.0.0.1:1/kelvo/api/"});
    dm.LoadData();
    if (dm.playerData.listOpenFlagAndStars.size() != 600 && dm.playerData.listOpenFlagAndStars.size() != 501)
      state.SkipWithError("unexpected record");
  }
}
BENCHMARK(BM_LoadData)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
