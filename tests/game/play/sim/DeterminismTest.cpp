// The same hole and shots give the same ball path, frame by frame, in every run. The hash is
// pinned: a change to the physics, the ball or the course templates shows up here, and the
// new value is then taken on purpose.
#include "HoleFixture.h"
#include "engine/platform/Random.h"

namespace kelvo::test {
namespace {

// Taken when the hole controller began merging the static floor pieces into one collider
// (the ball no longer meets the joints between tiles, so its path changed).
constexpr const char* kPinnedPathHash = "8dea3a8517871599";

SimResult PlayScriptedLane() {
  SimOptions o;
  o.courseFile = LaneCourse();
  o.thresholds = StrokeThresholds{3, 4, 5, 7};
  std::string error;
  EXPECT_TRUE(ParseShotList("12:3,350:4,0:12", o.shots, &error)) << error;
  HoleSimulator sim(o);
  EXPECT_TRUE(sim.Setup(&error)) << error;
  return sim.Run();
}

TEST(Determinism, ScriptedHoleReplaysToThePinnedPathHash) {
  const SimResult a = PlayScriptedLane();
  const SimResult b = PlayScriptedLane();
  EXPECT_EQ(a.ballPathHash, b.ballPathHash) << "two runs of the same hole differ";
  EXPECT_EQ(a.events.size(), b.events.size());
  EXPECT_EQ(a.strokes, 3);
  EXPECT_EQ(a.ballPathHash, kPinnedPathHash)
      << "the ball's path changed; if the physics or the templates changed on purpose, pin the new hash";
}

// A level with a wandering chicken: it draws its walks from the hole's own random source and
// clock. Whatever the process drew before and however the process-wide source is seeded, the
// two runs are alike.
TEST(Determinism, WanderingAnimalsWalkTheSameWayInEveryRun) {
  auto play = [](uint64_t stir) {
    for (uint64_t i = 0; i < stir; ++i) (void)engine::Random::Range(0, 100);
    SimOptions o;
    o.randomSeed = stir;
    o.contentDir = std::string(KELVO_SOURCE_DIR) + "/content";
    o.level = 354;
    std::string error;
    EXPECT_TRUE(ParseShotList("11.7405195:11,63.4466324:17.85,-81.03405:17.85,-3.2892425:13.282049", o.shots, &error)) << error;
    HoleSimulator sim(o);
    EXPECT_TRUE(sim.Setup(&error)) << error;
    return sim.Run();
  };
  const SimResult a = play(3);
  const SimResult b = play(17);
  EXPECT_GT(a.strokes, 0);
  EXPECT_EQ(a.ballPathHash, b.ballPathHash);
}

// A stroke's wait is frames after the hole accepts it: the ball rests that long on the tee,
// and the stroke goes in that many frames later.
TEST(Determinism, AStrokeWaitsItsFramesAfterTheHoleAcceptsIt) {
  auto shotAt = [](const std::string& shots) {
    SimOptions o;
    o.courseFile = LaneCourse();
    o.thresholds = StrokeThresholds{3, 4, 5, 7};
    std::string error;
    EXPECT_TRUE(ParseShotList(shots, o.shots, &error)) << error;
    HoleSimulator sim(o);
    EXPECT_TRUE(sim.Setup(&error)) << error;
    const SimResult r = sim.Run();
    for (const auto& ev : r.events)
      if (ev.value("event", "") == "shot") return ev["t"].get<double>();
    return -1.0;
  };
  const double now = shotAt("12:3");
  ASSERT_GT(now, 0.0);
  EXPECT_DOUBLE_EQ(shotAt("12:3:0"), now);
  EXPECT_NEAR(shotAt("12:3:30") - now, 0.5, 0.002);
}

}  // namespace
}  // namespace kelvo::test
