// The hole's surroundings and preparation: the world scene chosen by level, replaced when the
// next hole needs another one, and holes whose course lacks the tee or the course camera.
#include "HoleFixture.h"

#include "engine/core/Scene.h"
#include "game/play/GameCamera.h"
#include "game/play/HoleCourse.h"
#include "game/play/TextLabel.h"
#include "game/scenes/GameScene.h"

namespace kelvo::test {
namespace {

class WorldHole : public HoleFixture {
 protected:
  void SetUp() override {
    HoleFixture::SetUp();
    for (const char* name : {"World0", "World1", "WorldE1"})
      engine::SceneManager::Register(name, [name](engine::Scene&) { engine::GameObject::Create(std::string(name) + "Sky"); });
  }
  void TearDown() override {
    HoleFixture::TearDown();
    // The registry is process-wide: other tests run without world scenes.
    std::erase_if(engine::SceneRegistry(), [](const auto& entry) { return entry.first.rfind("World", 0) == 0; });
  }
  // Reloads "Game" as retry and next do, and waits for the new hole to be playable.
  void ReloadAndWait() {
    const engine::Ref<GameController> old(gc());
    hole_app::ReloadGame(true);
    ASSERT_TRUE(sim_->RunUntil([&] { return !old && gc() && gc()->IsAcceptingShot(); }, 10.0f));
  }
  static bool Loaded(const char* name) { return engine::SceneManager::GetSceneByName(name) != nullptr; }
};

TEST_F(WorldHole, LevelPicksItsWorldAndTheNextHoleReplacesIt) {
  Open(Options(20, StrokeThresholds{3, 4, 5, 7}));
  EXPECT_TRUE(Loaded("World0")) << "levels 1-20 are in world 0";
  EXPECT_EQ(engine::SceneManager::GetActiveScene(), engine::SceneManager::GetSceneByName("World0"));

  // The next hole, level 21, reloads "Game" in the same run: world 1 replaces world 0.
  dm()->currentHoleNumber = 21;
  GameController::nextHoleOverrides.course = nullptr;
  SimOptions o = Options(21, StrokeThresholds{3, 4, 5, 7});
  auto course = HoleCourse::LoadFile(o.courseFile, nullptr);
  ASSERT_TRUE(course);
  GameController::nextHoleOverrides.course = std::make_shared<const HoleCourse>(*course);
  ReloadAndWait();
  EXPECT_TRUE(Loaded("World1"));
  EXPECT_FALSE(Loaded("World0")) << "the previous world is unloaded once the new one is in";
  EXPECT_EQ(gc()->loadedWorldName, "");
  EXPECT_EQ(engine::SceneManager::GetActiveScene(), engine::SceneManager::GetSceneByName("World1"));
  EXPECT_EQ(gc()->textLevel->text, "Lv.21");
}

TEST_F(WorldHole, EnergySavingUsesTheLowQualityWorld) {
  SimOptions o = Options(25, StrokeThresholds{3, 4, 5, 7});
  Open(o);
  ASSERT_TRUE(Loaded("World1"));
  // Same world again with energy saving: the "WorldE" variant is loaded instead.
  dm()->flagEnergySaving = true;
  auto course = HoleCourse::LoadFile(o.courseFile, nullptr);
  GameController::nextHoleOverrides.course = std::make_shared<const HoleCourse>(*course);
  ReloadAndWait();
  EXPECT_TRUE(Loaded("WorldE1"));
  EXPECT_FALSE(Loaded("World1"));
}

TEST_F(HoleFixture, CourseWithoutATeeNeverBecomesPlayable) {
  SimOptions o = Options(5, StrokeThresholds{3, 4, 5, 7});
  o.courseFile = std::string(KELVO_SOURCE_DIR) + "/tests/game/play/sim/data/no-tee.json";
  sim_ = std::make_unique<HoleSimulator>(o);
  std::string error;
  ASSERT_TRUE(sim_->Setup(&error)) << error;
  Run(3.0f);
  ASSERT_NE(gc(), nullptr);
  EXPECT_TRUE(gc()->courseCamera) << "the course was found";
  EXPECT_FALSE(gc()->ball) << "no ball without a tee";
  EXPECT_FALSE(gc()->IsAcceptingShot());
}

TEST_F(HoleFixture, CourseWithoutACameraKeepsWaiting) {
  SimOptions o = Options(5, StrokeThresholds{3, 4, 5, 7});
  o.courseFile = std::string(KELVO_SOURCE_DIR) + "/tests/game/play/sim/data/no-camera.json";
  sim_ = std::make_unique<HoleSimulator>(o);
  std::string error;
  ASSERT_TRUE(sim_->Setup(&error)) << error;
  Run(3.0f);
  EXPECT_FALSE(gc()->courseCamera);
  EXPECT_TRUE(gc()->objHoleNumber) << "the sign is found while the camera is still awaited";
  EXPECT_FALSE(gc()->ball) << "the ball waits for the course to be complete";
}

}  // namespace
}  // namespace kelvo::test
