/*
 * Drives the ball through its own methods and through engine steps, then checks velocity,
 * position, collider choice and the controller's counts. The cases that call FixedUpdate directly
 * watch one pass of the path cast or the seam correction, with no simulation moving the ball in
 * between; the ones using Run, RunUntil or RunFrames let the physics act. SpawnBall already
 * advances the engine two fixed steps, so the position and speed under test have to be set after
 * it. PathCastTest and SeamTest put one box and one ball into a known state through their Setup.
 */
#include "BallFixture.h"

#include <cmath>

using namespace btest;

namespace {
constexpr glm::vec3 kZ{0, 0, 1};
}

TEST_F(BallTest, TemplateSetsUpMaterialsMasksAndColliderGroups) {
  BallBase* b = SpawnBall({0, 1, 0});
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->gameObject()->tag, "ball");
  ASSERT_EQ(b->collidersThis.size(), 2u);
  EXPECT_NEAR(b->radius, 0.25f - 0.0001f, 1e-6f);
  // 33280 is 32768 + 512, bits 15 and 9: the layers of the walls and greens in these tests. 1024
  // is bit 10, the layer of the connection colliders.
  EXPECT_EQ(b->maskForCast, 33280);
  EXPECT_EQ(b->maskForConn, 1024);
  // Slow or placed: the normal colliders only.
  EXPECT_FALSE(b->collidersThis[0]->enabled());
  EXPECT_TRUE(b->collidersThis[1]->enabled());
  // Each collider has its own copy of the ball's material.
  EXPECT_NE(b->collidersThis[0]->sharedMaterial(), b->collidersThis[1]->sharedMaterial());
  EXPECT_FLOAT_EQ(b->collidersThis[0]->materialValues().bounciness, b->bounciness);
  EXPECT_EQ(b->collidersThis[1]->materialValues().bounceCombine, b->bounceCombine);
  b->SetColliderTopSphere(true);
  EXPECT_TRUE(b->collidersThis[0]->enabled());
  EXPECT_FALSE(b->collidersThis[1]->enabled());
}

TEST_F(BallTest, SettleCastPutsASpawnedBallOnTheSurfaceBelow) {
  // The floor must exist before SpawnBall, because the settle cast runs inside the steps that
  // SpawnBall makes.
  Green();
  BallBase* b = SpawnBall({0, 0.6f, 0});
  // The cast sphere has the full radius 0.25: from 0.6 down to the floor at 0 it moves 0.35.
  EXPECT_NEAR(b->transform()->position().y, 0.25f, 0.01f);
  EXPECT_EQ(ctrl->ready, 0);
}

TEST_F(BallTest, HitAddsAnImpulseAlongTheNormalisedDirection) {
  BallBase* b = SpawnBall({0, 5, 0});
  b->ballRigidBody->SetUseGravity(false);
  b->powerUpMultiple = 1.5f;
  // The direction has length 10 but counts as a unit vector, so the impulse is 4 × 1.5 = 6. The
  // second hit gives 2 × 1.5 = 3 along x and leaves z alone.
  b->HitBall({0, 0, 10}, 4.0f);
  EXPECT_TRUE(b->isMoving);
  EXPECT_NEAR(b->GetBallVelocity().z, 6.0f, 1e-5f);
  EXPECT_EQ(b->prevVelocity, b->GetBallVelocity());
  b->HitBall({3, 0, 0}, 2.0f);  // adds to what it has
  EXPECT_NEAR(b->GetBallVelocity().x, 3.0f, 1e-5f);
  EXPECT_NEAR(b->GetBallVelocity().z, 6.0f, 1e-5f);
  const glm::vec3 before = b->GetBallVelocity();
  b->HitBall({0, 0, 0.000001f}, 100.0f);  // too short a direction: no change, still moving
  EXPECT_EQ(b->GetBallVelocity(), before);
  EXPECT_TRUE(b->isMoving);
  b->StopBall();
  EXPECT_EQ(b->GetBallVelocity(), glm::vec3(0));
}

// A fast ball short of a wall on layer 15: one step's travel would end inside it.
class PathCastTest : public BallTest {
 protected:
  // The wall's name is a parameter because the cast treats obstacles differently by name. The ball
  // ends at z = 1.65, with its front at 1.9. Position and hit come after SpawnBall, whose steps
  // would otherwise move the ball on.
  BallBase* Setup(const std::string& wallName) {
    Box(wallName, {0, 0.25f, 2.0f + 0.5f}, {4, 2, 1}, 15);  // face at z = 2
    ball = SpawnBall({0, 0.25f, 0});
    ball->ballRigidBody->SetUseGravity(false);
    // Speed 10 (|v|² = 100 > 10): 0.2 units per 0.02 s step. Gap to the wall 0.1.
    ball->transform()->SetPosition({0, 0.25f, 2.0f - 0.25f - 0.1f});
    ball->HitBall(kZ, 10.0f);
    return ball;
  }
  float Z() const { return ball->transform()->position().z; }
  BallBase* ball = nullptr;
};

TEST_F(PathCastTest, PullsBackSoTheStepEndsAtTheWallThenSkipsOneCast) {
  Setup("Wall");
  const float z0 = Z();
  // Called by hand, so the body does not travel and a change in z can only be the pull-back: 1.65
  // becomes 1.55, and 1.55 + 0.2 + 0.25 = 2.
  ball->FixedUpdate();
  EXPECT_TRUE(ball->collidersThis[0]->enabled());  // fast: the top sphere
  EXPECT_TRUE(ball->skipChekcCollision);
  // Pulled back by moveDistance − hitDistance = 0.2 − 0.1.
  EXPECT_NEAR(Z(), z0 - 0.1f, 2e-3f);
  // The step's own move of 0.2 then ends touching the wall.
  EXPECT_NEAR(Z() + 0.2f + 0.25f, 2.0f, 2e-3f);
  // The next fast step does no cast.
  ball->transform()->SetPosition({0, 0.25f, z0});
  // The flag left by the first pass is used up here. The ball is back at the same gap, so an
  // unchanged z shows that no cast was made.
  ball->FixedUpdate();
  EXPECT_FALSE(ball->skipChekcCollision);
  EXPECT_NEAR(Z(), z0, 1e-6f);
  // The one after casts again.
  ball->FixedUpdate();
  EXPECT_TRUE(ball->skipChekcCollision);
  EXPECT_NEAR(Z(), z0 - 0.1f, 2e-3f);
}

TEST_F(PathCastTest, HalfRateHalvesThePullBack) {
  Setup("Wall");
  // The factor scales the pull-back: 0.5 × (0.2 − 0.1) = 0.05, so z goes from 1.65 to 1.60.
  ball->reduceVelocityByCollider = 0.5f;
  const float z0 = Z();
  ball->FixedUpdate();
  EXPECT_NEAR(Z(), z0 - 0.05f, 2e-3f);
}

TEST_F(PathCastTest, RotatingSegmentsAreNotPulledBackFromAndDoNotSkip) {
  Setup("Roto3r");
  const float z0 = Z();
  ball->FixedUpdate();
  EXPECT_FALSE(ball->skipChekcCollision);
  EXPECT_NEAR(Z(), z0, 1e-6f);
}

TEST_F(PathCastTest, ExactlyTenIsStillTheSlowPath) {
  Setup("Wall");
  ball->StopBall();
  ball->ballRigidBody->SetVelocity({0, 0, std::sqrt(10.0f)});
  // The threshold is taken from the velocity itself, since the square of a float root of 10 need
  // not be exactly 10. Equality is then exact, and the comparison has to be strict for the ball to
  // stay on the slow path.
  ball->minSqrMagnitudeForCastingRay = glm::dot(ball->GetBallVelocity(), ball->GetBallVelocity());
  const float z0 = Z();
  ball->FixedUpdate();
  EXPECT_FALSE(ball->collidersThis[0]->enabled());
  EXPECT_FALSE(ball->skipChekcCollision);
  EXPECT_NEAR(Z(), z0, 1e-6f);
}

// A connection collider on layer 10 with its up axis along world x, under the ball.
class SeamTest : public BallTest {
 protected:
  void Setup(glm::vec3 prevV, glm::vec3 nowV) {
    Box("Conn", {0, 0.25f, 0}, {0.1f, 1.0f, 1.0f}, 10, nullptr, {0, 0, -90});
    ball = SpawnBall({0, 0.25f, 0});
    ball->ballRigidBody->SetUseGravity(false);
    // HitBall sets isMoving but also writes the velocity and prevVelocity, so both are overwritten
    // after it. prevPos stays at the joint while the transform is moved off it, which tells a
    // placement from prevPos apart from one based on the current position.
    ball->HitBall(kZ, 1.0f);
    ball->ballRigidBody->SetVelocity(nowV);
    ball->prevVelocity = prevV;
    ball->prevPos = {0, 0.25f, 0};
    ball->transform()->SetPosition({0, 0.4f, 0.1f});  // where the kick put it
  }
  BallBase* ball = nullptr;
};

TEST_F(SeamTest, KickUpwardAtAJointIsUndoneAndTheBallKeepsItsLine) {
  Setup({0, 0, 8}, {0, 1, 8});
  ball->FixedUpdate();
  EXPECT_EQ(ball->GetBallVelocity(), glm::vec3(0, 0, 8));
  // The ball is placed one step on from prevPos with the restored velocity, at (0, 0.25, 0.16),
  // not moved on from the kicked position.
  const glm::vec3 want = glm::vec3(0, 0.25f, 0) + glm::vec3(0, 0, 8) * 0.02f;
  EXPECT_NEAR(glm::distance(ball->transform()->position(), want), 0.0f, 1e-5f);
  EXPECT_EQ(ball->prevVelocity, glm::vec3(0, 0, 8));
}

TEST_F(SeamTest, SmallOrSharpChangesKeepTheVelocityButStillPlaceTheBall) {
  // Turned back (q below 0.5), and kicked with a vertical speed of only 0.1.
  for (glm::vec3 now : {glm::vec3(0, 8, -4), glm::vec3(0, 0.1f, 4)}) {
    SCOPED_TRACE(now.y);
    Setup({0, 0, 8}, now);
    ball->FixedUpdate();
    EXPECT_EQ(ball->GetBallVelocity(), now);
    EXPECT_NEAR(glm::distance(ball->transform()->position(), glm::vec3(0, 0.25f, 0) + now * 0.02f), 0.0f, 1e-5f);
    Object::Destroy(ball->gameObject());
    Object::Destroy(GameObject::Find("Conn"));
    // This step lets the destroys take effect before Setup builds the next ball and joint.
    engine.Step(0.02f);
  }
}

TEST_F(SeamTest, StraightRollingAlongTheJointChangesNothing) {
  // With equal velocities the position is not rewritten either, so the ball stays at the offset
  // that Setup gave it.
  Setup({0, 0, 8}, {0, 0, 8});
  ball->FixedUpdate();
  EXPECT_EQ(ball->GetBallVelocity(), glm::vec3(0, 0, 8));
  EXPECT_NEAR(glm::distance(ball->transform()->position(), glm::vec3(0, 0.4f, 0.1f)), 0.0f, 1e-6f);
}

TEST_F(SeamTest, NoCorrectionAwayFromAJoint) {
  Setup({0, 0, 8}, {0, 1, 8});
  // The ball itself still overlaps the joint at x = 0; only prevPos is moved away. The search for
  // a joint therefore goes by the previous position.
  ball->prevPos = {3, 0.25f, 0};
  ball->FixedUpdate();
  EXPECT_EQ(ball->GetBallVelocity(), glm::vec3(0, 1, 8));
}

TEST_F(BallTest, RestCheckReportsOnceWhenTheBodySleeps) {
  Green();
  BallBase* b = SpawnBall({0, 0.25f, 0});
  b->HitBall(kZ, 2.0f);
  Run(0.1f);
  EXPECT_EQ(ctrl->ready, 0);
  EXPECT_TRUE(b->isMoving);
  ASSERT_TRUE(RunUntil([&] { return ctrl->ready > 0; }, 10.0f));
  EXPECT_FALSE(b->isMoving);
  EXPECT_EQ(b->GetBallVelocity(), glm::vec3(0));
  EXPECT_TRUE(b->ballRigidBody->IsSleeping());
  // Another 25 steps at rest must not raise the count, or one stroke would be reported twice.
  Run(0.5f);
  EXPECT_EQ(ctrl->ready, 1);
}

TEST_F(BallTest, DropAfterAReturnFallsSettlesAndRestoresTheBounceMode) {
  Green();
  BallBase* b = SpawnBall({0, 0.25f, 0});
  // Maximum differs from the Average used during a drop, so both the switch and the later restore
  // can be seen on the colliders.
  b->bounceCombine = PhysicsMaterialCombine::Maximum;
  b->SetPhysicMateraBounceCombineRestore();
  bool logged = false;
  *kelvo::PhysicsDataLink::Get().IsLogPosRecording = true;
  kelvo::PhysicsDataLink::Get().AddBallPosLog = [&](float, float, float) { logged = true; };
  b->isInCup = true;
  b->transform()->SetPosition({1, 0.25f + 0.4f, 2});
  // Stopping first removes sideways speed, so the ball falls straight and x stays at 1.
  b->StopBall();
  b->DropBall();
  EXPECT_TRUE(b->isDropBall);
  EXPECT_TRUE(b->isMoving);
  EXPECT_FALSE(b->isInCup);
  for (auto* c : b->collidersThis) EXPECT_EQ(c->materialValues().bounceCombine, PhysicsMaterialCombine::Average);
  ASSERT_TRUE(RunUntil([&] { return ctrl->ready > 0; }, 5.0f));
  EXPECT_FALSE(b->isDropBall);
  EXPECT_NEAR(b->transform()->position().y, 0.25f, 0.01f);
  EXPECT_NEAR(b->transform()->position().x, 1.0f, 0.01f);
  for (auto* c : b->collidersThis) EXPECT_EQ(c->materialValues().bounceCombine, PhysicsMaterialCombine::Maximum);
  EXPECT_FALSE(logged);  // drops are never logged
}

TEST_F(BallTest, PositionLogTakesEveryFourthStepOfAShot) {
  Green();
  BallBase* b = SpawnBall({0, 0.25f, 0});
  std::vector<glm::vec3> samples;
  *kelvo::PhysicsDataLink::Get().IsLogPosRecording = true;
  kelvo::PhysicsDataLink::Get().AddBallPosLog = [&](float x, float y, float z) { samples.push_back({x, y, z}); };
  b->HitBall(kZ, 3.0f);
  // A frame here is as long as the fixed step, so frames count steps. Samples fall on steps 4, 8
  // and 12: none after 3, one after 4, three after 12.
  engine.RunFrames(3, 0.02f);
  EXPECT_TRUE(samples.empty());
  engine.RunFrames(1, 0.02f);
  ASSERT_EQ(samples.size(), 1u);
  engine.RunFrames(8, 0.02f);
  EXPECT_EQ(samples.size(), 3u);
}

TEST_F(BallTest, CollisionModeSwitchesOnlyBelowTheBorderSpeed) {
  BallBase* b = SpawnBall({0, 5, 0});
  b->ballRigidBody->SetUseGravity(false);
  EXPECT_EQ(b->ballRigidBody->collisionDetectionMode(), CollisionDetectionMode::Continuous);
  // A speed equal to the border of 5 does not switch the mode; 3 does.
  b->ballRigidBody->SetVelocity({5, 0, 0});
  b->SetCollisionDetectionMode(CollisionDetectionMode::Discrete, 5.0f);
  EXPECT_EQ(b->ballRigidBody->collisionDetectionMode(), CollisionDetectionMode::Continuous);
  b->ballRigidBody->SetVelocity({3, 0, 0});
  b->SetCollisionDetectionMode(CollisionDetectionMode::Discrete, 5.0f);
  EXPECT_EQ(b->ballRigidBody->collisionDetectionMode(), CollisionDetectionMode::Discrete);
}

TEST_F(BallTest, CupInActsOnceAndOutOfBoundsStopsTheStroke) {
  BallBase* b = SpawnBall({0, 5, 0});
  b->CupIn();
  b->CupIn();
  EXPECT_EQ(ctrl->cup, 1);
  EXPECT_TRUE(b->isInCup);
  // The hit sets isMoving again, so the false after BallOut is BallOut's own work.
  b->HitBall(kZ, 1.0f);
  b->BallOut();
  EXPECT_FALSE(b->isMoving);
  EXPECT_EQ(ctrl->out, 1);
  // A destroyed controller is not called.
  Object::Destroy(ctrl->gameObject());
  engine.Step(0.02f);
  b->BallOut();
}
