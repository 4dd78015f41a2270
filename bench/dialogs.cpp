// The level select's costs: building its scene and first page of 100 level buttons (what a
// tap on Play waits for), and turning to the next page (the 100 buttons are reused). Headless,
// over a player record with the first 150 levels open and the first 120 cleared.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Folders.h"
#include "game/data/DataFolders.h"
#include "game/data/DataManager.h"
#include "game/scenes/DialogScenes.h"
#include "game/dialogs/LevelSelectDialogController.h"
#include "game/scenes/RegisterComponents.h"

namespace {

struct World {
  World() {
    dir = std::filesystem::temp_directory_path() / ("kelvo_bench_dialogs_" + std::to_string(getpid()));
    kelvo::RegisterAllComponents();
    kelvo::RegisterDialogScenes();
    kelvo::DataFolders f;
    f.persistent = dir.string();
    f.shipped = (engine::Folders::Get().content / "db").string();
    kelvo::DataFolders::Set(f);
    engine::GameObject* g = engine::GameObject::Create("DataManager");
    g->SetActive(false);
    engine::GameObject::DontDestroyOnLoad(g);
    auto* dm = g->AddComponent<kelvo::DataManager>();
    dm->Configure({f, nullptr, {}});
    g->SetActive(true);
    e.Step(1 / 60.f);
    for (int i = 0; i < 150; ++i) dm->UnlockLevel(i);
    for (int i = 0; i < 120; ++i) dm->ClearLevel(i, 1 + i % 3, 2 + i % 4);
  }
  ~World() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  engine::Engine e;
};

kelvo::LevelSelectDialogController* Dialog() {
  return dynamic_cast<kelvo::LevelSelectDialogController*>(
      kelvo::DialogBaseController::FindIn(engine::SceneManager::GetSceneByName(kelvo::kLevelSelectSceneName)));
}

void BM_OpenLevelSelect(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    engine::SceneManager::LoadSceneNow(kelvo::kLevelSelectSceneName, engine::LoadSceneMode::Additive);
    w.e.Step(1 / 60.f);  // the dialog starts and builds its page
    benchmark::DoNotOptimize(Dialog());
    state.PauseTiming();
    engine::SceneManager::UnloadSceneAsync(kelvo::kLevelSelectSceneName);
    w.e.RunFrames(3, 1 / 60.f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenLevelSelect)->Unit(benchmark::kMillisecond);

void BM_TurnPage(benchmark::State& state) {
  World w;
  engine::SceneManager::LoadSceneNow(kelvo::kLevelSelectSceneName, engine::LoadSceneMode::Additive);
  w.e.RunFrames(60, 1 / 60.f);  // popped up: the page buttons take presses
  kelvo::LevelSelectDialogController* d = Dialog();
  int page = 0;
  for (auto _ : state) {
    if (page == 0) d->OnClickNextButton(); else d->OnClickPrevButton();
    page = 1 - page;
  }
  state.counters["cells"] = double(d ? d->cells().size() : 0);
}
BENCHMARK(BM_TurnPage)->Unit(benchmark::kMillisecond);

}  // namespace
