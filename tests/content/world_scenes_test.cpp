// The world scenes built from content/worlds: every one of the twenty builds, the full
// variants switch their costly scenery by frame rate, the energy-saving ones leave it out,
// and each has the music source the sound manager plays on.
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Folders.h"
#include "game/physics/OnOffByFrameRate.h"
#include "game/scenes/RegisterComponents.h"
#include "game/scenes/WorldScenes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

class WorldScenesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = engine::Folders::Get().content;
    engine::Folders::Get().content = std::filesystem::path(KELVO_SOURCE_DIR) / "content";
    kelvo::RegisterAllComponents();
    kelvo::RegisterWorldScenes();
  }
  void TearDown() override { engine::Folders::Get().content = saved_; }

  struct Counts {
    int roots = 0, switches = 0, music = 0;
    bool hasGround = false;
  };
  static Counts Count(engine::Scene* scene) {
    Counts c;
    for (engine::GameObject* g : scene->GetRootGameObjects()) {
      ++c.roots;
      if (g->name == "Ground") c.hasGround = true;
      if (g->name == kelvo::kWorldMusicObjectName && g->GetComponent<engine::AudioSource>()) ++c.music;
      c.switches += static_cast<int>(g->GetComponentsInChildren<kelvo::OnOffByFrameRate>(true).size());
    }
    return c;
  }

  std::filesystem::path saved_;
  engine::Engine engine_;
};

TEST_F(WorldScenesTest, EveryWorldAndItsEnergySavingVariantBuild) {
  for (int i = 0; i < kelvo::kWorldCount; ++i) {
    SCOPED_TRACE(i);
    engine::Scene* full = engine::SceneManager::LoadSceneNow("World" + std::to_string(i));
    ASSERT_NE(full, nullptr);
    const Counts f = Count(full);
    engine::Scene* eco = engine::SceneManager::LoadSceneNow("WorldE" + std::to_string(i));
    ASSERT_NE(eco, nullptr);
    const Counts e = Count(eco);
    EXPECT_TRUE(f.hasGround);
    EXPECT_TRUE(e.hasGround);
    EXPECT_EQ(f.music, 1);
    EXPECT_EQ(e.music, 1);
    EXPECT_GE(f.switches, 1) << "the costly scenery switches by frame rate";
    EXPECT_EQ(e.switches, 0);
    EXPECT_LT(e.roots, f.roots) << "the energy-saving variant leaves the costly scenery out";
    engine::SceneManager::UnloadSceneAsync("World" + std::to_string(i));
    engine::SceneManager::UnloadSceneAsync("WorldE" + std::to_string(i));
    engine_.Step(1 / 60.f);
  }
}

TEST_F(WorldScenesTest, MissingOrBrokenFileLeavesOnlyTheMusicSource) {
  const auto dir = std::filesystem::temp_directory_path() / ("kelvo-worlds-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "worlds");
  engine::Folders::Get().content = dir;
  std::ofstream(dir / "worlds" / "World4.json") << "{\"roots\": 3}";
  for (int world : {3, 4}) {  // 3: no file, 4: not a world file
    SCOPED_TRACE(world);
    std::string err;
    engine::Scene* s = nullptr;
    engine::SceneManager::Register("T" + std::to_string(world), [&, world](engine::Scene&) {
      EXPECT_FALSE(kelvo::BuildWorldScene(world, false, &err));
    });
    s = engine::SceneManager::LoadSceneNow("T" + std::to_string(world));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(err.empty());
    const Counts c = Count(s);
    EXPECT_EQ(c.roots, 1);
    EXPECT_EQ(c.music, 1);
  }
  std::filesystem::remove_all(dir);
}

// A world file is read at every build: an edited file builds what it now says, though the
// process built the old text before (and kept it parsed).
TEST_F(WorldScenesTest, AnEditedWorldFileBuildsItsNewRoots) {
  const auto dir = std::filesystem::temp_directory_path() / ("kelvo-worlds-edit-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "worlds");
  engine::Folders::Get().content = dir;
  const auto file = dir / "worlds" / "World5.json";
  const std::vector<std::pair<std::string, int>> versions = {
      {R"({"roots": [{"name": "Ground"}]})", 2},
      {R"({"roots": [{"name": "Ground"}, {"name": "Hill"}, {"name": "Tree"}]})", 4},
      {R"({"roots": [{"name": "Ground"}, {"name": "Hill"}, {"name": "Tree"}]})", 4},
      {R"({"roots": [{"name": "Hill"}]})", 2},
  };
  for (size_t v = 0; v < versions.size(); ++v) {
    SCOPED_TRACE(v);
    std::ofstream(file, std::ios::trunc) << versions[v].first;
    engine::Scene* s = engine::SceneManager::LoadSceneNow("World5");
    ASSERT_NE(s, nullptr);
    const Counts c = Count(s);
    EXPECT_EQ(c.roots, versions[v].second) << "the file's roots and the music source";
    EXPECT_EQ(c.hasGround, versions[v].first.find("Ground") != std::string::npos);
    engine::SceneManager::UnloadSceneAsync("World5");
    engine_.Step(1 / 60.f);
  }
  std::filesystem::remove_all(dir);
}

// A process that keeps several worlds parsed (the simulator) and builds them in turn still
// builds what each file says now: an edit of one world is seen, the other is not disturbed.
TEST_F(WorldScenesTest, KeptWorldsBuiltInTurnFollowTheirFiles) {
  const auto dir = std::filesystem::temp_directory_path() / ("kelvo-worlds-kept-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "worlds");
  engine::Folders::Get().content = dir;
  kelvo::SetKeptWorldScenes(4);
  struct Build {
    int world;
    const char* text;  // written before the build, when given
    int roots;         // the file's roots and the music source
  };
  const std::vector<Build> builds = {
      {5, R"({"roots": [{"name": "Ground"}]})", 2},
      {6, R"({"roots": [{"name": "Ground"}, {"name": "Hill"}]})", 3},
      {5, nullptr, 2},
      {6, nullptr, 3},
      {5, R"({"roots": [{"name": "Ground"}, {"name": "Tree"}, {"name": "Rock"}]})", 4},
      {6, nullptr, 3},
      {5, nullptr, 4},
  };
  for (size_t i = 0; i < builds.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string name = "World" + std::to_string(builds[i].world);
    if (builds[i].text) std::ofstream(dir / "worlds" / (name + ".json"), std::ios::trunc) << builds[i].text;
    engine::Scene* s = engine::SceneManager::LoadSceneNow(name);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Count(s).roots, builds[i].roots);
    engine::SceneManager::UnloadSceneAsync(name);
    engine_.Step(1 / 60.f);
  }
  kelvo::SetKeptWorldScenes(1);
  std::filesystem::remove_all(dir);
}

}  // namespace
