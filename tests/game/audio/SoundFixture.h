/*
 * Gives each sound test a fresh engine, sound manager and music player, and puts the folders and
 * the provider hook back afterwards. SetUp redirects the cache before it creates the manager. The
 * provider reads world and worldIndex at each call, so a test can swap the player or the track
 * between requests.
 */
#pragma once
// A headless engine with the sound manager of the base scene, the shipped clips, a cache
// folder of its own and a world music player the test controls.
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Folders.h"
#include "game/audio/SoundManager.h"
#include "game/base/AppManagerPorts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

struct SoundFixture : ::testing::Test {
  engine::Engine e;
  engine::AudioSystem* audio = e.AddSubsystem<engine::AudioSystem>(true);
  kelvo::SoundManager* snd = nullptr;
  engine::AudioSource* world = nullptr;
  int worldIndex = 3;
  std::filesystem::path cache;
  // Copied during construction, before SetUp changes the cache path.
  engine::Folders savedFolders = engine::Folders::Get();

  void SetUp() override {
    kelvo::AppPorts::ResetToDefaults();
    cache = std::filesystem::temp_directory_path() /
            ("kelvo_sound_" + std::to_string(std::random_device{}()));
    engine::Folders::Get().temporaryCache = cache;
    auto* g = engine::GameObject::Create("SoundManager");
    snd = g->AddComponent<kelvo::SoundManager>();
    snd->LoadClipsFrom(std::filesystem::path(KELVO_SOURCE_DIR) / "content/sounds");
    world = engine::GameObject::Create("WorldMusic")->AddComponent<engine::AudioSource>();
    kelvo::SoundManager::worldAudioSourceProvider = [this](int& i) -> engine::AudioSource* {
      i = worldIndex;
      return world;
    };
    e.Step(1.0f / 60.0f);  // Start: volumes applied
  }
  void TearDown() override {
    kelvo::SoundManager::worldAudioSourceProvider = nullptr;
    engine::Folders::Get() = savedFolders;
    // With an error code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(cache, ec);
  }
  // Rounds to the nearest frame: 0.51 s is 30.6 frames and runs 31.
  void Seconds(float s) { e.RunFrames(static_cast<int>(s * 60.0f + 0.5f), 1.0f / 60.0f); }
};
