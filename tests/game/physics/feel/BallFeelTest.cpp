// Multi-second putts on the shipped templates: how the ball feels.
#include "BallFixture.h"
#include "game/physics/FloorMerge.h"
#include "game/physics/zones/Zones.h"

#include <cmath>
#include <cstdio>

using namespace btest;
using namespace kelvo;

namespace {

// Lays the shipped template `name` at a position and yaw.
GameObject* Place(const std::string& name, glm::vec3 pos, float yaw = 0) {
  GameObject* g = Prefabs::Instantiate("CoursePrefabs/" + name);
  EXPECT_NE(g, nullptr) << name;
  if (g) {
    g->transform()->SetPosition(pos);
    g->transform()->SetEulerAngles({0, yaw, 0});
  }
  return g;
}

struct Putt {
  float distance = 0;
  float seconds = 0;
  float crawlToRest = 0;  // from the last time the speed fell below 0.3 to the rest report
  float maxUp = 0;
  bool rested = false;
  glm::vec3 end{0};
};

// Plays one stroke as the hole controller does: 0.008 s steps after the hit, back to
// 0.02 s once the ball is slower than 4 units per second.
Putt Stroke(Engine& e, BallBase* b, FakeController* ctrl, glm::vec3 dir, float power, float maxSeconds = 30) {
  Putt out;
  const glm::vec3 start = b->transform()->position();
  const int readyBefore = ctrl->ready;
  Time::SetFixedDeltaTime(0.008f);
  b->HitBall(dir, power);
  double t = 0, crawlSince = -1;
  while (t < maxSeconds && ctrl->ready == readyBefore && ctrl->out == 0 && ctrl->cup == 0) {
    e.Step(1.0f / 60.0f);
    t += 1.0 / 60.0;
    const float speed = glm::length(b->GetBallVelocity());
    if (Time::fixedDeltaTime() < 0.02f && speed < 4.0f) Time::SetFixedDeltaTime(0.02f);
    if (speed >= 0.3f) crawlSince = -1;
    else if (crawlSince < 0) crawlSince = t;
    out.maxUp = std::max(out.maxUp, b->GetBallVelocity().y);
  }
  out.rested = ctrl->ready > readyBefore;
  out.seconds = static_cast<float>(t);
  out.crawlToRest = crawlSince >= 0 ? static_cast<float>(t - crawlSince) : 0;
  out.end = b->transform()->position();
  out.distance = glm::length(glm::vec2(out.end.x - start.x, out.end.z - start.z));
  return out;
}

class FeelTest : public BallTest {
 protected:
  // A straight lane of `tiles` 4 × 4 felt tiles with rails, from z = 0 forward.
  void Lane(int tiles, const char* piece = "FloorFlatRails") {
    for (int i = 0; i < tiles; ++i) Place(piece, {0, 0, 2.0f + 4.0f * i});
  }
};

}  // namespace

namespace {
// One putt on a fresh lane of 16 railed tiles, in its own engine.
Putt FreshPutt(float power) {
  Engine e;
  InstallPhysics(e);
  Time::SetFixedDeltaTime(0.02f);
  auto* ctrl = GameObject::Create("GameController")->AddComponent<FakeController>();
  auto* course = GameObject::Create("Course");
  for (int i = 0; i < 16; ++i) {
    GameObject* g = Prefabs::Instantiate("CoursePrefabs/FloorFlatRails", course->transform());
    g->transform()->SetPosition({0, 0, 2.0f + 4.0f * i});
  }
  MergeFloorColliders(*course);
  GameObject* g = Prefabs::Instantiate("Balls/Ball01");
  g->transform()->SetPosition({0, 0.3f, 1.0f});
  BallBase* b = g->GetComponent<BallBase>();
  b->Initialize(ctrl);
  e.RunFrames(12, 0.02f);
  return Stroke(e, b, ctrl, {0, 0, 1}, power);
}
}  // namespace

TEST_F(FeelTest, PuttsRollARepeatableDistanceAndComeToRest) {
  const float powers[] = {1.0f, 2.0f, 4.0f, 6.0f, 8.0f, 10.0f, 14.0f, 17.857f};
  std::vector<float> dist;
  std::printf("power  distance  seconds  crawl-to-rest\n");
  for (float p : powers) {
    const Putt a = FreshPutt(p);
    const Putt b = FreshPutt(p);
    std::printf("%6.2f  %8.3f  %7.2f  %6.2f\n", p, a.distance, a.seconds, a.crawlToRest);
    EXPECT_TRUE(a.rested) << p;
    EXPECT_EQ(a.distance, b.distance) << "repeatable at power " << p;
    EXPECT_EQ(a.end, b.end);
    EXPECT_LT(a.crawlToRest, 1.3f) << p;  // rests within about a second once crawling
    EXPECT_NEAR(a.end.x, 0.0f, 0.01f) << "rolls true";
    dist.push_back(a.distance);
  }
  for (size_t i = 1; i < dist.size(); ++i) EXPECT_GT(dist[i], dist[i - 1]);
  EXPECT_GT(dist.back(), 30.0f);  // full power crosses a long hole
  EXPECT_LT(dist.back(), 62.0f);
}

class JointTest : public FeelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(JointTest, CrossingJointsAtAnAngleIsNotKickedUpward) {
  // A 3 × 6 field of separate tiles: the ball crosses joints both ways at 30 degrees.
  auto* course = GameObject::Create("Course");
  for (int x = -1; x <= 1; ++x)
    for (int z = 0; z < 6; ++z)
      Prefabs::Instantiate("CoursePrefabs/FloorFlat", course->transform())
          ->transform()
          ->SetPosition({4.0f * x, 0, 2.0f + 4.0f * z});
  const bool merge = GetParam();
  auto* holder = GameObject::Create("Holder");  // outside the course, as the builder's children are records
  if (merge) { EXPECT_EQ(MergeFloorColliders(*course, holder), 18); }
  if (merge) { EXPECT_EQ(course->transform()->childCount(), 18); }
  float worst = 0;
  for (float power : {6.0f, 10.0f, 14.0f}) {
    BallBase* b = SpawnBall({-5.0f, 0.3f, 1.0f});
    Time::SetFixedDeltaTime(0.02f);
    Run(0.2f);
    const glm::vec3 dir = glm::normalize(glm::vec3(std::sin(glm::radians(30.0f)), 0, std::cos(glm::radians(30.0f))));
    Putt p = Stroke(engine, b, ctrl, dir, power, 6.0f);
    std::printf("%s tiles, power %.0f: largest upward speed %.4f units/s over %.1f units\n",
                merge ? "merged" : "separate", power, p.maxUp, p.distance);
    worst = std::max(worst, p.maxUp);
    Object::Destroy(b->gameObject());
    engine.Step(0.02f);
    ctrl->out = 0;
  }
  RecordProperty("largestUpwardSpeed", std::to_string(worst));
  // Separate boxes knock the ball at their edges; merged floors must not.
  if (merge) { EXPECT_LT(worst, 0.05f); }
}

INSTANTIATE_TEST_SUITE_P(Floors, JointTest, ::testing::Values(true, false));

class TeeTest : public FeelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TeeTest, ABallPlacedOnTheTeeSettlesOnTopOfTheFloor) {
  // The tee lies on the floor's surface, so a fresh ball starts half sunk into the floor and
  // the settle cast looks down from inside it. Merged or not, it ends on top, then rolls.
  auto* course = GameObject::Create("Course");
  for (float z : {0.0f, 4.0f, 8.0f})
    Prefabs::Instantiate("CoursePrefabs/FloorFlatRails", course->transform())->transform()->SetPosition({0, 0, z});
  auto* holder = GameObject::Create("Holder");
  if (GetParam()) { ASSERT_EQ(MergeFloorColliders(*course, holder), 3); }
  BallBase* b = SpawnBall({0, 0, -1});
  Time::SetFixedDeltaTime(0.02f);
  Run(1.0f);
  EXPECT_NEAR(b->transform()->position().y, 0.25f, 0.03f) << "the ball rests on the floor, not inside it";
  Putt p = Stroke(engine, b, ctrl, {0, 0, 1}, 6.0f, 10.0f);
  EXPECT_TRUE(p.rested);
  EXPECT_GT(p.distance, 3.0f);
  EXPECT_NEAR(p.end.y, 0.25f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Floors, TeeTest, ::testing::Values(true, false));

TEST_F(FeelTest, MergeLeavesMovingAndMaterialSwappedFloorsAlone) {
  // Shipped templates side by side: only the static felt floors join the merged collider;
  // floors that turn, or whose material a zone swaps, keep their own colliders, enabled.
  struct Case {
    const char* templ;
    const char* floorObject;  // the floor collider's object inside the template
    bool merged;
  } cases[] = {
      {"FloorFlat", "Body", true},          {"FloorSlope", "Body", true},
      {"ZoneIce", "Body", false},           {"ZoneSand", "Body", false},
      {"RotoBooster", "RotoDisc", false},   {"RotoSegment", "RotoDeck", false},
  };
  auto* course = GameObject::Create("Course");
  std::vector<Collider*> floors;
  float z = 0;
  for (const Case& c : cases) {
    GameObject* g = Prefabs::Instantiate(std::string("CoursePrefabs/") + c.templ, course->transform());
    ASSERT_NE(g, nullptr) << c.templ;
    g->transform()->SetPosition({0, 0, z});
    z += 4;
    Collider* floor = nullptr;
    for (Collider* col : g->GetComponentsInChildren<Collider>())
      if (col->gameObject()->name == c.floorObject && !col->isTrigger()) floor = col;
    ASSERT_NE(floor, nullptr) << c.templ;
    floors.push_back(floor);
  }
  ASSERT_EQ(MergeFloorColliders(*course, GameObject::Create("Holder")), 2);
  for (size_t i = 0; i < floors.size(); ++i)
    EXPECT_EQ(floors[i]->enabled(), !cases[i].merged) << cases[i].templ;
}

TEST_F(FeelTest, MergedFloorNamesThePieceAQueryHit) {
  // A row of flat tiles, a slope and a cup (a mesh floor): every query that hits the merged
  // floor maps back to the piece under it, from above and from below (a sphere cast, as the
  // ball camera's fade uses, crossing a floor slab from underneath).
  auto* course = GameObject::Create("Course");
  std::vector<GameObject*> pieces;
  for (auto [name, pos] : std::vector<std::pair<std::string, glm::vec3>>{
           {"FloorFlat", {0, 0, 2}}, {"FloorFlat", {0, 0, 6}}, {"FloorSlope", {0, 0, 10}},
           {"FloorFlat", {4, 0, 2}}, {"Cup", {4, 0, 6}}}) {
    GameObject* g = Prefabs::Instantiate("CoursePrefabs/" + name, course->transform());
    ASSERT_NE(g, nullptr) << name;
    g->transform()->SetPosition(pos);
    pieces.push_back(g);
  }
  auto* holder = GameObject::Create("Holder");
  ASSERT_EQ(MergeFloorColliders(*course, holder), 5);
  for (size_t i = 0; i < pieces.size(); ++i) {
    const glm::vec3 at = pieces[i]->transform()->position() + glm::vec3(0.6f, 0, 0.6f);
    RaycastHit down, up;
    ASSERT_TRUE(Physics::Raycast(at + glm::vec3(0, 5, 0), {0, -1, 0}, down, 10.0f, 1 << kFloorLayer)) << i;
    ASSERT_TRUE(Physics::SphereCast(at - glm::vec3(0, 5, 0), 0.05f, {0, 1, 0}, up, 10.0f, 1 << kFloorLayer)) << i;
    for (const RaycastHit* h : {&down, &up}) {
      auto* merged = h->collider->gameObject()->GetComponent<MergedFloor>();
      ASSERT_NE(merged, nullptr) << "piece " << i << " was left out of the merge";
      GameObject* piece = merged->PieceOfTriangle(h->triangleIndex);
      ASSERT_NE(piece, nullptr) << i;
      EXPECT_EQ(piece->transform()->parent()->gameObject(), pieces[i]) << "hit on piece " << i << " named " << piece->name;
    }
  }
  auto* merged = holder->GetComponentInChildren<MergedFloor>();
  EXPECT_EQ(merged->PieceOfTriangle(-1), nullptr);
  EXPECT_EQ(merged->PieceOfTriangle(static_cast<int>(merged->trianglePiece.size())), nullptr);
}

TEST_F(FeelTest, RailBounceLosesSpeedVisibly) {
  Place("FloorFlat", {0, 0, 2});
  Place("RailStraight", {2.0f, 0, 2}, 0);
  BallBase* b = SpawnBall({0, 0.3f, 2});
  Time::SetFixedDeltaTime(0.02f);
  Run(0.2f);
  Time::SetFixedDeltaTime(0.008f);
  b->HitBall({1, 0, 0}, 5.0f);
  float inSpeed = 0, outSpeed = 0;
  bool hit = false;
  for (int i = 0; i < 120; ++i) {
    const glm::vec3 v = b->GetBallVelocity();
    if (!hit && v.x > 0) inSpeed = v.x;
    if (v.x < -0.05f) {
      hit = true;
      outSpeed = std::max(outSpeed, -v.x);
    }
    engine.Step(1.0f / 60.0f);
  }
  std::printf("rail: in %.2f, out %.2f units/s (%.0f%%)\n", inSpeed, outSpeed, 100 * outSpeed / inSpeed);
  ASSERT_TRUE(hit);
  EXPECT_GT(outSpeed, 0.25f * inSpeed);  // a visible bounce
  EXPECT_LT(outSpeed, 0.8f * inSpeed);   // with a visible loss
}

TEST_F(FeelTest, RestsOnAGentleSlopeAndRollsDownASteeperOne) {
  Place("FloorSlopeGentle", {0, 0, 2});
  Place("FloorSlope", {8, 0, 2});
  BallBase* gentle = SpawnBall({0, 0.6f, 2.0f});
  Time::SetFixedDeltaTime(0.02f);
  gentle->DropBall();
  ASSERT_TRUE(RunUntil([&] { return ctrl->ready > 0; }, 5.0f));
  const glm::vec3 rest = gentle->transform()->position();
  Run(2.0f);
  EXPECT_LT(glm::distance(gentle->transform()->position(), rest), 0.01f);
  BallBase* steep = SpawnBall({8, 1.0f, 2.0f});
  const float z0 = steep->transform()->position().z;
  Run(3.0f);
  EXPECT_LT(steep->transform()->position().z, z0 - 1.0f);  // rolled back down the slope
}

TEST_F(FeelTest, BallInTheCupIsJudgedInAfterTheDelay) {
  Place("FloorFlatRails", {0, 0, 2});
  GameObject* cup = Place("Cup", {0, 0, 6});
  auto* trigger = cup->GetComponentInChildren<HoleTrigger>();
  ASSERT_NE(trigger, nullptr);
  BallBase* b = SpawnBall({0, 0.3f, 2.0f});
  Time::SetFixedDeltaTime(0.02f);
  Run(0.2f);
  Time::SetFixedDeltaTime(0.008f);
  b->HitBall({0, 0, 1}, 4.8f);
  double entered = -1;
  for (int i = 0; i < 600 && ctrl->cup == 0; ++i) {
    engine.Step(1.0f / 60.0f);
    if (entered < 0 && trigger->objEntered) entered = Time::timeAsDouble();
  }
  ASSERT_EQ(ctrl->cup, 1);
  EXPECT_NEAR(ctrl->cupAt - entered, 0.2, 0.02);
  EXPECT_LT(b->transform()->position().y, 0.0f);  // down in the hole
}

// Continuous detection makes contacts before impact, which can eat the bounce; measure it.
TEST_F(FeelTest, RailBounceWithContinuousAndDiscreteDetection) {
  auto rebound = [&](CollisionDetectionMode mode, float speed) {
    Engine e;
    InstallPhysics(e);
    auto* ctrl2 = GameObject::Create("GameController")->AddComponent<FakeController>();
    Prefabs::Instantiate("CoursePrefabs/FloorFlat")->transform()->SetPosition({0, 0, 2});
    Prefabs::Instantiate("CoursePrefabs/RailStraight")->transform()->SetPosition({2.0f, 0, 2});
    GameObject* g = Prefabs::Instantiate("Balls/Ball01");
    g->transform()->SetPosition({-1.5f, 0.3f, 2});
    BallBase* b = g->GetComponent<BallBase>();
    b->Initialize(ctrl2);
    Time::SetFixedDeltaTime(0.008f);
    e.RunFrames(10, 0.008f);
    b->ballRigidBody->SetCollisionDetectionMode(mode);
    b->HitBall({1, 0, 0}, speed);
    float in = 0, out = 0;
    for (int i = 0; i < 200; ++i) {
      const float vx = b->GetBallVelocity().x;
      if (out == 0 && vx > 0) in = vx;
      if (vx < 0) out = std::max(out, -vx);
      e.Step(0.008f);
    }
    return in > 0 ? out / in : 0.0f;
  };
  std::printf("speed  discrete  continuous (rebound / impact speed)\n");
  for (float s : {6.0f, 10.0f, 17.857f}) {
    const float d = rebound(CollisionDetectionMode::Discrete, s);
    const float c = rebound(CollisionDetectionMode::Continuous, s);
    std::printf("%5.1f  %8.2f  %10.2f\n", s, d, c);
    EXPECT_GT(d, 0.2f) << s;
    EXPECT_GT(c, 0.2f) << s;
  }
}
