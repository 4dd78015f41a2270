// Replays stored proofs through the real game scene: a sample spread over all levels, every
// treasure-table level, every hole-in-one-table level and a sample of the course holes. Each
// replay holes out with the strokes its proof records, within the hole's three-star count; on
// a treasure level the ball touches the treasure box on the way, on a hole-in-one level it goes
// in with the first stroke. Proofs made before the floors were merged are skipped until they are made again.
// The same proofs are played through the game program as a script of strokes (start-up, base
// scene, the level with its world scenery): the game holes out the same way and its ball path
// hash is the simulator's. scripts/replay-proofs.sh (--game) replays all of them.
#include "game/data/ProgressTables.h"
#include "tools/kelvo-solve/ProofRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kContent = fs::path(KELVO_SOURCE_DIR) / "content";

class ProofReplay : public ::testing::TestWithParam<int> {};

std::optional<nlohmann::json> LoadProof(int level) {
  char name[32];
  std::snprintf(name, sizeof name, "level_%04d.json", level);
  std::ifstream in(kContent / "proofs" / name);
  if (!in) return std::nullopt;
  return nlohmann::json::parse(in);
}

kelvo::SimOptions ProofOptions(int level, const nlohmann::json& proof) {
  kelvo::SimOptions opt;
  opt.contentDir = kContent.string();
  opt.level = level;
  for (const auto& s : proof["shots"])
    opt.shots.push_back({s[0].get<float>(), s[1].get<float>(), s.size() > 2 ? s[2].get<int>() : 0});
  opt.maxSeconds = 12.0f * static_cast<float>(opt.shots.size()) + 10.0f;
  return opt;
}

// Plays `script` through the game program on the hole `holeArgs` names (--level N or
// --course-hole C-H; fixed test arguments, never outside input), on a fresh data folder without
// a window; the exit status and everything it printed.
std::pair<int, std::string> PlayThroughTheGame(const std::string& holeArgs, const std::string& script,
                                               const std::string& tag) {
  const fs::path dir = fs::temp_directory_path() / ("kelvo_game_" + tag + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "script.txt") << script;
  const std::string cmd = "'" + std::string(KELVO_BINARY_DIR) + "/app/kelvoshot' --headless " + holeArgs +
                          " --data-dir '" + (dir / "data").string() + "' --content-dir '" +
                          kContent.string() + "' --script '" + (dir / "script.txt").string() + "' 2>&1";
  std::string output;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, "cannot start the game"};
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  const int status = pclose(p);
  fs::remove_all(dir);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// A script line for a stroke; %.9g gives back the very float the solver played.
std::string ShotLine(const kelvo::SimShot& s) {
  char line[128];
  std::snprintf(line, sizeof line, "shot %.9g %.9g %d\n", s.yaw, s.power, s.wait);
  return line;
}

TEST_P(ProofReplay, HolesOutAsTheProofSays) {
  const int level = GetParam();
  const auto proof = LoadProof(level);
  if (!proof) GTEST_SKIP() << "no proof stored for level " << level;
  // The hole controller merges the floor pieces into one collider; a proof searched before
  // that rolled over separate tiles and is no longer expected to hole out.
  if (proof->value("floors", "") != "merged")
    GTEST_SKIP() << "the proof for level " << level << " predates merged floors; re-make it with kelvo-solve solve";
  const kelvo::proof::RunResult r = kelvo::proof::Play(ProofOptions(level, *proof));
  ASSERT_TRUE(r.setupOk) << r.error;
  EXPECT_TRUE(r.cupIn) << "level " << level;
  EXPECT_EQ(r.strokes, (*proof)["strokes"].get<int>());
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

// Every 50th level from level 1 and the last level (21 holes spread over the whole curve), a
// level with a wandering animal, the treasure levels and the hole-in-one levels.
std::vector<int> Levels() {
  std::set<int> v;
  for (int n = 1; n <= 1000; n += 50) v.insert(n);
  v.insert(1000);
  v.insert(354);  // a wandering chicken crosses the line
  for (const auto& [level, ball] : kelvo::BallNumberTreTable()) v.insert(level);
  for (const auto& [level, ball] : kelvo::BallNumberHoleInOneTable()) v.insert(level);
  return {v.begin(), v.end()};
}

// The proof as a player's input: the game program, started as a player starts it (first scene,
// base scene, then the level with its world scenery), takes each stroke the given frames after
// the hole accepts it. It must hole out with the proof's strokes and three stars, and the ball
// must take the very path the simulator computes (same hash).
TEST_P(ProofReplay, PlaysTheSameThroughTheGame) {
  const int level = GetParam();
  const auto proof = LoadProof(level);
  if (!proof) GTEST_SKIP() << "no proof stored for level " << level;
  const kelvo::SimOptions opt = ProofOptions(level, *proof);
  const kelvo::proof::RunResult sim = kelvo::proof::Play(opt);
  ASSERT_TRUE(sim.setupOk) << sim.error;
  std::string script;
  for (const kelvo::SimShot& s : opt.shots) script += ShotLine(s);
  script += "wait-phase BallInCup\nwait-phase GameResult\nwait 1.2\nprint-hole\n";
  const auto [status, output] = PlayThroughTheGame("--level " + std::to_string(level), script, "proof" + std::to_string(level));
  ASSERT_EQ(status, 0) << output;
  std::smatch m;
  const std::regex hole(R"(hole: state (\w+), strokes (\d+), stars (\d+), ball path hash ([0-9a-f]{16}))");
  ASSERT_TRUE(std::regex_search(output, m, hole)) << output;
  EXPECT_EQ(m[1].str(), "BallInCup") << "level " << level << " does not hole out through the game";
  EXPECT_EQ(std::stoi(m[2].str()), (*proof)["strokes"].get<int>());
  EXPECT_EQ(std::stoi(m[3].str()), 3);
  EXPECT_EQ(m[4].str(), sim.hash) << "level " << level << ": the game and the simulator move the ball differently";
  EXPECT_EQ(m[4].str(), (*proof)["ballPathHash"].get<std::string>()) << "level " << level;
}

// A stroke taken frames after the hole accepts it meets the moving obstacles where the
// simulator has them: a level with rotating segments, its first stroke 9 frames late, moves
// the ball the same way in the game (up to the moment the hole accepts the next stroke).
TEST(GameReplay, AWaitedStrokeMeetsTheObstaclesAsInTheSimulator) {
  const int level = 401;
  const auto proof = LoadProof(level);
  ASSERT_TRUE(proof);
  kelvo::SimOptions opt = ProofOptions(level, *proof);
  opt.shots.resize(1);
  opt.shots[0].wait = 9;
  const kelvo::proof::RunResult sim = kelvo::proof::Play(opt);
  ASSERT_TRUE(sim.setupOk) << sim.error;
  ASSERT_TRUE(sim.hasMovers);

  const auto [status, output] = PlayThroughTheGame(
      "--level " + std::to_string(level), ShotLine(opt.shots[0]) + "wait-phase BallMoving\nwait-until-active Canvas/SafeArea/ShotInput\nprint-hole\n",
      "wait");
  ASSERT_EQ(status, 0) << output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(output, m, std::regex(R"(ball path hash ([0-9a-f]{16}))"))) << output;
  EXPECT_EQ(m[1].str(), sim.hash) << output;
}

INSTANTIATE_TEST_SUITE_P(Levels, ProofReplay, ::testing::ValuesIn(Levels()),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

// Course holes, proven in course mode: a sample from every course (holes with rotating
// segments and doors among them, strokes taken frames late), each played by the simulator and
// by the game program in course mode (--course-hole, the course scene over the game scene). Both
// hole out with the proof's strokes and three stars on the proof's very ball path.
class CourseProofReplay : public ::testing::TestWithParam<int> {};

TEST_P(CourseProofReplay, HolesOutInCourseModeThroughTheSimulatorAndTheGame) {
  const int key = GetParam();  // course * 100 + hole
  const int course = key / 100, hole = key % 100;
  std::ifstream in(kContent / "proofs" / ("course_" + std::to_string(key) + ".json"));
  ASSERT_TRUE(in) << key;
  const nlohmann::json proof = nlohmann::json::parse(in);
  kelvo::SimOptions opt;
  opt.contentDir = kContent.string();
  opt.courseNumber = course;
  opt.courseHole = hole;
  for (const auto& s : proof["shots"])
    opt.shots.push_back({s[0].get<float>(), s[1].get<float>(), s.size() > 2 ? s[2].get<int>() : 0});
  opt.maxSeconds = 12.0f * static_cast<float>(opt.shots.size()) + 10.0f;
  const kelvo::proof::RunResult sim = kelvo::proof::Play(opt);
  ASSERT_TRUE(sim.setupOk) << sim.error;
  EXPECT_TRUE(sim.cupIn) << "course " << course << "-" << hole;
  EXPECT_EQ(sim.strokes, proof["strokes"].get<int>());
  EXPECT_LE(sim.strokes, kelvo::kStar3AryCourse[size_t(course - 1)][size_t(hole - 1)]);
  EXPECT_EQ(sim.stars, 3);
  EXPECT_EQ(sim.hash, proof["ballPathHash"].get<std::string>());

  std::string script;
  for (const kelvo::SimShot& s : opt.shots) script += ShotLine(s);
  script += "wait-phase BallInCup\nwait-phase GameResult\nwait 1.2\nprint-hole\n";
  const auto [status, output] =
      PlayThroughTheGame("--course-hole " + std::to_string(course) + "-" + std::to_string(hole), script,
                         "course" + std::to_string(key));
  ASSERT_EQ(status, 0) << output;
  std::smatch m;
  const std::regex line(R"(hole: state (\w+), strokes (\d+), stars (\d+), ball path hash ([0-9a-f]{16}))");
  ASSERT_TRUE(std::regex_search(output, m, line)) << output;
  EXPECT_EQ(m[1].str(), "BallInCup") << "course " << course << "-" << hole << " does not hole out through the game";
  EXPECT_EQ(std::stoi(m[2].str()), proof["strokes"].get<int>());
  EXPECT_EQ(std::stoi(m[3].str()), 3);
  EXPECT_EQ(m[4].str(), sim.hash) << "course " << course << "-" << hole
                                  << ": the game and the simulator move the ball differently";
}

// 403 and 406 have wandering chickens: their course-scene hole's own clock and chance must play
// them as the simulator does.
INSTANTIATE_TEST_SUITE_P(Courses, CourseProofReplay, ::testing::Values(101, 201, 305, 402, 403, 406, 408, 506, 509),
                         [](const auto& info) { return "course" + std::to_string(info.param); });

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
