/*
 * Builds small scenes of colliders and trigger volumes and checks what the components on them do
 * to a ball: cup-ins, out-of-bounds reports, swapped surfaces, changed collision detection and
 * colliders switched off. A typical test places its volumes, spawns and hits the ball, then steps
 * the simulation until a condition holds. Outcomes are read from the counters and times in ctrl,
 * from the ball itself and from PhysicsDataLink, whose flags and sound callbacks the components
 * and the tests share. Delays are measured from the step in which the first contact shows.
 */
#include "BallFixture.h"
#include "game/physics/zones/Zones.h"

using namespace btest;
using namespace kelvo;

namespace {
// A cup: a trigger volume below the green's hole, with a floor under it.
HoleTrigger* MakeCupVolume(BallTest& t, GameObject*& volume) {
  volume = GameObject::Create("CupVolume");
  // A centre at 0.3 with a height of 0.6 makes the volume reach from y = 0 to y = 0.6.
  volume->transform()->SetPosition({0, 0.3f, 0});
  auto* c = volume->AddComponent<BoxCollider>();
  c->SetSize({1, 0.6f, 1});
  c->SetIsTrigger(true);
  (void)t;
  return volume->AddComponent<HoleTrigger>();
}
}  // namespace

TEST_F(BallTest, CupJudgesABallThatStaysInAfterTheDelay) {
  Green();
  GameObject* vol = nullptr;
  HoleTrigger* cup = MakeCupVolume(*this, vol);
  std::vector<std::string> sounds;
  // Starts and stops go into one list with a prefix, so a single comparison checks their order as
  // well as their names.
  PhysicsDataLink::Get().PlaySE = [&](const char* n) { sounds.push_back(std::string("play:") + n); };
  PhysicsDataLink::Get().StopSE = [&](const char* n) { sounds.push_back(std::string("stop:") + n); };
  BallBase* b = SpawnBall({0, 1.5f, 0});
  double entered = -1;
  ASSERT_TRUE(RunUntil([&] { return cup->objEntered.Get() != nullptr; }, 2.0f));
  entered = Time::timeAsDouble();
  EXPECT_EQ(sounds, (std::vector<std::string>{"play:BallCupIn"}));
  ASSERT_TRUE(RunUntil([&] { return ctrl->cup > 0; }, 2.0f));
  // The tolerance is just over one 0.02 s step, since both moments are only seen at step
  // boundaries.
  EXPECT_NEAR(ctrl->cupAt - entered, 0.2, 0.021);
  EXPECT_TRUE(b->isInCup);
  // Longer than two more delays of 0.2 s, so a ball still lying in the cup would show a repeated
  // report as a count of 2.
  Run(0.5f);
  EXPECT_EQ(ctrl->cup, 1);
}

TEST_F(BallTest, BallRollingOverTheCupInsideTheDelayDoesNotCount) {
  Green();
  GameObject* vol = nullptr;
  HoleTrigger* cup = MakeCupVolume(*this, vol);
  std::vector<std::string> sounds;
  PhysicsDataLink::Get().PlaySE = [&](const char* n) { sounds.push_back(std::string("play:") + n); };
  PhysicsDataLink::Get().StopSE = [&](const char* n) { sounds.push_back(std::string("stop:") + n); };
  // Cutting the depth from 1 to 0.4 leaves the volume only from z = -0.2 to z = 0.2, short enough
  // to cross before the 0.2 s delay is over.
  vol->GetComponent<BoxCollider>()->SetSize({1, 0.6f, 0.4f});
  BallBase* b = SpawnBall({0, 0.25f, -2});
  b->HitBall({0, 0, 1}, 10.0f);  // inside the volume for about 0.1 s
  Run(1.5f);
  EXPECT_EQ(ctrl->cup, 0);
  EXPECT_FALSE(cup->objEntered);
  EXPECT_EQ(sounds, (std::vector<std::string>{"play:BallCupIn", "stop:BallCupIn"}));
}

TEST_F(BallTest, OutOfBoundsFloorReportsOnceHalfASecondAfterTheFirstContact) {
  // The floor's top is at -3 + 0.5 = -2.5 and the volume reaches from -1.6 to -0.6. A ball at -2.2
  // starts in the gap, so it touches the floor before it can enter the volume.
  auto* ob = Box("OBFloor", {0, -3, 0}, {30, 1, 30}, 0);
  ob->AddComponent<OBCollision>();
  auto* pit = Trigger("OutArea", {0, -1.1f, 0}, {30, 1, 30});
  pit->AddComponent<OutTrigger>();
  BallBase* b = SpawnBall({0, -2.2f, 0});  // below the volume, about to land on the floor
  b->HitBall({0, -1, 0}, 0.1f);
  double touched = -1;
  ASSERT_TRUE(RunUntil([&] { return *PhysicsDataLink::Get().isOBOBCollision; }, 2.0f));
  touched = Time::timeAsDouble();
  // Thrown back up through the out-of-bounds volume while the collision is pending.
  b->ballRigidBody->SetVelocity({0, 8, 0});
  ASSERT_TRUE(RunUntil([&] { return ctrl->out > 0; }, 2.0f));
  // At 8 units/s the ball is back in the volume after roughly 0.1 s. A report made by the volume
  // would come far too early for this check, so the pending collision has to be the one that
  // reports.
  EXPECT_NEAR(ctrl->outAt - touched, 0.5, 0.021);
  Run(0.2f);  // (the ball is still in the air; the controller would return it now)
  EXPECT_EQ(ctrl->out, 1);
  EXPECT_FALSE(*PhysicsDataLink::Get().isOBOBCollision);
}

TEST_F(BallTest, RedoWithinTheDelayCancelsTheOutOfBoundsReport) {
  auto* ob = Box("OBFloor", {0, -0.5f, 0}, {30, 1, 30}, 0);
  ob->AddComponent<OBCollision>();
  // Reaches from x = 25 to x = 55, so the ball dropped at x = 0 never touches it.
  auto* ob2 = Box("OBFloor2", {40, -0.5f, 0}, {30, 1, 30}, 0);
  ob2->AddComponent<OBCollision>();
  SpawnBall({0, 1.0f, 0});
  ASSERT_TRUE(RunUntil([&] { return *PhysicsDataLink::Get().isOBOBCollision; }, 2.0f));
  // Still inside the 0.5 s delay, so the report is pending when the redo flag goes up.
  Run(0.3f);
  *PhysicsDataLink::Get().isRedoOrRetry = true;
  // Ends about 1.3 s after the contact, well past the moment the report was due.
  Run(1.0f);
  EXPECT_EQ(ctrl->out, 0);
  EXPECT_FALSE(*PhysicsDataLink::Get().isOBOBCollision);
}

TEST_F(BallTest, OutVolumeSendsTheBallOutAtOnce) {
  auto* pit = Trigger("OutArea", {0, -1.5f, 0}, {10, 2, 10});
  pit->AddComponent<OutTrigger>();
  BallBase* b = SpawnBall({0, 0.5f, 0});
  b->HitBall({0, -1, 0}, 1.0f);
  ASSERT_TRUE(RunUntil([&] { return ctrl->out > 0; }, 2.0f));
  // The volume's top is at -1.5 + 1 = -0.5, so the ball may sink at most 0.2 below it before the
  // report.
  EXPECT_GT(b->transform()->position().y, -0.7f);  // as soon as it entered
  EXPECT_FALSE(b->isMoving);
}

TEST_F(BallTest, DropThatFallsOutEndsWithoutRest) {
  auto* pit = Trigger("OutArea", {0, -2, 0}, {10, 2, 10});
  pit->AddComponent<OutTrigger>();
  BallBase* b = SpawnBall({0, 0.5f, 0});
  b->DropBall();
  ASSERT_TRUE(RunUntil([&] { return ctrl->out > 0; }, 2.0f));
  // Time for a late rest report to arrive, which would raise ctrl->ready.
  Run(1.0f);
  EXPECT_EQ(ctrl->ready, 0);
}

TEST_F(BallTest, MaterialSwapZoneSwapsAndRestoresSurfaceAndRate) {
  auto* floor = Green();
  auto* target = floor->GetComponent<BoxCollider>();
  // Taken before the zone can act, as the reference for the restore check at the end.
  const auto original = target->sharedMaterial();
  auto* zoneObj = Trigger("Zone", {0, 0.3f, 3}, {4, 0.6f, 2});
  auto* zone = zoneObj->AddComponent<ChangeColliderArea>();
  zone->targetMeshCollider = target;
  PhysicsMaterial sand;
  sand.dynamicFriction = 1.0f;
  sand.rollingFriction = 0.05f;
  zone->toPhysicMaterial = PhysicsMaterial::Make(sand);
  zone->reduceVelocityRate = 0.5f;
  BallBase* b = SpawnBall({0, 0.25f, 0});
  b->HitBall({0, 0, 1}, 9.0f);
  ASSERT_TRUE(RunUntil([&] { return b->reduceVelocityByCollider != 1.0f; }, 2.0f));
  EXPECT_FLOAT_EQ(b->reduceVelocityByCollider, 0.5f);
  EXPECT_EQ(target->sharedMaterial(), zone->toPhysicMaterial);
  // The zone covers z = 2 to z = 4, so 4.5 is past its far edge. The second condition ends the
  // wait if the ball comes to rest first.
  ASSERT_TRUE(RunUntil([&] { return b->transform()->position().z > 4.5f || ctrl->ready > 0; }, 5.0f));
  Run(0.1f);
  EXPECT_EQ(target->sharedMaterial(), original);
  EXPECT_FLOAT_EQ(b->reduceVelocityByCollider, 1.0f);
}

TEST_F(BallTest, MaterialSwapZoneWithoutTargetRemovesItself) {
  auto* zoneObj = Trigger("Zone", {0, 0, 0}, {1, 1, 1});
  auto* zone = zoneObj->AddComponent<ChangeColliderArea>();
  engine.Step(0.02f);
  engine.Step(0.02f);
  // The object is asked rather than the zone pointer, which must not be followed once the
  // component is gone.
  EXPECT_EQ(zoneObj->GetComponent<ChangeColliderArea>(), nullptr);
  (void)zone;
}

TEST_F(BallTest, ZoneAroundTheCupSwitchesASlowBallToDiscrete) {
  Green();
  auto* around = Trigger("Around", {0, 0.5f, 3}, {4, 1, 1});
  around->AddComponent<AroundHole>();
  auto* around2 = Trigger("Around2", {0, 0.5f, 12}, {4, 1, 1});
  around2->AddComponent<AroundHole>();
  BallBase* b = SpawnBall({0, 0.25f, 0});
  b->HitBall({0, 0, 1}, 12.0f);  // passes the first zone well above 5 units/s
  // The first zone ends at z = 3.5, so the ball has gone all the way through it when the mode is
  // checked.
  ASSERT_TRUE(RunUntil([&] { return b->transform()->position().z > 4.0f; }, 2.0f));
  EXPECT_GT(glm::length(b->GetBallVelocity()), 5.0f);
  EXPECT_EQ(b->ballRigidBody->collisionDetectionMode(), CollisionDetectionMode::Continuous);
  b->StopBall();
  b->transform()->SetPosition({0, 0.25f, 10});
  b->HitBall({0, 0, 1}, 3.0f);
  // The second zone covers z = 11.5 to 12.5, so at z = 12 the ball is still inside it when the
  // mode is read.
  ASSERT_TRUE(RunUntil([&] { return b->transform()->position().z > 12.0f || ctrl->ready > 0; }, 8.0f));
  EXPECT_EQ(b->ballRigidBody->collisionDetectionMode(), CollisionDetectionMode::Discrete);
}

TEST_F(BallTest, ConnectionColliderSwitchCollectsWhileLoadingAndTurnsOffForOneFrame) {
  auto* a = Box("PieceA", {0, -0.5f, 0}, {4, 1, 4}, 9);
  auto* bx = Box("PieceB", {4, -0.5f, 0}, {4, 1, 4}, 9);
  Box("Far", {20, -0.5f, 0}, {4, 1, 4}, 9);
  // Covers x = 1.5 to 2.5, across the seam at x = 2 where the two pieces meet. The far piece
  // begins at x = 18 and must not be collected.
  auto* vol = Trigger("Switch", {2, -0.5f, 0}, {1, 0.5f, 1});
  vol->AddComponent<Rigidbody>()->SetIsKinematic(true);
  auto* sw = vol->AddComponent<ConnColliderSwitch>();
  Run(0.3f);
  EXPECT_EQ(vol->GetComponent<Rigidbody>(), nullptr);
  ASSERT_EQ(sw->listConnectedCourseColliders.size(), 2u);
  auto* ca = a->GetComponent<BoxCollider>();
  auto* cb = bx->GetComponent<BoxCollider>();
  // The collider passed in is the one that stays on; the other collected one goes off until the
  // next step.
  sw->OffCollider(ca);
  EXPECT_TRUE(ca->enabled());
  EXPECT_FALSE(cb->enabled());
  engine.Step(0.02f);
  EXPECT_TRUE(cb->enabled());
}
