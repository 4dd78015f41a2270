// Replays a sample of the stored level proofs through the real game scene: every sampled
// proof holes out with the stroke count it records, within the level's three-star count.
// Proofs made before the floors were merged are skipped until they are made again.
// scripts/replay-proofs.sh replays all of them.
#include "game/data/ProgressTables.h"
#include "game/play/HoleSimulator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const fs::path kContent = fs::path(KELVO_SOURCE_DIR) / "content";

class ProofReplay : public ::testing::TestWithParam<int> {};

TEST_P(ProofReplay, HolesOutWithinThreeStars) {
  const int level = GetParam();
  char name[32];
  std::snprintf(name, sizeof name, "level_%04d.json", level);
  std::ifstream in(kContent / "proofs" / name);
  if (!in) GTEST_SKIP() << "no proof stored for level " << level;
  const auto proof = nlohmann::json::parse(in);
  // The hole controller merges the floor pieces into one collider; a proof searched before
  // that rolled over separate tiles and is no longer expected to hole out.
  if (proof.value("floors", "") != "merged")
    GTEST_SKIP() << "the proof for level " << level << " predates merged floors; re-make it with kelvo-solve solve";
  kelvo::SimOptions opt;
  opt.contentDir = kContent.string();
  opt.level = level;
  for (const auto& s : proof["shots"]) opt.shots.push_back({s[0].get<float>(), s[1].get<float>()});
  opt.maxSeconds = 12.0f * static_cast<float>(opt.shots.size()) + 10.0f;
  kelvo::HoleSimulator sim(opt);
  std::string err;
  ASSERT_TRUE(sim.Setup(&err)) << err;
  const kelvo::SimResult r = sim.Run();
  EXPECT_TRUE(r.cupIn) << "level " << level << " ended " << r.state;
  EXPECT_EQ(r.strokes, proof["strokes"].get<int>());
  EXPECT_LE(r.strokes, kelvo::kStar3Ary[level - 1]);
  EXPECT_EQ(r.stars, 3);
}

// Every 50th level from level 1 and the last level: 21 holes, spread over the whole curve.
std::vector<int> Sample() {
  std::vector<int> v;
  for (int n = 1; n <= 1000; n += 50) v.push_back(n);
  v.push_back(1000);
  return v;
}

INSTANTIATE_TEST_SUITE_P(Sample, ProofReplay, ::testing::ValuesIn(Sample()),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

}  // namespace
