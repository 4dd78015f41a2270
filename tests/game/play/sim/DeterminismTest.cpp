// The same hole and shots give the same ball path, frame by frame, in every run. The hash is
// pinned: a change to the physics, the ball or the course templates shows up here, and the
// new value is then taken on purpose.
#include "HoleFixture.h"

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

}  // namespace
}  // namespace kelvo::test
