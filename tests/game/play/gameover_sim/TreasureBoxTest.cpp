// The treasure box on a real lane: the first touch of the ball opens it once, with its sounds
// and effect, and 1.5 s later the controller's callback opens the treasure ball dialog.
#include "GameOverFixture.h"

#include "game/play/TreasureBoxScript.h"

#include <cmath>

namespace kelvo::test {
namespace {

// Rolls the ball into the treasure box and then samples the box's script at chosen moments after
// the contact. Both tests open the hole with the options from TreasureLevel(). The first wraps the
// script's callback in a counter and steps the simulation from one time mark to the next, so its
// checks have to stay in rising time order. The second stores the ball as owned, reopens the hole
// and expects the box to be inactive.
class TreasureBoxHole : public GameOverHole {
 protected:
  SimOptions TreasureLevel() const {
    SimOptions o = Options(7, StrokeThresholds{2, 3, 4, 8});  // level 7 keeps ball 10 in its box
    o.courseFile = std::string(KELVO_SOURCE_DIR) + "/tests/game/play/gameover_sim/data/treasure_lane.json";
    return o;
  }
};

TEST_F(TreasureBoxHole, FirstTouchOpensItOnceAndTheBallDialogFollows) {
  Open(TreasureLevel());
  ASSERT_TRUE(dm()->IsLockedBallNumber(10));
  engine::GameObject* box = gc()->treasureBox.Get();
  ASSERT_TRUE(box);
  auto* script = box->GetComponent<TreasureBoxScript>();
  ASSERT_TRUE(script) << "the template carries the script";
  ASSERT_TRUE(script->objTop && script->psStarBall);
  ASSERT_TRUE(script->callbackOpen) << "armed: its ball is still locked";
  int opened = 0;
  auto armed = script->callbackOpen;
  // The wrapper calls the saved callback as well as counting. Without that call the ball would
  // stay locked and the checks at 1.55 s would fail.
  script->callbackOpen = [&opened, armed] {
    ++opened;
    armed();
  };
  engine::Transform* lid = script->objTop->transform()->GetChild(0);
  const float lidY = lid->position().y;
  const glm::vec3 lidUp = script->objTop->transform()->up();
  const float fxY = script->psStarBall->transform()->localPosition().y;
  EXPECT_FALSE(script->psStarBall->activeSelf());

  ShotAt(0.0f, 5.0f);  // straight at the box
  ASSERT_TRUE(sim_->RunUntil([&] { return script->flagBallHit; }, 5.0f)) << "the ball never reached the box";
  const float hit = engine::Time::time();
  // Marks count from the contact, not from the previous mark. The 1e-4 slack keeps float rounding
  // from costing an extra frame.
  auto runTo = [&](float t) { sim_->RunUntil([&] { return engine::Time::time() - hit >= t - 1e-4f; }, 5.0f); };
  EXPECT_EQ(CountSound("TreasureBoxOpen"), 1);
  EXPECT_TRUE(script->psStarBall->activeSelf());
  runTo(0.55f);
  EXPECT_GT(lid->position().y, lidY + 0.1f) << "the lid swung up, not into the box";
  // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp. The
  // angle has no sign, so the height check above tells which way the lid turned.
  const float turned = glm::degrees(std::acos(glm::clamp(glm::dot(lidUp, script->objTop->transform()->up()), -1.0f, 1.0f)));
  EXPECT_NEAR(turned, 110.0f, 0.5f);
  EXPECT_EQ(CountSound("TreasureParticle"), 0);
  runTo(1.02f);
  EXPECT_EQ(CountSound("TreasureParticle"), 1);
  runTo(1.45f);
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(gc()->canvGpBallGet->activeSelf());
  runTo(1.55f);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(gc()->canvGpBallGet->activeSelf()) << "the treasure ball dialog";
  EXPECT_FALSE(dm()->IsLockedBallNumber(10));
  runTo(2.0f);  // halfway up: the effect rises at constant speed
  EXPECT_NEAR(script->psStarBall->transform()->localPosition().y - fxY, 0.5f * script->riseDistance, 1.0f);

  // Later touches do nothing.
  script->Open();
  runTo(4.0f);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(CountSound("TreasureBoxOpen"), 1);
  EXPECT_NEAR(script->psStarBall->transform()->localPosition().y - fxY, script->riseDistance, 1e-3f);
}

TEST_F(TreasureBoxHole, OwnedTreasureBallHidesTheBox) {
  Open(TreasureLevel());
  dm()->AddNewBall(10);
  dm()->SavePlayerData();
  // Ownership is saved before the hole closes, because the box is checked in a newly opened hole.
  Close();
  Open(TreasureLevel());
  engine::GameObject* box = gc()->treasureBox.Get();
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->activeSelf());
}

}  // namespace
}  // namespace kelvo::test
