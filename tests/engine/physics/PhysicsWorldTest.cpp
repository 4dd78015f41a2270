/*
 * Checks the physics layer end to end: a test builds a small scene, advances it in fixed steps,
 * then reads Transforms, velocities, event logs or query results. Tests on the fixture mostly use
 * its engine, while Rebound, MaxUpwardSpeedAcrossTiles and the run lambda build their own so that
 * several simulations can be compared in one test. Expected numbers follow from the shapes: a
 * floor centred at y = -0.5 and 1 high has its top at 0, so a resting ball's y equals its radius.
 * Contact results get tolerances; sleep and repeatability are compared exactly.
 */
#include "PhysicsFixture.h"

#include <cmath>
#include <cstdio>

#include "engine/core/ComponentRegistry.h"
#include <nlohmann/json.hpp>

using namespace ptest;

TEST_F(PhysicsTest, BallFallsRestsAndSleepsWithExactlyZeroVelocity) {
  Box("floor", {0, -0.5f, 0}, {10, 1, 10});
  auto* ball = Ball("ball", {0, 2, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  Run(0.3f);
  EXPECT_LT(ball->transform()->position().y, 2.0f);  // the Transform follows the body
  // Free fall for 0.3 s gives about -9.81 × 0.3 = -2.9, so the bound leaves ample room for drag
  // and step rounding.
  EXPECT_LT(rb->velocity().y, -1.0f);
  Run(4.0f);
  EXPECT_NEAR(ball->transform()->position().y, 0.25f, 0.01f);
  EXPECT_TRUE(rb->IsSleeping());
  // Exact equality is intended: falling asleep has to clear the velocities, not leave a tiny
  // remainder.
  EXPECT_EQ(rb->velocity(), glm::vec3(0));
  EXPECT_EQ(rb->angularVelocity(), glm::vec3(0));
  // Velocity given to a sleeping body is kept (the body wakes).
  rb->SetVelocity({1, 0, 0});
  EXPECT_FALSE(rb->IsSleeping());
  Run(0.1f);
  EXPECT_GT(rb->velocity().x, 0.5f);
}

TEST_F(PhysicsTest, TriggerEnterAndExitReachBothObjects) {
  Box("floor", {0, -0.5f, 0}, {20, 1, 4});
  auto* zone = Box("zone", {0, 0.5f, 0}, {1, 1, 2});
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  auto* zoneLog = zone->AddComponent<EventLog>();
  auto* ball = Ball("ball", {-3, 0.25f, 0});
  auto* ballLog = ball->AddComponent<EventLog>();
  // The zone spans x from -0.5 to 0.5, so a ball of radius 0.25 overlaps it between about -0.75
  // and 0.75. From -3 it has 2.25 units to go before entering.
  ball->GetComponent<Rigidbody>()->SetVelocity({4, 0, 0});
  // Rolling is not damped, which helps the ball keep enough speed to leave the zone on the far
  // side within the run.
  ball->GetComponent<Rigidbody>()->SetAngularDrag(0);
  Run(2.5f);
  EXPECT_GT(ball->transform()->position().x, 1.0f);
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:ball", "exit:ball"}));
  // The ball collides with the floor and passes the zone.
  ASSERT_GE(ballLog->events.size(), 3u);
  // The ball starts with its underside on the floor, so this contact comes well before the zone is
  // reached.
  EXPECT_EQ(ballLog->events[0], "hit:floor");
  // Counted instead of comparing the whole list, so repeated floor contacts would not matter, but
  // a doubled trigger event would.
  EXPECT_EQ(std::count(ballLog->events.begin(), ballLog->events.end(), "enter:zone"), 1);
  EXPECT_EQ(std::count(ballLog->events.begin(), ballLog->events.end(), "exit:zone"), 1);
}

TEST_F(PhysicsTest, DisablingAColliderInsideATriggerSendsExit) {
  auto* zone = Box("zone", {0, 0, 0}, {2, 2, 2});
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  auto* zoneLog = zone->AddComponent<EventLog>();
  auto* ball = Ball("ball", {0, 0, 0});
  // Without gravity the ball stays at the zone's centre, so the exits below can come only from the
  // disabling and the destruction.
  ball->GetComponent<Rigidbody>()->SetUseGravity(false);
  Run(0.1f);
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:ball"}));
  ball->GetComponent<SphereCollider>()->SetEnabled(false);
  // No step runs in between: the exit must be delivered by the time SetEnabled returns.
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:ball", "exit:ball"}));
  ball->GetComponent<SphereCollider>()->SetEnabled(true);
  Run(0.1f);
  EXPECT_EQ(zoneLog->events.back(), "enter:ball");
  Object::Destroy(ball);
  // The exit for a destroyed ball is expected by the end of the next step. EventLog reads the name
  // through the collider, so the collider and its object must still be usable when the event is
  // sent.
  engine.Step(0.02f);
  EXPECT_EQ(zoneLog->events.back(), "exit:ball");
}

TEST_F(PhysicsTest, CollisionEnterCarriesImpactVelocityAndNormal) {
  auto* wall = Box("wall", {2, 0, 0}, {1, 2, 2});
  auto* wallLog = wall->AddComponent<EventLog>();
  auto* ball = Ball("ball", {0, 0, 0});
  ball->GetComponent<Rigidbody>()->SetUseGravity(false);
  ball->GetComponent<Rigidbody>()->SetVelocity({5, 0, 0});
  // The wall's near face is at x = 1.5, so the ball touches it with its centre at 1.25, after 0.25
  // s at 5 units/s. The rest of the run covers the aftermath, in which no second enter may occur.
  Run(0.5f);
  ASSERT_EQ(wallLog->collisions.size(), 1u);
  const Collision& c = wallLog->collisions[0];
  EXPECT_EQ(c.gameObject, ball);
  // This is the speed from before the impact, although the ball has lost nearly all of it by the
  // end of the run. The sign is that of the other object's motion as seen by the receiver: the
  // wall sees the ball coming at +5.
  EXPECT_NEAR(c.relativeVelocity.x, 5.0f, 0.1f);
  ASSERT_EQ(c.contacts.size(), 1u);
  EXPECT_NEAR(c.contacts[0].normal.x, 1.0f, 0.05f);  // from the ball towards the wall
  EXPECT_LT(ball->GetComponent<Rigidbody>()->velocity().x, 0.5f);
}

TEST_F(PhysicsTest, IgnoredLayersPassThroughAndFireNoTriggers) {
  Physics::IgnoreLayerCollision(8, 9, true);
  // Set as (8, 9) and read as (9, 8): the rule has to hold for both orders of the pair.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 0));
  Box("floor9", {0, -0.5f, 0}, {10, 1, 10}, 9);
  auto* zone = Box("zone9", {0, 1, 0}, {2, 0.5f, 2}, 9);
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  auto* zoneLog = zone->AddComponent<EventLog>();
  auto* ball = Ball("ball", {0, 3, 0});
  ball->layer = 8;
  // One second of fall covers about 4.9 units, taking the ball from y = 3 through the zone and on
  // past the floor.
  Run(1.0f);
  EXPECT_LT(ball->transform()->position().y, -0.5f);  // fell through the floor
  EXPECT_TRUE(zoneLog->events.empty());
  // Turning the rule off again lets a new ball land.
  Physics::IgnoreLayerCollision(8, 9, false);
  // At x = 3 the ball is clear of the zone, which ends at x = 1, and drops straight onto the
  // floor.
  auto* ball2 = Ball("ball2", {3, 1, 0});
  ball2->layer = 8;
  Run(1.5f);
  EXPECT_NEAR(ball2->transform()->position().y, 0.25f, 0.02f);
}

TEST_F(PhysicsTest, SphereCastAllCollectsEveryColliderOnceSortedByDistance) {
  Box("far", {6, 0, 0}, {1, 2, 2}, 9);
  Box("near", {3, 0, 0}, {1, 2, 2}, 15);
  // Lies between near and far on a layer that the mask leaves out, so a cast that ignored the mask
  // would return it as the second hit.
  Box("other", {4.5f, 0, 0}, {1, 2, 2}, 3);
  auto* mesh = GameObject::Create("mesh");
  mesh->layer = 9;
  mesh->transform()->SetPosition({8, 0, 0});
  std::vector<glm::vec3> v;
  std::vector<uint32_t> idx;
  BoxTriangles({0, 0, 0}, {1, 2, 2}, v, idx);
  mesh->AddComponent<MeshCollider>()->SetMesh(v, idx);
  auto* trig = Box("trigger", {2, 0, 0}, {0.2f, 2, 2}, 9);
  trig->GetComponent<BoxCollider>()->SetIsTrigger(true);

  // Bit n selects layer n, so this mask takes layers 9 and 15.
  const int mask = (1 << 9) | (1 << 15);
  auto hits = Physics::SphereCastAll({0, 0, 0}, 0.25f, {1, 0, 0}, 20.0f, mask);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider->gameObject()->name, "near");
  // The distance is how far the sphere's centre travels, not where the surface lies: the face is
  // at 3 - 0.5 = 2.5, less the radius 0.25 gives 2.25. In the same way far gives 5.25 and mesh
  // 7.25.
  EXPECT_NEAR(hits[0].distance, 2.25f, 0.02f);
  EXPECT_NEAR(hits[0].normal.x, -1.0f, 0.01f);
  EXPECT_EQ(hits[1].collider->gameObject()->name, "far");
  EXPECT_NEAR(hits[1].distance, 5.25f, 0.02f);
  EXPECT_EQ(hits[2].collider->gameObject()->name, "mesh");  // one entry for the whole mesh
  EXPECT_NEAR(hits[2].distance, 7.25f, 0.02f);
  // Shorter than the first distance: nothing; triggers only on request.
  EXPECT_TRUE(Physics::SphereCastAll({0, 0, 0}, 0.25f, {1, 0, 0}, 2.0f, mask).empty());
  // The trigger's face is at 2 - 0.1 = 1.9, so the sphere touches it after 1.65, within the length
  // of 2.
  auto withTriggers = Physics::SphereCastAll({0, 0, 0}, 0.25f, {1, 0, 0}, 2.0f, mask, true);
  ASSERT_EQ(withTriggers.size(), 1u);
  EXPECT_EQ(withTriggers[0].collider->gameObject()->name, "trigger");
  // A zero direction finds nothing.
  EXPECT_TRUE(Physics::SphereCastAll({0, 0, 0}, 0.25f, {0, 0, 0}, 20.0f, mask).empty());
}

TEST_F(PhysicsTest, SphereCastIgnoresTheFloorItStartsOn) {
  Box("floor", {0, -0.5f, 0}, {10, 1, 10}, 9);
  Box("wall", {3, 0.5f, 0}, {1, 1, 4}, 9);
  // Resting a hair into the floor, moving along it and slightly down into it.
  auto hits = Physics::SphereCastAll({0, 0.2495f, 0}, 0.2499f, glm::normalize(glm::vec3(1, -0.01f, 0)), 5.0f, 1 << 9);
  // The sphere's underside starts at 0.2495 - 0.2499 = -0.0004, so it already overlaps the floor.
  // Reporting that as a hit at distance zero would hide the wall from a caller that takes the
  // first entry.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].collider->gameObject()->name, "wall");
}

TEST_F(PhysicsTest, OverlapSphereFindsCollidersByMaskInStableOrder) {
  Box("a", {0, 0, 0}, {1, 1, 1}, 10);
  Box("b", {0.9f, 0, 0}, {1, 1, 1}, 10);
  Box("c", {0, 0.9f, 0}, {1, 1, 1}, 4);
  Box("far", {5, 0, 0}, {1, 1, 1}, 10);
  // The sphere covers x from 0.3 to 0.9. Box a ends at 0.5 and b begins at 0.4, so both overlap
  // it; far begins at 4.5.
  auto found = Physics::OverlapSphere({0.6f, 0, 0}, 0.3f, 1 << 10);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->gameObject()->name, "a");
  EXPECT_EQ(found[1]->gameObject()->name, "b");
  // Centred at y = 0.6, the sphere reaches a, whose top is at 0.5, and c, which begins at 0.4. Box
  // b begins at x = 0.4, beyond the radius of 0.3.
  EXPECT_EQ(Physics::OverlapSphere({0, 0.6f, 0}, 0.3f, kAllLayers).size(), 2u);
  EXPECT_TRUE(Physics::OverlapSphere({3, 0, 0}, 0.3f).empty());
}

TEST_F(PhysicsTest, RaycastReportsTheNearestHit) {
  Box("floor", {0, -0.5f, 0}, {10, 1, 10});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 5, 1}, {0, -1, 0}, hit, 10.0f));
  EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  // The ray stops at y = 1, one unit above the floor.
  EXPECT_FALSE(Physics::Raycast({1, 5, 1}, {0, -1, 0}, hit, 4.0f));
}

TEST(PhysicsMaterialTest, CombineModesHigherModeWins) {
  using M = PhysicsMaterialCombine;
  struct Case { float a; M ma; float b; M mb; float want; };
  // The cases fix the precedence Average, Minimum, Multiply, Maximum, from lowest to highest. For
  // example, Multiply with Minimum gives 0.2 × 0.6 = 0.12, not 0.2, and Multiply with Average
  // gives 0.25, not 0.5.
  const Case cases[] = {
      {0.2f, M::Average, 0.6f, M::Average, 0.4f},  {0.2f, M::Average, 0.6f, M::Minimum, 0.2f},
      {0.2f, M::Multiply, 0.6f, M::Minimum, 0.12f}, {0.2f, M::Minimum, 0.6f, M::Maximum, 0.6f},
      {0.2f, M::Maximum, 0.6f, M::Multiply, 0.6f},  {0.5f, M::Multiply, 0.5f, M::Average, 0.25f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(CombinePhysicsValues(c.a, c.ma, c.b, c.mb), c.want, 1e-6f);
    // Swapping the two sides must not change the result, since either collider of a contact may
    // come first.
    EXPECT_NEAR(CombinePhysicsValues(c.b, c.mb, c.a, c.ma), c.want, 1e-6f);
  }
  M m;
  EXPECT_TRUE(ParseCombineMode("Multiply", m));
  EXPECT_EQ(m, M::Multiply);
  EXPECT_FALSE(ParseCombineMode("Sum", m));
}

namespace {
// Height of the first rebound of a ball dropped from 2 units onto a floor.
float Rebound(float ballBounce, PhysicsMaterialCombine ballMode, float floorBounce) {
  Engine e;
  InstallPhysics(e);
  Time::SetFixedDeltaTime(0.01f);
  auto* floor = GameObject::Create("floor");
  floor->transform()->SetPosition({0, -0.5f, 0});
  auto* fc = floor->AddComponent<BoxCollider>();
  fc->SetSize({10, 1, 10});
  fc->material().bounciness = floorBounce;
  auto* ball = GameObject::Create("ball");
  ball->transform()->SetPosition({0, 2, 0});
  auto* sc = ball->AddComponent<SphereCollider>();
  sc->SetRadius(0.25f);
  sc->material().bounciness = ballBounce;
  sc->material().bounceCombine = ballMode;
  auto* rb = ball->AddComponent<Rigidbody>();
  rb->SetDrag(0);
  float peak = 0;
  // Set once the ball is clearly rising. Without it the drop height of 2 would count as the peak;
  // a ball that never rebounds returns 0.
  bool bounced = false;
  // The 3 s are ample: falling 1.75 units takes about 0.6 s, and the highest rebound peaks about
  // half a second later.
  for (int i = 0; i < 300; ++i) {
    e.Step(0.01f);
    if (rb->velocity().y > 0.5f) bounced = true;
    if (bounced) peak = std::max(peak, ball->transform()->position().y);
  }
  return peak;
}
}  // namespace

TEST(PhysicsBounceTest, BouncinessAndCombineModeShapeTheRebound) {
  const float none = Rebound(0.0f, PhysicsMaterialCombine::Average, 0.0f);
  const float avg = Rebound(0.8f, PhysicsMaterialCombine::Average, 0.0f);  // 0.4
  const float max = Rebound(0.8f, PhysicsMaterialCombine::Maximum, 0.0f);  // 0.8
  const float mul = Rebound(0.8f, PhysicsMaterialCombine::Multiply, 0.0f);  // 0
  EXPECT_LT(none, 0.3f);
  EXPECT_LT(mul, 0.3f);
  // An e of 0.4 gives about 0.16 × 1.75 + 0.25 = 0.53, well above the resting height of 0.25.
  EXPECT_GT(avg, 0.35f);
  EXPECT_GT(max, avg + 0.3f);
  // e = 0.8 from 1.75 above the floor: about 0.64 × 1.75 + 0.25.
  EXPECT_NEAR(max, 0.64f * 1.75f + 0.25f, 0.15f);
}

TEST_F(PhysicsTest, SameInputsGiveTheSameMotion) {
  auto run = [] {
    Engine e;
    InstallPhysics(e);
    // The step length is set through a static call, so each run sets it again instead of relying
    // on the fixture's 0.02 s.
    Time::SetFixedDeltaTime(0.008f);
    for (int i = 0; i < 6; ++i) {
      auto* g = GameObject::Create("piece");
      g->transform()->SetPosition({i * 2.0f, -0.5f, 0});
      // Neighbouring pieces tilt by -2 and 3 degrees in turn, so the ball meets uneven joints,
      // where a small difference between runs would quickly grow.
      g->transform()->SetEulerAngles({0, 0, i % 2 ? 3.0f : -2.0f});
      g->AddComponent<BoxCollider>()->SetSize({2, 1, 3});
    }
    auto* ball = GameObject::Create("ball");
    ball->transform()->SetPosition({-0.5f, 0.4f, 0.2f});
    ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->SetVelocity({6, 0, 0.7f});
    std::vector<glm::vec3> path;
    for (int i = 0; i < 200; ++i) {
      e.Step(0.008f);
      path.push_back(ball->transform()->position());
    }
    return path;
  };
  const auto a = run();
  const auto b = run();
  ASSERT_EQ(a.size(), b.size());
  // Compared exactly at each step, so the message names the first step at which the two paths
  // part.
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "step " << i;
}

TEST_F(PhysicsTest, StaticColliderFollowsItsTransformAndPushesWhatItTouches) {
  Box("floor", {0, -0.5f, 0}, {20, 1, 20});
  auto* pusher = Box("pusher", {-1, 0.5f, 0}, {0.5f, 1, 2});
  auto* ball = Ball("ball", {0, 0.25f, 0});
  Run(0.2f);
  // Moves 0.04 units per 0.02 s step. After 40 steps the pusher's centre is at -1 + 1.6 = 0.6 and
  // its front face at 0.85, so the ball's centre should be near 1.1 or beyond.
  for (int i = 0; i < 40; ++i) {
    pusher->transform()->SetPosition(pusher->transform()->position() + glm::vec3(0.04f, 0, 0));
    engine.Step(0.02f);
  }
  // The pusher advanced 1.6 units at 2 units/s; the ball is ahead of it and moving.
  EXPECT_GT(ball->transform()->position().x, 0.6f + 0.25f + 0.25f - 0.05f);
  EXPECT_GT(ball->GetComponent<Rigidbody>()->velocity().x, 0.5f);
  // Queries see the moved collider at once.
  pusher->transform()->SetPosition({5, 0.5f, 5});
  // No step has run since the move, so the query itself has to take in the changed Transform. The
  // floor is 0.5 below the centre and out of reach of the 0.1 radius.
  auto hits = Physics::OverlapSphere({5, 0.5f, 5}, 0.1f);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->gameObject(), pusher);
}

TEST_F(PhysicsTest, KinematicBodyMovesWithMovePosition) {
  auto* k = Box("platform", {0, 0, 0}, {2, 0.2f, 2});
  auto* rb = k->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  // The platform's top is at 0.1, so the ball would rest at 0.35; it starts 0.01 above that and
  // settles before the lift.
  auto* ball = Ball("ball", {0, 0.36f, 0});
  Run(0.5f);
  for (int i = 1; i <= 25; ++i) {
    // The target is an absolute position, not an offset: step 25 asks for y = 0.5, a lift of 1
    // unit/s.
    rb->MovePosition({0, i * 0.02f, 0});
    engine.Step(0.02f);
  }
  EXPECT_NEAR(k->transform()->position().y, 0.5f, 1e-5f);
  EXPECT_NEAR(ball->transform()->position().y, 0.5f + 0.1f + 0.25f, 0.03f);
  // Motion through MovePosition does not remain in the velocity that the body reports.
  EXPECT_EQ(rb->velocity(), glm::vec3(0));
}

TEST_F(PhysicsTest, CompoundChildrenSwitchOnAndOff) {
  Box("floor", {0, -0.5f, 0}, {10, 1, 10});
  auto* ball = GameObject::Create("ball");
  ball->transform()->SetPosition({0, 1, 0});
  auto* big = ball->AddComponent<SphereCollider>();
  big->SetRadius(0.5f);
  auto* small = ball->AddComponent<SphereCollider>();
  small->SetRadius(0.25f);
  // Both spheres share a centre, so the enabled one alone decides the resting height: 0.5 with
  // big, 0.25 with small.
  small->SetEnabled(false);
  auto* rb = ball->AddComponent<Rigidbody>();
  Run(2.0f);
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
  EXPECT_EQ(big->attachedRigidbody(), rb);
  big->SetEnabled(false);
  small->SetEnabled(true);
  // The body may have fallen asleep on the big sphere. It has to be awake to drop onto the smaller
  // one.
  rb->WakeUp();
  Run(2.0f);
  EXPECT_NEAR(ball->transform()->position().y, 0.25f, 0.02f);
  EXPECT_NEAR(small->bounds().size().x, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, FixedStepLengthMayChangeBetweenSteps) {
  auto* ball = Ball("ball", {0, 10, 0});
  ball->GetComponent<Rigidbody>()->SetDrag(0);
  Time::SetFixedDeltaTime(0.008f);
  engine.RunFrames(25, 0.008f);  // 0.2 s
  Time::SetFixedDeltaTime(0.02f);
  engine.RunFrames(10, 0.02f);  // 0.2 s
  // One step per frame in both phases: 25 + 10 = 35. A wrong carry-over of time at the change of
  // length would show up here.
  EXPECT_EQ(world->stepCount(), 35u);
  EXPECT_NEAR(ball->GetComponent<Rigidbody>()->velocity().y, -9.81f * 0.4f, 0.05f);
}

namespace {
// Largest upward speed of a ball rolling at an angle across a row of 1-unit floor tiles.
float MaxUpwardSpeedAcrossTiles(bool merge, float* reachedX) {
  Engine e;
  InstallPhysics(e);
  auto* floorRoot = GameObject::Create("floor");
  std::vector<Collider*> tiles;
  for (int i = 0; i < 8; ++i) {
    auto* t = GameObject::Create("tile", floorRoot->transform());
    // The tiles are centred at x = 0 to 7, so together they cover -0.5 to 7.5 with a joint at each
    // half unit between.
    t->transform()->SetLocalPosition({i * 1.0f, -0.5f, 0});
    auto* c = t->AddComponent<BoxCollider>();
    c->SetSize({1, 1, 4});
    tiles.push_back(c);
  }
  if (merge) {
    auto* merged = MergeIntoMeshCollider(floorRoot, tiles);
    // 8 boxes × 6 quads, minus the 2 × 7 faces where tiles meet, 2 triangles each.
    EXPECT_EQ(merged->indices().size(), (8u * 6u - 14u) * 2u * 3u);
    // Merging has to switch the tiles off; otherwise the ball would still touch the separate boxes
    // and their joints.
    for (Collider* c : tiles) EXPECT_FALSE(c->enabled());
  }
  auto* ball = GameObject::Create("ball");
  ball->transform()->SetPosition({-0.3f, 0.25f, -1.0f});
  ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
  auto* rb = ball->AddComponent<Rigidbody>();
  Time::SetFixedDeltaTime(0.008f);
  // Lets the ball settle on the floor first, so that the upward speed measured later comes from
  // the crossing and not from landing.
  e.RunFrames(5, 0.008f);
  rb->SetVelocity(glm::vec3(8, 0, 2.5f));
  float maxUp = 0;
  // In 0.8 s at full speed the ball would go from x = -0.3 to 6.1 and from z = -1 to 1, which
  // stays on the tiles.
  for (int i = 0; i < 100; ++i) {
    e.Step(0.008f);
    maxUp = std::max(maxUp, rb->velocity().y);
  }
  *reachedX = ball->transform()->position().x;
  return maxUp;
}
}  // namespace

TEST(PhysicsSeamTest, MergedFloorKeepsAnAngledBallFlatAcrossJoints) {
  float xMerged = 0, xSeparate = 0;
  const float merged = MaxUpwardSpeedAcrossTiles(true, &xMerged);
  const float separate = MaxUpwardSpeedAcrossTiles(false, &xSeparate);
  // The figure for separate boxes is printed and recorded for comparison; no limit is set on it.
  std::printf("largest upward speed across joints: merged %.4f, separate boxes %.4f units/s\n", merged, separate);
  RecordProperty("maxUpwardSpeedMerged", std::to_string(merged));
  RecordProperty("maxUpwardSpeedSeparate", std::to_string(separate));
  // Proves that the ball really crossed joints, those at 0.5, 1.5, 2.5 and 3.5 at least. A ball
  // that stopped early would pass the speed check for nothing.
  EXPECT_GT(xMerged, 4.0f);
  EXPECT_LT(merged, 0.02f);
}

// The same merged floor built again in a new world (it shares the first one's edge
// information) plays the ball exactly as the first did.
TEST(PhysicsSeamTest, AFloorBuiltAgainPlaysBitForBitTheSame) {
  float firstX = 0, againX = 0;
  const float first = MaxUpwardSpeedAcrossTiles(true, &firstX);
  const float again = MaxUpwardSpeedAcrossTiles(true, &againX);
  EXPECT_EQ(first, again);
  EXPECT_EQ(firstX, againX);
  EXPECT_LT(again, 0.02f) << "still kept flat across the joints";
}

TEST_F(PhysicsTest, SwappingColliderGroupsInsideATriggerKeepsOnePair) {
  auto* zone = Box("zone", {0, 0, 0}, {2, 2, 2});
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  auto* zoneLog = zone->AddComponent<EventLog>();
  auto* ball = Ball("ball", {0, 0, 0});
  ball->GetComponent<Rigidbody>()->SetUseGravity(false);
  auto* second = ball->AddComponent<SphereCollider>();
  second->SetRadius(0.25f);
  second->SetEnabled(false);
  // Relies on GetComponent returning the sphere that Ball added, not the one added just above.
  auto* first = ball->GetComponent<SphereCollider>();
  Run(0.1f);
  // The new group comes on before the old goes off: the ball stays inside.
  second->SetEnabled(true);
  first->SetEnabled(false);
  Run(0.1f);
  // The overlap belongs to the ball as a whole: replacing the collider that causes it must give
  // neither an exit nor a second enter.
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:ball"}));
  // Moving out still ends the pair.
  ball->transform()->SetPosition({5, 0, 0});
  Run(0.1f);
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:ball", "exit:ball"}));
}

TEST_F(PhysicsTest, FactoriesSetFieldsFromJson) {
  // Has to come before the Create calls, which look the component types up by name.
  RegisterPhysicsComponents();
  auto* g = GameObject::Create("crate");
  const auto rbFields = nlohmann::json::parse(R"({"mass": 2.5, "drag": 0.3, "isKinematic": true,
      "collisionDetectionMode": "Continuous", "constraints": ["FreezeRotationX", "FreezePositionY"]})");
  auto* rb = static_cast<Rigidbody*>(ComponentRegistry::Create("Rigidbody", *g, rbFields));
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->mass(), 2.5f);
  EXPECT_FLOAT_EQ(rb->drag(), 0.3f);
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::Continuous);
  // The names in the JSON array are combined into one set of bits.
  EXPECT_EQ(rb->constraints(), kFreezeRotationX | kFreezePositionY);
  const auto boxFields = nlohmann::json::parse(R"({"center": [0, 1, 0], "size": [2, 3, 4], "isTrigger": true,
      "material": {"dynamicFriction": 0.1, "bounciness": 0.7, "bounceCombine": "Maximum"}, "unknown": 5})");
  auto* box = static_cast<BoxCollider*>(ComponentRegistry::Create("BoxCollider", *g, boxFields));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->size(), glm::vec3(2, 3, 4));
  EXPECT_EQ(box->center(), glm::vec3(0, 1, 0));
  EXPECT_TRUE(box->isTrigger());
  EXPECT_FLOAT_EQ(box->materialValues().dynamicFriction, 0.1f);
  EXPECT_FLOAT_EQ(box->materialValues().staticFriction, 0.6f);  // unset fields keep the default
  EXPECT_EQ(box->materialValues().bounceCombine, PhysicsMaterialCombine::Maximum);
  // Wrong types keep defaults; bad triangle indices are dropped.
  const auto meshFields = nlohmann::json::parse(R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0,1,2, 0,1,9], "radius": "big"})");
  auto* mesh = static_cast<MeshCollider*>(ComponentRegistry::Create("MeshCollider", *g, meshFields));
  ASSERT_NE(mesh, nullptr);
  // The triangle 0, 1, 9 names a vertex that does not exist. Dropping it must leave the three
  // vertices untouched.
  EXPECT_EQ(mesh->vertices().size(), 3u);
  // Reuses the mesh fields because their radius is a string: the sphere must ignore it and keep
  // its default of 0.5.
  auto* sphere = static_cast<SphereCollider*>(ComponentRegistry::Create("SphereCollider", *g, meshFields));
  EXPECT_FLOAT_EQ(sphere->radius(), 0.5f);
  Run(0.1f);  // builds the shapes, including the mesh with its out-of-range triangle
}
