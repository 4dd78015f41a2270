// The level content: the three-star table, the generator's rules and the shipped course
// files, which must be what the generator makes from its seed.
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "engine/platform/Folders.h"
#include "game/base/DeploySettings.h"
#include "game/data/ProgressTables.h"
#include "game/physics/CourseLine.h"
#include "tools/kelvo-levelgen/LevelGen.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;
using kelvo::kStar3Ary;
namespace lg = kelvo::levelgen;

namespace {

const fs::path kContent = fs::path(KELVO_SOURCE_DIR) / "content";
// Every expected level in these tests is derived from this seed, so changing it without
// regenerating the course files breaks the comparison in FilesMatchTheGenerator.
constexpr uint64_t kShippedSeed = 20261223;

// The shipped variant of each level (a level the solver could not prove, or that came out
// like its neighbour, is regenerated with the next variant).
std::map<int, int> ShippedVariants() {
  // If variants.json cannot be opened the map stays empty, and Shipped then uses variant 0 for
  // every level.
  std::map<int, int> variants;
  if (std::ifstream in(kContent / "proofs" / "variants.json"); in) {
    auto j = nlohmann::json::parse(in);
    // Keys are level numbers written as text, so "37": 2 gives variants[37] = 2. Keys beginning
    // with C are passed over because std::stoi would throw on them.
    for (auto& [k, v] : j.items())
      if (!k.empty() && k[0] != 'C') variants[std::stoi(k)] = v.get<int>();
  }
  return variants;
}

// Takes a level number counted from 1. The variants are read once, on the first call, but the
// level itself is generated anew on each call.
lg::Level Shipped(int n) {
  static const std::map<int, int> v = ShippedVariants();
  return lg::GenerateLevel(kShippedSeed, n, v.count(n) ? v.at(n) : 0);
}

TEST(Star3Table, CountsAndFixedEntries) {
  std::map<int, int> counts;
  for (int v : kStar3Ary) counts[v]++;
  // The counts add up to 1000, one entry per level. Comparing whole maps also fails on a star
  // value outside 1 to 7, since it would add a key.
  const std::map<int, int> want = {{1, 41}, {2, 137}, {3, 272}, {4, 289}, {5, 195}, {6, 50}, {7, 16}};
  EXPECT_EQ(counts, want);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(kStar3Ary[i], 2) << "level " << i + 1;
  const int at501[] = {2, 3, 4, 5, 3, 2, 4, 3, 4, 6};
  const int at991[] = {5, 4, 5, 4, 5, 3, 5, 6, 7, 7};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(kStar3Ary[500 + i], at501[i]) << "level " << 501 + i;
    EXPECT_EQ(kStar3Ary[990 + i], at991[i]) << "level " << 991 + i;
  }
}

// Groups the records by name, keeping duplicates, so that a caller can check how many of each a
// level has. Looking up an absent name with [] yields an empty vector, hence size 0.
std::map<std::string, std::vector<kelvo::CourseRecord>> Names(const lg::Level& l) {
  std::map<std::string, std::vector<kelvo::CourseRecord>> m;
  for (const auto& r : l.records) m[r.name].push_back(r);
  return m;
}

TEST(LevelGen, DeterministicAndNeighboursDiffer) {
  for (int n : {250, 640, 777, 1000}) {
    const lg::Level a = lg::GenerateLevel(kShippedSeed, n, 0), b = lg::GenerateLevel(kShippedSeed, n, 0);
    EXPECT_EQ(a.records, b.records) << n;
    EXPECT_NE(a.records, lg::GenerateLevel(kShippedSeed, n, 1).records) << n;
    EXPECT_NE(a.records, lg::GenerateLevel(kShippedSeed + 1, n, 0).records) << n;
  }
  int same = 0;
  // Compares the 999 adjacent pairs, from 1 and 2 up to 999 and 1000, with the variants that ship.
  for (int n = 1; n < 1000; ++n)
    if (Shipped(n).records == Shipped(n + 1).records) ++same;
  EXPECT_EQ(same, 0);
}

TEST(LevelGen, EveryLevelIsCompleteAndFollowsTheTables) {
  engine::Folders::Get().content = kContent;
  std::set<std::string> missing;
  for (int n = 1; n <= 1000; ++n) {
    const lg::Level l = Shipped(n);
    auto names = Names(l);
    ASSERT_EQ(names["Tee"].size(), 1u) << n;
    ASSERT_EQ(names["CupEnd"].size(), 1u) << n;
    ASSERT_EQ(names["CourseCameraPivot"].size(), 1u) << n;
    ASSERT_EQ(names["OBFloor"].size(), 1u) << n;
    EXPECT_EQ(names.count("TreasureBox") > 0, lg::IsTreasureLevel(n)) << n;
    EXPECT_EQ(l.star3, kStar3Ary[n - 1]);
    // A hole with a three-star count of 3 may have at most two turns, and one with a count of 1
    // none.
    EXPECT_LE(l.turns, std::max(0, l.star3 - 1)) << n;
    if (lg::IsHoleInOneLevel(n) || l.star3 == 1) {
      EXPECT_EQ(l.turns, 0) << n;
    }
    for (const auto& r : l.records)
      if (!engine::Prefabs::Exists("CoursePrefabs/" + r.TemplateName())) missing.insert(r.name);
    // No obstacle kind before its first level.
    for (const auto& o : lg::kObstacleIntro)
      if (n < o.firstLevel) {
        EXPECT_EQ(names.count(o.kind), 0u) << o.kind << " on level " << n;
      }
  }
  // The message is evaluated only when the expectation fails, so begin() is never dereferenced on
  // an empty set. It names just the first missing record in sorted order.
  EXPECT_TRUE(missing.empty()) << *missing.begin();
}

TEST(LevelGen, EarlyLevelsTeach) {
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(Shipped(n).turns, 0) << n;
  for (int n : {5, 6, 7, 9, 11, 12}) EXPECT_EQ(Shipped(n).turns, 1) << n;
  // Levels 1 to 8 must have no obstacles; from 9 to 12 either outcome passes.
  for (int n = 1; n <= 12; ++n) EXPECT_TRUE(Shipped(n).obstacles.empty() || n >= 9) << n;
}

// The course view shows the whole hole: every point of the path, and the lane around it, lies
// inside the course camera's picture (50-degree vertical field of view, portrait 9:16).
TEST(LevelGen, CourseViewShowsTheWholeHole) {
  // Tangents of the half angles: 25 degrees is half the vertical view, giving about 0.466, and the
  // 9:16 shape scales that to about 0.262 sideways.
  const float tanV = std::tan(glm::radians(25.0f)), tanH = tanV * 9.0f / 16.0f;
  for (int n = 1; n <= 1000; ++n) {
    const lg::Level l = Shipped(n);
    const kelvo::CourseRecord* pivot = nullptr;
    for (const auto& r : l.records)
      if (r.name == "CourseCameraPivot") pivot = &r;
    ASSERT_TRUE(pivot && pivot->camera) << n;
    const glm::quat yaw = engine::QuatFromEuler(pivot->pose.angles);
    const glm::quat look = yaw * engine::QuatFromEuler(pivot->camera->angles);
    // The camera's pose is relative to the pivot, so its offset is turned by the pivot's rotation
    // before the pivot's position is added.
    const glm::vec3 eye = pivot->pose.position + yaw * pivot->camera->position;
    const glm::vec3 fwd = look * glm::vec3(0, 0, 1), up = look * glm::vec3(0, 1, 0), right = look * glm::vec3(1, 0, 0);
    for (const auto& p : l.path)
      for (float dx : {-1.5f, 1.5f})
        for (float dz : {-1.5f, 1.5f}) {
          // Tests the corners of a 3 by 3 square around the path point, aligned to the world axes
          // and at the point's own height.
          const glm::vec3 v = p.position + glm::vec3(dx, 0, dz) - eye;
          const float depth = glm::dot(v, fwd);
          // The corner must lie in front of the camera before the picture bounds mean anything. At
          // depth 10 they allow about 2.6 to either side and 4.7 up or down.
          ASSERT_GT(depth, 0.5f) << "level " << n;
          EXPECT_LE(std::abs(glm::dot(v, right)), tanH * depth) << "level " << n << " " << p.kind;
          EXPECT_LE(std::abs(glm::dot(v, up)), tanV * depth) << "level " << n << " " << p.kind;
        }
  }
}

// The shipped files are the generator's output: each line decodes to the level of its
// variant (proofs/variants.json).
TEST(ShippedLevels, FilesMatchTheGenerator) {
  auto settings = kelvo::DeploySettings::Load(kelvo::DeploySettings::PathInContent(kContent.string()), {}, nullptr);
  ASSERT_TRUE(settings);
  for (int file = 0; file < 10; ++file) {
    std::ifstream in(kContent / ("course_" + std::to_string(file) + ".txt"));
    ASSERT_TRUE(in) << file;
    std::string line;
    for (int i = 0; i < 100; ++i) {
      ASSERT_TRUE(std::getline(in, line)) << "file " << file << " has fewer than 100 lines";
      // Each file holds 100 consecutive levels: file 3 with i = 41 is level 342.
      const int n = file * 100 + i + 1;
      const auto d = kelvo::DecodeCourseLine(line, settings->courseDataPassword);
      ASSERT_TRUE(d.ok) << "level " << n << ": " << d.error;
      EXPECT_EQ(d.records, Shipped(n).records) << n;
    }
    // End of file or an empty line after the hundredth is accepted; text there fails.
    EXPECT_FALSE(std::getline(in, line) && !line.empty()) << "file " << file << " has more than 100 lines";
  }
}

}  // namespace
