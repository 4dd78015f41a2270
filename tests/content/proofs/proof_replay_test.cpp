// Replays stored level proofs through the real game scene: a sample spread over all levels,
// every treasure-table level and every hole-in-one-table level. Each replay holes out with the
// strokes its proof records, within the level's three-star count; on a treasure level the
// ball touches the treasure box on the way, on a hole-in-one level it goes in with the first
// stroke. Proofs made before the floors were merged are skipped until they are made again.
// scripts/replay-proofs.sh replays all of them.
#include "game/data/ProgressTables.h"
#include "tools/kelvo-solve/ProofRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

const fs::path kContent = fs::path(KELVO_SOURCE_DIR) / "content";

class ProofReplay : public ::testing::TestWithParam<int> {};

TEST_P(ProofReplay, HolesOutAsTheProofSays) {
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
  const kelvo::proof::RunResult r = kelvo::proof::Play(opt);
  ASSERT_TRUE(r.setupOk) << r.error;
  EXPECT_TRUE(r.cupIn) << "level " << level;
  EXPECT_EQ(r.strokes, proof["strokes"].get<int>());
  EXPECT_LE(r.strokes, kelvo::kStar3Ary[level - 1]);
  EXPECT_EQ(r.stars, 3);
  const bool treasure = kelvo::BallNumberTreTable().count(level) > 0;
  // The box stands on exactly the treasure-table levels (a new player owns none of their balls).
  EXPECT_EQ(r.hasTreasure, treasure);
  if (treasure) {
    EXPECT_TRUE(r.touchedTreasure) << "the proof of level " << level << " never touches the treasure box";
  }
  if (kelvo::BallNumberHoleInOneTable().count(level) > 0) {
    EXPECT_EQ(r.strokes, 1) << "level " << level << " is in the hole-in-one table";
  }
}

// Every 50th level from level 1 and the last level (21 holes spread over the whole curve),
// the treasure levels and the hole-in-one levels.
std::vector<int> Levels() {
  std::set<int> v;
  for (int n = 1; n <= 1000; n += 50) v.insert(n);
  v.insert(1000);
  for (const auto& [level, ball] : kelvo::BallNumberTreTable()) v.insert(level);
  for (const auto& [level, ball] : kelvo::BallNumberHoleInOneTable()) v.insert(level);
  return {v.begin(), v.end()};
}

INSTANTIATE_TEST_SUITE_P(Levels, ProofReplay, ::testing::ValuesIn(Levels()),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

// A ball that never reaches the box leaves it untouched: shots that barely roll from the tee.
TEST(ProofRun, ShortShotsLeaveTheTreasureBoxUntouched) {
  const int level = kelvo::BallNumberTreTable().begin()->first;
  kelvo::SimOptions opt;
  opt.contentDir = kContent.string();
  opt.level = level;
  opt.shots = {{0.0f, kelvo::kMinShotPower}};
  opt.maxSeconds = 20.0f;
  const kelvo::proof::RunResult r = kelvo::proof::Play(opt);
  ASSERT_TRUE(r.setupOk) << r.error;
  EXPECT_TRUE(r.hasTreasure);
  EXPECT_FALSE(r.touchedTreasure);
  EXPECT_FALSE(r.cupIn);
  EXPECT_EQ(r.strokes, 1);
}

}  // namespace
