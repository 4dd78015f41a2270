/*
 * Gives each test its own engine, a randomly named temporary folder for data and cache, and an
 * ordered list of scene loads and unloads. SetUp resets the ports and registers small scenes but
 * builds no application manager, so a test can change the ports first and then call MakeApp. Tests
 * move simulated time with Seconds and compare event positions from IndexOf.
 */
#pragma once
// A headless engine with an application manager (fade layer, message dialog) and test scenes
// that record when they load and unload.
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Folders.h"
#include "game/core/AppManager.h"
#include "game/base/AppManagerPorts.h"
#include "game/ui/CommonMessageDialog.h"
#include "game/ui/UiGroup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

struct AppFixture : ::testing::Test {
  engine::Engine e;
  // Copied when the fixture is constructed, before SetUp overwrites the shared folders, so
  // TearDown can put them back.
  engine::Folders savedFolders = engine::Folders::Get();
  std::filesystem::path temp;
  kelvo::AppManager* app = nullptr;
  std::vector<std::string> events;  // "load:X" / "unload:X" in order
  int loadedConn = 0, unloadedConn = 0;

  void SetUp() override {
    kelvo::AppPorts::ResetToDefaults();
    temp = std::filesystem::temp_directory_path() / ("kelvo_app_" + std::to_string(std::random_device{}()));
    engine::Folders::Get().persistentData = temp / "data";
    engine::Folders::Get().temporaryCache = temp / "cache";
    // Old and New are registered afresh for each test; the other names only when nothing has
    // registered them yet.
    for (const char* name : {"Old", "New", "World3", "WorldE2", "C3", "Title", "Game", "Shop"})
      if (!engine::SceneManager::IsRegistered(name) || std::string(name) == "Old" || std::string(name) == "New")
        engine::SceneManager::Register(name, [n = std::string(name)](engine::Scene&) {
          engine::GameObject::Create(n + "Root");
        });
    loadedConn = engine::SceneManager::sceneLoaded().Connect([this](engine::Scene* s) { events.push_back("load:" + s->name()); });
    unloadedConn = engine::SceneManager::sceneUnloaded().Connect([this](engine::Scene* s) { events.push_back("unload:" + s->name()); });
  }
  void TearDown() override {
    engine::Folders::Get() = savedFolders;
    std::error_code ec;
    std::filesystem::remove_all(temp, ec);
    kelvo::AppManager::currentGamePhase = kelvo::GamePhase::Launch;
  }
  // An application manager built as the base scene does, without starting the title.
  kelvo::AppManager* MakeApp(bool loadTitle = false) {
    auto* g = engine::GameObject::Create("AppManager");
    app = g->AddComponent<kelvo::AppManager>();
    app->loadTitleOnStart = loadTitle;
    auto* fade = engine::GameObject::Create("FadeCanvas", g->transform());
    fade->SetActive(false);
    app->canvGpFade = fade->AddComponent<kelvo::UiGroup>();
    app->canvGpFade->SetAlpha(0.0f);
    return app;
  }
  // Adding 0.5 rounds to the nearest frame, so float error cannot drop one: 0.1 s gives 6.5, cut
  // to 6 frames.
  void Seconds(float s) { e.RunFrames(static_cast<int>(s * 60.0f + 0.5f), 1.0f / 60.0f); }
  // Gives the first match, or -1 when absent, which compares less than a real position.
  int IndexOf(const std::string& ev) const {
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i] == ev) return static_cast<int>(i);
    return -1;
  }
};
