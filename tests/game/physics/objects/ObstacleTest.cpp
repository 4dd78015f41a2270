/*
 * Builds moving obstacles, animators and force zones, steps the engine and reads back transforms,
 * counters, states and ball velocity. Fields are set between AddComponent and the first step,
 * because Start runs in that step and works from them. The ForceTest cases share a green and a
 * settled ball, and either call OnTriggerEnter by hand or place the ball inside a real trigger.
 * The last test builds the prefabs instead and sends numbers through the sub-data setters of
 * CourseBuilder.
 */
#include "BallFixture.h"
#include "engine/platform/Random.h"
#include "game/physics/forces/ForceZones.h"
#include "game/physics/CourseBuilder.h"
#include "game/physics/obstacles/Obstacles.h"

#include <functional>
#include <typeinfo>

#include <cmath>

using namespace btest;
using namespace kelvo;

namespace {
// The root carries the AutoDoor and piece is the child it moves. The pointers do not own anything;
// the objects live in the scene.
struct DoorRig {
  GameObject* root;
  GameObject* piece;
  AutoDoor* door;
};
DoorRig MakeDoor(float offset, float openSpeed, float closeSpeed, float delay) {
  DoorRig r;
  r.root = GameObject::Create("AutoDoor");
  // The door works in the root's local space, so this turn must not show in its end points. With
  // the piece at a local y of 0.5, an offset of 1.5 gives an endPos of (0, 2, 0).
  r.root->transform()->SetEulerAngles({0, 90, 0});
  r.piece = GameObject::Create("Piece", r.root->transform());
  r.piece->transform()->SetLocalPosition({0, 0.5f, 0});
  r.piece->AddComponent<BoxCollider>()->SetSize({2, 1, 0.2f});
  r.door = r.root->AddComponent<AutoDoor>();
  r.door->doorPiece = r.piece;
  r.door->offset = offset;
  r.door->openSpeed = openSpeed;
  r.door->closeSpeed = closeSpeed;
  r.door->delay = delay;
  return r;
}
}  // namespace

TEST_F(BallTest, DoorWaitsOpensClosesAndRepeatsOnTheFixedStep) {
  Time::SetFixedDeltaTime(0.01f);
  // The speeds are full travels per second, whatever the offset: 2 opens in 1 / 2 = 0.5 s and 0.5
  // closes in 1 / 0.5 = 2 s. After the 1 s delay the door is out at 1.5 s and back at 3.5 s.
  DoorRig d = MakeDoor(1.5f, 2.0f, 0.5f, 1.0f);
  auto y = [&] { return d.piece->transform()->localPosition().y; };
  engine.Step(0.01f);  // Start
  EXPECT_NEAR(glm::distance(d.door->endPos, glm::vec3(0, 2.0f, 0)), 0.0f, 1e-5f);
  // The small margin stops a rounding error in the fixed time from adding one step too many.
  auto runTo = [&](double t) {
    while (Time::fixedTime() + 1e-6 < t) engine.Step(0.01f);
  };
  runTo(0.99);
  EXPECT_FLOAT_EQ(y(), 0.5f);  // motionless during the delay
  runTo(1.25);
  EXPECT_NEAR(y(), 0.5f + 1.5f * 0.5f, 0.04f);  // halfway out
  runTo(1.51);
  EXPECT_FLOAT_EQ(y(), 2.0f);  // out after 0.5 s
  // The flag gives the direction of the next travel: false once the piece is fully out, true again
  // when it is back.
  EXPECT_FALSE(d.door->open);
  runTo(2.51);
  EXPECT_NEAR(y(), 2.0f - 1.5f * 0.5f, 0.04f);  // halfway back
  runTo(3.52);
  EXPECT_FLOAT_EQ(y(), 0.5f);  // back 2 s later
  EXPECT_TRUE(d.door->open);
  runTo(3.77);
  EXPECT_GT(y(), 1.0f);  // and out again, with no pause
}

TEST_F(BallTest, DoorWithNoOffsetStillCycles) {
  // Progress follows time and not distance, so a zero offset neither divides by zero nor stalls. A
  // travel takes 1 / 4 = 0.25 s, and 0.3 s falls in the way back.
  DoorRig d = MakeDoor(0.0f, 4.0f, 4.0f, 0.0f);
  Run(0.3f);
  EXPECT_EQ(d.door->endPos, d.door->startPos);
  EXPECT_EQ(d.piece->transform()->localPosition(), d.door->startPos);
  EXPECT_FALSE(d.door->open);  // out took 0.25 s
}

TEST_F(BallTest, RotatingSegmentTurnsFromTheFirstStepOrAfterItsDelay) {
  auto* a = GameObject::Create("Roto1");
  auto* ra = a->AddComponent<RotoSegment>();
  ra->ySpeed = 90;
  auto* b = GameObject::Create("Roto2");
  auto* rb = b->AddComponent<RotoSegment>();
  rb->ySpeed = 90;
  rb->delay = 0.5f;
  engine.Step(0.02f);  // Start and the first fixed step
  // One step turns 90 × 0.02 = 1.8 degrees.
  EXPECT_NEAR(a->transform()->eulerAngles().y, 1.8f, 1e-3f);
  EXPECT_NEAR(b->transform()->eulerAngles().y, 0.0f, 1e-3f);
  Run(0.98f);
  EXPECT_NEAR(a->transform()->eulerAngles().y, 90.0f, 0.01f);
  // Both have now had 50 steps. The delayed one turned on 26 of them, as the step on which the 0.5
  // s runs out already counts: 26 × 1.8 = 46.8.
  EXPECT_NEAR(b->transform()->eulerAngles().y, 90.0f * 0.52f, 0.05f);
}

TEST_F(BallTest, RotatingArmKnocksTheBallAway) {
  Green();
  auto* roto = GameObject::Create("Roto1");
  roto->transform()->SetPosition({0, 0, 0});
  auto* arm = GameObject::Create("RotoArm", roto->transform());
  arm->layer = 15;
  arm->transform()->SetLocalPosition({1.5f, 0.3f, 0});
  arm->AddComponent<BoxCollider>()->SetSize({3, 0.6f, 0.2f});
  roto->AddComponent<RotoSegment>()->ySpeed = 120;
  // The arm reaches from the pivot to x = 3, and the ball lies about 1.8 from the pivot, inside
  // the swept circle. Three seconds at 120 degrees make a full turn, so the arm must meet the
  // ball; ending more than 3 away means it was thrown out of reach.
  BallBase* b = SpawnBall({1.5f, 0.25f, -1.0f});
  Run(3.0f);
  EXPECT_GT(glm::length(glm::vec2(b->transform()->position().x, b->transform()->position().z)), 3.0f);
}

TEST_F(BallTest, SwitchSegmentCyclesOnBallPassesAndResetsOnRedo) {
  Green();
  auto* root = GameObject::Create("Switch");
  auto* target = GameObject::Create("Gate", root->transform());
  target->transform()->SetEulerAngles({0, 45, 0});
  auto* seg = root->AddComponent<SwitchSegment>();
  seg->pairNumber = 3;
  seg->target = target;
  seg->switchingEulerAngles = {{0, 0, 0}, {0, 45, 0}, {0, 90, 0}};
  // A second segment on the same root and the same target, but with another pair number. If it
  // reacted to the trigger too, it would turn the gate to its own angles and spoil the checks
  // below.
  auto* other = root->AddComponent<SwitchSegment>();
  other->pairNumber = 4;
  other->target = target;
  other->switchingEulerAngles = {{0, 0, 0}, {0, 10, 0}};
  auto* trig = GameObject::Create("Trigger", root->transform());
  trig->transform()->SetPosition({0, 0.3f, 3});
  auto* tc = trig->AddComponent<BoxCollider>();
  tc->SetSize({4, 0.6f, 0.5f});
  tc->SetIsTrigger(true);
  trig->AddComponent<SwitchTrigger>()->pairNumber = 3;
  BallBase* b = SpawnBall({0, 0.25f, 0});
  // The counter starts at the entry that matches the target's present angle: 45 is at index 1.
  EXPECT_EQ(seg->counter, 1);  // the target starts at the second angle
  std::vector<int> seen;
  for (int pass = 0; pass < 3; ++pass) {
    // Saved before the second pass, when the counter is 2. The passes take it from 1 to 2, then
    // round to 0, then to 1.
    if (pass == 1) seg->SaveCounter();
    b->StopBall();
    // Each pass starts from rest at z = 1.5, outside the trigger, which covers z from 2.75 to
    // 3.25. At a speed of 5, the 0.6 s is enough to roll through it once.
    b->transform()->SetPosition({0, 0.25f, 1.5f});
    b->HitBall({0, 0, 1}, 5.0f);
    Run(0.6f);
    seen.push_back(seg->counter);
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(other->counter, 0);  // another pair number ignores the trigger
  EXPECT_NEAR(target->transform()->eulerAngles().y, 45.0f, 1e-3f);
  seg->ResetAngle();  // back to the angle of the stroke saved at the second pass
  EXPECT_EQ(seg->counter, 2);
  EXPECT_NEAR(target->transform()->eulerAngles().y, 90.0f, 1e-3f);
  // A dropping ball switches nothing.
  b->StopBall();
  // The ball is put in the middle of the trigger, so being inside it is not enough to switch while
  // isDropBall is set.
  b->transform()->SetPosition({0, 0.25f, 3.0f});
  b->DropBall();
  Run(0.5f);
  EXPECT_EQ(seg->counter, 2);
}

TEST_F(BallTest, SwitchSegmentWithOneAngleRemovesItself) {
  auto* g = GameObject::Create("Switch");
  auto* seg = g->AddComponent<SwitchSegment>();
  seg->target = g;
  seg->switchingEulerAngles = {{0, 0, 0}};
  Run(0.1f);
  // Only the component goes; the object stays, so g may still be used here.
  EXPECT_EQ(g->GetComponent<SwitchSegment>(), nullptr);
}

TEST_F(BallTest, CrateIsKinematicForTwoFramesThenAsleepAndGoesAwayBelowTheWorld) {
  Green();
  auto* g = GameObject::Create("Crate");
  g->transform()->SetPosition({0, 0.3f, 0});
  g->AddComponent<BoxCollider>()->SetSize({0.6f, 0.6f, 0.6f});
  // The body is added before the Crate, which makes it kinematic as soon as it is added, before a
  // step has run.
  auto* rb = g->AddComponent<Rigidbody>();
  auto* crate = g->AddComponent<Crate>();
  EXPECT_TRUE(rb->isKinematic());
  engine.Step(0.02f);
  EXPECT_TRUE(rb->isKinematic());
  engine.Step(0.02f);
  engine.Step(0.02f);
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_TRUE(rb->IsSleeping());
  g->transform()->SetPosition({0, -101, 0});
  engine.Step(0.02f);
  // The crate is switched off and not destroyed, so g can still be read.
  EXPECT_FALSE(g->activeSelf());
  (void)crate;
}

TEST_F(BallTest, WalkingAnimalEatsAsOftenAsItsRateSays) {
  for (float rate : {0.0f, 1.0f}) {
    // Seeding in each round gives both rates the same random sequence. Equal minimum and maximum
    // times remove the other source of variation.
    Random::Seed(7);
    auto* g = GameObject::Create("Chicken");
    auto* c = g->AddComponent<ChickenWalk>();
    c->animator = g->AddComponent<AnimatorParams>();
    c->idleTimeMin = c->idleTimeMax = 0.2f;
    c->eatTimeMin = c->eatTimeMax = 0.3f;
    c->moveSpeed = 4.0f;
    c->eatRate = rate;
    c->movePoints = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}};
    int walks = 0, eats = 0, prev = 0;
    for (int i = 0; i < 300; ++i) {
      engine.Step(0.02f);
      // Entries into a state are counted, not the frames spent in it. State 1 is walking and 2 is
      // eating, and the animator flags have to change in the same step as the state.
      if (c->currentState != prev) {
        if (c->currentState == 1) ++walks;
        if (c->currentState == 2) ++eats;
        EXPECT_EQ(c->animator->GetBool("Walking"), c->currentState == 1);
        EXPECT_EQ(c->animator->GetBool("Eating"), c->currentState == 2);
        prev = c->currentState;
      }
    }
    EXPECT_GE(walks, 3);
    if (rate == 0.0f) { EXPECT_EQ(eats, 0); }
    // The last walk may still be under way when the 300 steps end, so one walk may lack its meal.
    if (rate == 1.0f) { EXPECT_GE(eats, walks - 1); }
    Object::Destroy(g);
    engine.Step(0.02f);
  }
}

TEST_F(BallTest, DecorativeAnimatorsMoveEveryFrame) {
  auto* g = GameObject::Create("Spinner");
  auto* r = g->AddComponent<kelvo::Rotation>();
  r->speed = 90;
  auto* s = g->AddComponent<Scales>();
  s->speed_ = 1;
  s->scaleMax_ = 0.5f;
  Run(0.4f);
  // 90 degrees a second for 0.4 s is 36.
  EXPECT_NEAR(g->transform()->eulerAngles().y, 36.0f, 0.5f);
  // The first of the 20 frames adds nothing, so the growth is 19 × 0.02 = 0.38.
  EXPECT_NEAR(g->transform()->localScale().x, 1.0f + 0.38f, 0.03f);  // grows after its first frame
  Run(0.2f);
  // Unchecked growth would have reached 1.58 by now.
  EXPECT_LT(g->transform()->localScale().x, 1.5f);  // snapped back once past the maximum
}

// ---- force zones ----

class ForceTest : public BallTest {
 protected:
  void SetUp() override {
    Green();
    ball = SpawnBall({0, 0.25f, 0});
    engine.RunFrames(20, 0.02f);  // past the first ten frames of the run
  }
  BallBase* ball = nullptr;
};

TEST_F(ForceTest, JumpPadGivesOneImpulsePerTenFrames) {
  auto* pad = GameObject::Create("Jumper");
  auto* j = pad->AddComponent<Jumper>();
  j->jumpPower = 3.0f;
  // This is the collider enabled for a slow ball. Calling OnTriggerEnter by hand, with no trigger
  // volume, fixes the exact frame of each entry.
  auto* col = ball->collidersThis[1];
  j->OnTriggerEnter(col);
  EXPECT_EQ(ball->frameAddForceNow, Time::frameCount());
  EXPECT_NEAR(ball->GetBallVelocity().y, 3.0f, 1e-4f);
  const int jumped = Time::frameCount();
  // Clears the first jump's speed, so that a second impulse would stand out.
  ball->StopBall();
  // The gap must be more than ten frames: a difference of 10 is refused and 11 is accepted.
  engine.RunFrames(10, 0.02f);
  ASSERT_EQ(Time::frameCount(), jumped + 10);
  j->OnTriggerEnter(col);  // the tenth frame after: no second jump
  EXPECT_NEAR(ball->GetBallVelocity().y, 0.0f, 0.2f);
  ball->StopBall();
  engine.RunFrames(1, 0.02f);
  j->OnTriggerEnter(col);  // the eleventh: jumps
  EXPECT_NEAR(ball->GetBallVelocity().y, 3.0f, 1e-4f);
}

TEST_F(ForceTest, BoosterPushesEveryStepButNotInTheFrameOfAJump) {
  auto* strip = Trigger("Booster", {0, 0.3f, 0}, {2, 0.6f, 2});
  auto* boost = strip->AddComponent<Booster>();
  boost->boosterPower = 5.0f;
  // Without gravity and with its lowest point 0.25 above the floor, the ball meets no friction
  // that would hide the small push.
  ball->ballRigidBody->SetUseGravity(false);
  ball->transform()->SetPosition({0, 0.5f, 0});
  // Set by hand because no hit is made here, and a hit would bring a speed of its own.
  ball->isMoving = true;
  engine.RunFrames(2, 0.02f);
  ASSERT_EQ(boost->BallsInside().size(), 1u);
  const float v0 = ball->GetBallVelocity().z;
  engine.Step(0.02f);
  const float v1 = ball->GetBallVelocity().z;
  // For a mass of 1 this is 5 × 0.02 = 0.1.
  EXPECT_NEAR(v1 - v0, 5.0f * 0.02f, 0.02f);  // force × step ÷ mass, less drag
  // The stamp that a jump pad leaves on the ball. It holds the booster off for one step, in which
  // drag may slow the ball a little, and the step after pushes again.
  ball->frameAddForceNow = Time::frameCount();  // a jump in this frame
  engine.Step(0.02f);
  EXPECT_LE(ball->GetBallVelocity().z, v1 + 1e-5f);
  engine.Step(0.02f);
  EXPECT_GT(ball->GetBallVelocity().z, v1 + 0.05f);
}

TEST_F(ForceTest, ForcesIgnoreADroppingBallAndAZeroBooster) {
  auto* strip = Trigger("Booster", {0, 0.3f, 0}, {2, 0.6f, 2});
  auto* boost = strip->AddComponent<Booster>();
  boost->boosterPower = 0.0f;
  auto* windObj = Trigger("Wind", {0, 0.3f, 0}, {2, 0.6f, 2});
  auto* arrow = GameObject::Create("Arrow", windObj->transform());
  auto* wind = windObj->AddComponent<Wind>();
  // The wind blows along this object's forward axis. The arrow is not rotated, so that is world z.
  wind->windIndicator = arrow;
  wind->windPower = 4.0f;
  auto* pad = GameObject::Create("Jumper");
  auto* j = pad->AddComponent<Jumper>();
  j->jumpPower = 3.0f;
  ball->transform()->SetPosition({0, 0.25f + 0.4f, 0});  // a return puts it 0.4 above the point
  ball->DropBall();
  j->OnTriggerEnter(ball->collidersThis[1]);
  engine.RunFrames(10, 0.02f);
  // The ball must still be falling here, or the velocity checks below would say nothing about a
  // drop.
  ASSERT_TRUE(ball->isDropBall);
  EXPECT_NEAR(ball->GetBallVelocity().x, 0.0f, 1e-5f);
  EXPECT_NEAR(ball->GetBallVelocity().z, 0.0f, 1e-5f);
  EXPECT_LT(ball->GetBallVelocity().y, 0.0f);  // falling, not thrown up
  // Not dropping: the wind blows along its arrow, the zero booster adds nothing.
  engine.RunFrames(60, 0.02f);
  // Puts the ball in the state of a running stroke without HitBall, whose impulse would mix with
  // the wind's push along z.
  ball->isMoving = true;
  ball->isDropBall = false;
  engine.RunFrames(10, 0.02f);
  EXPECT_GT(ball->GetBallVelocity().z, 0.2f);
  EXPECT_NEAR(ball->GetBallVelocity().x, 0.0f, 0.01f);
}

// Every obstacle, force-zone and animator template builds with its components, and the
// parametrised ones take their four numbers from a course record.
TEST_F(BallTest, ObstacleTemplatesBuildAndTakeTheirSubData) {
  struct Expect { const char* name; const char* has; };
  const Expect all[] = {
      {"Roto1", "RotoSegment"},      {"Roto2", "RotoSegment"},      {"Roto3", "RotoSegment"},
      {"Roto3r", "RotoSegment"},     {"Roto4", "RotoSegment"},      {"Roto5", "RotoSegment"},
      {"RotoBooster", "RotoSegment"}, {"RotoEmpty", "RotoSegment"}, {"RotoSegment", "RotoSegment"},
      {"RotoWdTube", "RotoSegment"}, {"AutoDoor", "AutoDoor"},      {"SlideWood", "AutoDoor"},
      {"SwitchGate", "SwitchSegment"}, {"SwitchGate3", "SwitchSegment"}, {"Booster", "Booster"},
      {"BoosterStrong", "Booster"},  {"JumpPad", "Jumper"},         {"Wind", "Wind"},
      {"Chicken", "ChickenWalk"},    {"DecoWindmill", "Rotate"},    {"DecoSpinner", "Rotation"},
      {"DecoWater", "ScrollUV"},     {"DecoFlag", "ShiftMatOffset"}, {"DecoPulse", "Scales"},
  };
  for (const Expect& e : all) {
    GameObject* g = Prefabs::Instantiate(std::string("CoursePrefabs/") + e.name);
    ASSERT_NE(g, nullptr) << e.name;
    EXPECT_EQ(g->name, e.name);
    bool found = false;
    for (GameObject* o : std::vector<GameObject*>{g}) (void)o;
    // A std::function, so that the lambda can call itself. It searches the children too, because
    // the component may sit below the root.
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
      for (auto& c : o->components()) {
        // The name follows the object's real type, but its form is up to the compiler and usually
        // has extra characters around the class name. Hence the search for a part of it and not a
        // comparison.
        const std::string t = typeid(*c).name();
        if (t.find(e.has) != std::string::npos) found = true;
      }
      for (Transform* ch : o->transform()->children()) walk(ch->gameObject());
    };
    walk(g);
    EXPECT_TRUE(found) << e.name << " has no " << e.has;
  }
  // Every collider the path cast must not pull back from carries "Roto" in its object name.
  for (const char* n : {"Roto1", "Roto4", "RotoWdTube"}) {
    GameObject* g = Prefabs::Instantiate(std::string("CoursePrefabs/") + n);
    // The name of the collider's own object counts, not the root's, so every child with a collider
    // is checked.
    for (Collider* c : g->GetComponentsInChildren<Collider>())
      EXPECT_NE(c->gameObject()->name.find("Roto"), std::string::npos) << n << "/" << c->gameObject()->name;
  }
  // Sub-data from a course record reaches the first component of its kind.
  GameObject* roto = Prefabs::Instantiate("CoursePrefabs/RotoWdTube");
  // Four different values, so that a swapped slot would show: the second becomes ySpeed and the
  // fourth the delay.
  const float rv[] = {10, 20, 30, 0.5f};
  ASSERT_TRUE(CourseBuilder::FindSubDataTarget("RotoSegment")->set(*roto, rv));
  auto* seg = roto->GetComponentInChildren<RotoSegment>();
  EXPECT_EQ(seg->ySpeed, 20);
  EXPECT_EQ(seg->delay, 0.5f);
  GameObject* door = Prefabs::Instantiate("CoursePrefabs/SlideWood");
  const float dv[] = {1.5f, 2, 0.5f, 1};
  ASSERT_TRUE(CourseBuilder::FindSubDataTarget("AutoDoor")->set(*door, dv));
  std::vector<float> back;
  // Reading back must give the same four numbers in the same order, so a record survives a round
  // trip.
  ASSERT_TRUE(CourseBuilder::FindSubDataTarget("AutoDoor")->get(*door, back));
  EXPECT_EQ(back, (std::vector<float>{1.5f, 2, 0.5f, 1}));
  // None of the objects built above was destroyed, so these frames run them all together.
  engine.RunFrames(3, 0.02f);
}
