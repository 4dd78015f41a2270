#pragma once
// Launches the first scene (StartupInitializer + InitSceneController) in a fresh engine and
// watches for "BaseScene".
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <string>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/core/InitSceneController.h"
#include "game/core/StartupInitializer.h"
#include "game/data/DataFolders.h"

namespace kelvo::test {

class StartupHarness {
 public:
  explicit StartupHarness(std::string shipped) {
    static std::atomic<int> counter{0};
    dir = std::filesystem::path(KELVO_BINARY_DIR) / "test-tmp" /
          ("startup-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    DataFolders::Set({dir.string(), std::move(shipped)});
    StartupInitializer::ResetForTest();
    engine::SceneManager::Register("StartupTestFirst", [](engine::Scene&) {
      engine::GameObject::Create("InitScene")->AddComponent<InitSceneController>();
    });
    engine::SceneManager::Register("BaseScene", [](engine::Scene&) {
      engine::GameObject::Create("BaseSceneMarker");
    });
  }
  ~StartupHarness() {
    DataFolders::Set(DataFolders::Defaults());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Launch: the initializer, then the first scene.
  void Launch() {
    StartupInitializer::Initialize();
    engine::SceneManager::LoadSceneNow("StartupTestFirst", engine::LoadSceneMode::Additive);
  }
  bool BaseSceneLoaded() const { return engine::SceneManager::GetSceneByName("BaseScene") != nullptr; }
  bool FirstSceneLoaded() const {
    engine::Scene* s = engine::SceneManager::GetSceneByName("StartupTestFirst");
    return s != nullptr && s->isLoaded();
  }
  // Frames until the base scene is there (false after `seconds` of game time).
  bool RunUntilBaseScene(float seconds) {
    return engine.RunUntil([this] { return BaseSceneLoaded(); }, seconds, 1 / 60.f);
  }
  // The same while a transfer runs: each frame also lets a millisecond of real time pass.
  bool RunUntilBaseSceneWithNetwork(int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      engine.Step(1 / 60.f);
      if (BaseSceneLoaded()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  std::string File(const char* name) const { return (dir / name).string(); }

  engine::Engine engine;
  std::filesystem::path dir;
};

}  // namespace kelvo::test
