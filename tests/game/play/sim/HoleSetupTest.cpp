// What the hole sets up and records around its strokes: the header, the movable obstacles
// taken at every stroke and put back by redo (not by out-of-bounds returns).
#include "HoleFixture.h"

#include "engine/physics/Rigidbody.h"
#include "game/play/TextLabel.h"

namespace kelvo::test {
namespace {

// Checks what the hole shows and remembers around a stroke. The first test reads the header before
// and after one tap. The crate tests push a movable body with a hard shot, then compare its
// position after a redo and after an out-of-bounds return. Both need the crate's resting place
// from before the shot, which OpenCrateLane records once the hole accepts a stroke.
TEST_F(HoleFixture, HeaderShowsTheLevelAndTheFourThresholds) {
  Open(Options(12, StrokeThresholds{3, 4, 5, 7}));
  EXPECT_EQ(gc()->textLevel->text, "Lv.12");
  ASSERT_EQ(gc()->textTargets.size(), 4u);
  const char* expected[] = {"3", "4", "5", "7"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(gc()->textTargets[i]->text, expected[i]);
  EXPECT_TRUE(gc()->isLevelsGame);
  EXPECT_EQ(gc()->textStrokes->text, "0");
  EXPECT_EQ(hole_app::CurrentPhase(), GamePhase::Game);
  EXPECT_EQ(gc()->gameState, GameState::BallStopped);
  EXPECT_TRUE(gc()->objBallSelectButton->activeSelf()) << "a plain level offers the ball choice";
  Tap();
  EXPECT_EQ(gc()->textStrokes->text, "1");
  EXPECT_FALSE(gc()->objBallSelectButton->activeSelf()) << "hidden from the first stroke on";
}

class CrateHole : public HoleFixture {
 protected:
  void OpenCrateLane() {
    SimOptions o = Options(5, StrokeThresholds{3, 4, 5, 7});
    o.courseFile = std::string(KELVO_SOURCE_DIR) + "/tests/game/play/sim/data/crate-lane.json";
    Open(o);
    engine::GameObject* crate = engine::GameObject::Find("Crate");
    ASSERT_NE(crate, nullptr);
    crate_ = crate->GetComponent<engine::Rigidbody>();
    ASSERT_NE(crate_, nullptr);
    start_ = crate->transform()->position();
  }
  engine::Rigidbody* crate_ = nullptr;
  glm::vec3 start_{0.0f};
};

TEST_F(CrateHole, RedoPutsTheCrateBackWhereItWasAtTheStroke) {
  OpenCrateLane();
  gc()->SetBallCameraYaw(0.0f);
  gc()->Shot(8.0f);  // straight into the crate
  // Checked before any frame has run: Shot itself takes the positions, while the crate still
  // stands at its start.
  EXPECT_EQ(gc()->dicMobableObjLastPositions.size(), 1u) << "one body on the movable layer";
  ASSERT_TRUE(WaitStrokeEnd());
  const glm::vec3 pushed = crate_->gameObject()->transform()->position();
  ASSERT_GT(glm::length(pushed - start_), 0.2f) << "the shot must move the crate";
  gc()->RestoreMovableObjects();
  EXPECT_NEAR(glm::length(crate_->gameObject()->transform()->position() - start_), 0.0f, 1e-4f);
  // The speed has to be cleared along with the position, or the crate would slide away again in
  // the half second that follows.
  EXPECT_EQ(crate_->velocity(), glm::vec3(0.0f));
  Run(0.5f);
  EXPECT_NEAR(glm::length(crate_->gameObject()->transform()->position() - start_), 0.0f, 0.01f)
      << "the restored crate rests where it was";
}

TEST_F(CrateHole, OutOfBoundsReturnLeavesTheCrateWhereItWent) {
  OpenCrateLane();
  gc()->SetBallCameraYaw(0.0f);
  gc()->Shot(8.0f);
  ASSERT_TRUE(WaitStrokeEnd());
  const glm::vec3 pushed = crate_->gameObject()->transform()->position();
  ASSERT_GT(glm::length(pushed - start_), 0.2f);
  // Yaw 0 points along +z, so 180 plays the ball back, away from the crate.
  gc()->SetBallCameraYaw(180.0f);
  gc()->Shot(kMinShotPower);
  Run(0.1f);
  ball()->BallOut();
  // The crate went more than 0.2 from its start, so a return that put it back there would miss
  // this 0.05 tolerance.
  EXPECT_NEAR(glm::length(crate_->gameObject()->transform()->position() - pushed), 0.0f, 0.05f);
}

}  // namespace
}  // namespace kelvo::test
