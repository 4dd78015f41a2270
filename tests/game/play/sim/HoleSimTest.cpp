// Whole holes through the real "Game" scene: stars, clears, game over, out of bounds, bonus
// points, missions, late callbacks, the physics step and the level-100 message.
#include "HoleFixture.h"

#include "engine/physics/Rigidbody.h"

namespace kelvo::test {
namespace {

// Plays whole holes to a chosen stroke count and checks what the controller, the saved data, the
// phase and the sound list report. Tap adds a stroke that stops short and Sink ends the hole, so n
// taps and a sink make n + 1 strokes. The rows give the stroke thresholds, and their last entry is
// the stroke limit. Results are read after WaitClear, once the result phase has begun.
constexpr StrokeThresholds kRow1{1, 2, 3, 4};
constexpr StrokeThresholds kRow2{2, 3, 4, 5};
constexpr StrokeThresholds kRow3{3, 4, 5, 7};

TEST_F(HoleFixture, RowOneHoleInOneEarnsThreeStars) {
  Open(Options(5, kRow1));
  Sink();
  ASSERT_TRUE(WaitClear());
  EXPECT_EQ(gc()->currentStrokes, 1);
  EXPECT_EQ(gc()->earnStars, 3);
  // The saved data counts levels from 0, so level 5 is index 4.
  EXPECT_EQ(dm()->GetOpenFlagAndStars(4), 3);
  EXPECT_EQ(dm()->GetStrokes(4), 1);
  EXPECT_EQ(CountSound("ClearParticle3"), 1);
}

TEST_F(HoleFixture, RowOneFourStrokesClearWithNoStarsAndOpenTheNextLevel) {
  Open(Options(5, kRow1));
  // The flag is -2 for a locked level, -1 for an open one not yet cleared, and 0 to 3 for the
  // stars of a cleared one.
  ASSERT_EQ(dm()->GetOpenFlagAndStars(5), -2) << "level 6 starts locked";
  for (int i = 0; i < 3; ++i) Tap();
  ASSERT_EQ(gc()->currentStrokes, 3);
  Sink();
  ASSERT_TRUE(WaitClear());
  EXPECT_EQ(gc()->earnStars, 0);
  EXPECT_EQ(dm()->GetOpenFlagAndStars(4), 0) << "cleared, with no stars";
  EXPECT_EQ(dm()->GetStrokes(4), 4);
  EXPECT_EQ(dm()->GetOpenFlagAndStars(5), -1) << "level 6 is open";
  EXPECT_EQ(CountSound("ClearParticle1") + CountSound("ClearParticle2") + CountSound("ClearParticle3"), 0);
}

TEST_F(HoleFixture, RowThreeSeventhStrokeAtRestIsGameOver) {
  Open(Options(5, kRow3));
  for (int i = 0; i < 6; ++i) Tap();
  EXPECT_FALSE(gc()->result.IsGameOverShown()) << "6 strokes leave one to play";
  ASSERT_TRUE(gc()->IsAcceptingShot());
  gc()->SetBallCameraYaw(YawToCup());
  gc()->Shot(kMinShotPower);
  // No further stroke is accepted after the limit, so this wait ends through the game-over screen.
  ASSERT_TRUE(WaitStrokeEnd());
  EXPECT_TRUE(gc()->result.IsGameOverShown());
  EXPECT_EQ(hole_app::CurrentPhase(), GamePhase::GameOver);
  EXPECT_FALSE(gc()->IsAcceptingShot());
  EXPECT_EQ(CountSound("GameOver"), 0) << "the sound follows 0.3 s later";
  Run(0.4f);
  EXPECT_EQ(CountSound("GameOver"), 1);
  // The level was played directly in a fresh data folder, so its flag is still the locked value;
  // only a clear would change it.
  EXPECT_EQ(dm()->GetOpenFlagAndStars(4), -2) << "a lost hole records nothing";
}

// The counterpart of the game over above: the limit stroke still counts as a clear when it drops
// in.
TEST_F(HoleFixture, RowThreeSeventhStrokeThatDropsInEarnsNoStars) {
  Open(Options(5, kRow3));
  for (int i = 0; i < 6; ++i) Tap();
  Sink();
  ASSERT_TRUE(WaitClear());
  EXPECT_EQ(gc()->currentStrokes, 7);
  EXPECT_EQ(gc()->earnStars, 0);
  EXPECT_FALSE(gc()->result.IsGameOverShown());
  EXPECT_EQ(dm()->GetOpenFlagAndStars(4), 0);
}

TEST_F(HoleFixture, TwoOutOfBoundsWithoutAStrokePutTheBallOnTheTeeAndSoundOnce) {
  Open(Options(5, kRow3));
  const glm::vec3 tee = gc()->objBallStartPoint->transform()->position();
  Tap();
  const glm::vec3 rested = ball()->transform()->position();
  ASSERT_GT(glm::length(rested - tee), 0.05f) << "the tap must move the ball off the tee";
  gc()->SetBallCameraYaw(YawToCup());
  gc()->Shot(kMinShotPower);
  // Lets the stroke get under way, so the ball goes out while it is moving and not from rest.
  Run(0.1f);
  ball()->BallOut();  // what the out-of-bounds zones call
  EXPECT_EQ(gc()->cntOBSeq, 1);
  EXPECT_NEAR(ball()->transform()->position().z, rested.z, 0.05f) << "first return: the last shot position";
  // With no stroke in between, the sequence count goes from 1 to 2, and the ball returns to the
  // tee instead of the last shot position.
  ball()->BallOut();  // out again before a new stroke
  EXPECT_EQ(gc()->cntOBSeq, 2);
  const glm::vec3 p = ball()->transform()->position();
  // Only x and z are compared, since the ball is dropped and still has to settle in height.
  EXPECT_NEAR(p.x, tee.x, 1e-4f);
  EXPECT_NEAR(p.z, tee.z, 1e-4f);
  EXPECT_EQ(CountSound("OB"), 1);
  EXPECT_EQ(gc()->currentStrokes, 2) << "no penalty stroke, the stroke stays counted";
  ASSERT_TRUE(WaitAccepting()) << "the dropped ball settles and reports rest";
  EXPECT_NEAR(ball()->transform()->position().z, tee.z, 0.1f);
}

TEST_F(HoleFixture, OutOfBoundsOnTheLimitStrokeOpensGameOverWithoutItsSound) {
  Open(Options(5, kRow1));
  for (int i = 0; i < 3; ++i) Tap();
  gc()->SetBallCameraYaw(YawToCup());
  gc()->Shot(kMinShotPower);
  ASSERT_EQ(gc()->currentStrokes, 4);
  // Too short for the ball to come to rest, so the game over has to come from BallOut.
  Run(0.1f);
  ball()->BallOut();
  EXPECT_TRUE(gc()->result.IsGameOverShown());
  EXPECT_EQ(hole_app::CurrentPhase(), GamePhase::GameOver);
  // Well past the 0.3 s after which a game over at rest plays its sound.
  Run(1.0f);
  EXPECT_EQ(CountSound("GameOver"), 0);
  EXPECT_EQ(CountSound("OB"), 1);
  // A ball that falls off after the hole is lost goes back to the tee quietly.
  ball()->BallOut();
  EXPECT_EQ(CountSound("OB"), 1);
  EXPECT_NEAR(ball()->transform()->position().z, gc()->objBallStartPoint->transform()->position().z, 1e-4f);
}

TEST_F(HoleFixture, BonusPointsOfAFirstClearAndOfAWorseReplay) {
  Open(Options(7, kRow2));
  Tap();
  Sink();
  ASSERT_TRUE(WaitClear());
  EXPECT_EQ(gc()->currentStrokes, 2);
  EXPECT_EQ(gc()->bonusGagePlusValue, 8) << "(5 - 2) * 2 + 2";
  // The data folder outlives the simulator, so the second hole starts with the best of 2 strokes
  // on record.
  Close();

  Open(Options(7, kRow2));
  Tap();
  Tap();
  Sink();
  ASSERT_TRUE(WaitClear());
  EXPECT_EQ(gc()->currentStrokes, 3);
  // A first clear is measured against the last threshold, a replay against the best so far: (2 -
  // 3) * 2 = -2, which becomes 0.
  EXPECT_EQ(gc()->bonusGagePlusValue, 0) << "(2 - 3) * 2 is raised to 0";
  EXPECT_FALSE(gc()->isBestStrokesResult);
  EXPECT_EQ(dm()->GetStrokes(6), 2) << "the best stays";
}

// The parameters are the strokes to play and whether the mission should then be cleared.
class MissionHole : public HoleFixture, public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(MissionHole, TargetThreeIsClearedInThreeNotInFour) {
  const auto [strokes, cleared] = GetParam();
  SimOptions o = Options(9, kRow3);
  o.missionTarget = 3;
  o.missionReward = 2;
  Open(o);
  // Read after the hole has opened, so the difference below holds just what the clear gave.
  const int ticketsBefore = dm()->playerData.ticketsfree;
  for (int i = 1; i < strokes; ++i) Tap();
  Sink();
  ASSERT_TRUE(WaitClear());
  ASSERT_EQ(gc()->currentStrokes, strokes);
  ASSERT_TRUE(gc()->missionData.has_value());
  EXPECT_EQ(gc()->missionData->isCleared, cleared);
  EXPECT_EQ(dm()->playerData.hashClearedMissionID.count(1), cleared ? 1u : 0u);
  EXPECT_EQ(dm()->playerData.ticketsfree - ticketsBefore, cleared ? 2 : 0);
  EXPECT_GE(dm()->GetOpenFlagAndStars(8), 0) << "the level is cleared either way";
}

// One case lands on the target of 3 and the other is one over it, still within the row's limit of
// 7.
INSTANTIATE_TEST_SUITE_P(Strokes, MissionHole,
                         ::testing::Values(std::make_pair(3, true), std::make_pair(4, false)));

TEST_F(HoleFixture, ReadyToShotAfterCupInChangesNothing) {
  Open(Options(5, kRow3));
  Sink();
  ASSERT_EQ(gc()->gameState, GameState::BallInCup);
  const int strokes = gc()->currentStrokes;
  // Called by hand to stand for a rest report that arrives after the cup-in; it must not reopen
  // the shot input.
  gc()->ReadyToShot();
  EXPECT_EQ(gc()->gameState, GameState::BallInCup);
  EXPECT_FALSE(gc()->IsShotInputShown());
  gc()->CupIn();  // a repeated cup-in is ignored as well
  ASSERT_TRUE(WaitClear());
  EXPECT_EQ(gc()->currentStrokes, strokes);
  EXPECT_EQ(gc()->gameState, GameState::BallInCup);
  EXPECT_EQ(CountSound("ClearParticle3"), 1);
}

TEST_F(HoleFixture, PhysicsStepIsAccurateFromTheShotUntilTheBallIsSlow) {
  Open(Options(5, kRow3));
  EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
  gc()->SetBallCameraYaw(YawToCup());
  gc()->Shot(CupPower());
  // The finer step is set inside Shot, before the first frame of the stroke.
  EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.008f);
  // Frame by frame: the step stays accurate while the ball is fast and goes back to normal in
  // the first frame that finds it below 4 units per second.
  float lastSpeed = 0.0f;
  bool switched = false;
  for (int frame = 0; frame < 600 && !switched; ++frame) {
    // Taken before the frame, because the frame decides on the speed it finds. If the step is
    // still 0.008 afterwards, this speed must have been at least 4.
    lastSpeed = glm::length(ball()->GetBallVelocity());
    sim_->StepFrame();
    if (engine::Time::fixedDeltaTime() == 0.02f) switched = true;
    else ASSERT_GE(lastSpeed, 4.0f) << "still accurate although the ball was slow";
  }
  // The loop also ends after 600 frames, which is 10 seconds, so the switch itself has to be
  // checked.
  ASSERT_TRUE(switched);
  EXPECT_LT(glm::length(ball()->GetBallVelocity()), 4.0f);
  // Not raised again until the next shot.
  Run(1.0f);
  EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
}

TEST_F(HoleFixture, LevelHundredFirstClearSetsTheMessageFlagOnlyOnce) {
  {
    SimOptions o = Options(100, kRow3);
    Open(o);
    // Opens indices 0 to 99, which are levels 1 to 100. Level 101 stays locked, so the clear below
    // is the one that opens it.
    for (int i = 0; i < 100; ++i) dm()->UnlockLevel(i);
    ASSERT_EQ(dm()->GetMaxOpenHoleNumber(), 100);
    Sink();
    ASSERT_TRUE(WaitClear());
    EXPECT_TRUE(gc()->isShowLv100ClearMsg);
    EXPECT_EQ(dm()->GetMaxOpenHoleNumber(), 101);
    Close();
  }
  // The same data folder is used again, so level 101 is open before this clear and the message is
  // not due.
  Open(Options(100, kRow3));
  Sink();
  ASSERT_TRUE(WaitClear());
  EXPECT_FALSE(gc()->isShowLv100ClearMsg) << "level 101 was already open";
}

}  // namespace
}  // namespace kelvo::test
