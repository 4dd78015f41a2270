/*
 * Checks the progress rules of DataManager against values worked out by hand. Each test gets its
 * own manager with a new player's lists; it changes progress through the manager, or writes the
 * lists directly, and then reads back totals, scores, ball ownership and labels. Level lists are
 * indexed from 0, while currentHoleNumber, ball numbers and course holes count from 1. Two tests
 * look at the constant tables instead, and one of those reads the level plans from the source
 * tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <array>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/platform/Random.h"
#include "game/data/DataManager.h"
#include "game/data/ProgressTables.h"

namespace kelvo {
namespace {

// A data manager holding a brand-new player's level list, without storage.
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dm.playerData.AddOpenFlagAndStars(0, -1);
    // Opening index 500 fills 1 to 499 with -2 for locked, so the list has 501 entries, a size
    // later checks rely on.
    dm.playerData.AddOpenFlagAndStars(500, -1);
    dm.playerData.AddNewBall(0);
    dm.playerData.selectedBallNumber = 1;
  }
  // Levels with stars and strokes summing to the given totals.
  void SetTotals(int stars, int strokes) {
    dm.playerData.listOpenFlagAndStars.assign(1000, -2);
    dm.playerData.listStrokes.assign(1000, 0);
    for (int i = 0; stars > 0; ++i) {
      // Three stars per level, the remainder on the last one: 499 becomes 166 levels with 3 and
      // one with 1.
      const int s = std::min(3, stars);
      dm.playerData.listOpenFlagAndStars[i] = s;
      stars -= s;
    }
    dm.playerData.listStrokes[0] = strokes;
  }
  DataManager dm;
};

TEST_F(ProgressTest, ClearLevelRaisesInsideTheListAndIgnoresOutside) {
  dm.ClearLevel(5, 2, 4);  // level 6 was locked, the clear still counts
  EXPECT_EQ(dm.GetOpenFlagAndStars(5), 2);
  EXPECT_EQ(dm.GetStrokes(5), 4);
  // Index 700 lies beyond the 501 entries. A clear there is dropped instead of lengthening the
  // list, whereas UnlockLevel below does lengthen it.
  dm.ClearLevel(700, 3, 2);
  EXPECT_EQ(dm.playerData.listOpenFlagAndStars.size(), 501u);
  EXPECT_EQ(dm.GetOpenFlagAndStars(700), -2);
  EXPECT_EQ(dm.GetStrokes(700), 0);

  dm.ClearLevel(0, 3, 5);
  dm.ClearLevel(0, 1, 3);
  EXPECT_EQ(dm.GetOpenFlagAndStars(0), 3);
  EXPECT_EQ(dm.GetStrokes(0), 3);
  EXPECT_EQ(dm.GetNumOfClearedLevels(), 2);

  dm.playerData.listOpenFlagAndStars = {-1, -1, -1};
  dm.UnlockLevel(10);
  EXPECT_EQ(dm.playerData.listOpenFlagAndStars,
            (std::vector<int32_t>{-1, -1, -1, -2, -2, -2, -2, -2, -2, -2, -1}));
  dm.ClearLevel(1, 2, 2);
  dm.UnlockLevel(1);  // never lowers a cleared level
  EXPECT_EQ(dm.GetOpenFlagAndStars(1), 2);
}

TEST_F(ProgressTest, LeadingRunOfOpenLevelsAndRandomOpenedLevel) {
  EXPECT_EQ(dm.GetMaxOpenHoleNumber(), 1);  // level 501 does not count
  EXPECT_EQ(dm.GetRandomLevelOpened(), 1);
  for (int i = 0; i < 40; ++i) dm.UnlockLevel(i);
  EXPECT_EQ(dm.GetMaxOpenHoleNumber(), 40);
  engine::Random::Seed(7);
  std::set<int32_t> drawn;
  // With 40 levels open the draw covers 1 to 39, leaving out the highest open one. 2000 draws are
  // about 51 per level, enough for each to turn up.
  for (int i = 0; i < 2000; ++i) drawn.insert(dm.GetRandomLevelOpened());
  EXPECT_EQ(*drawn.begin(), 1);
  EXPECT_EQ(*drawn.rbegin(), 39);
  EXPECT_EQ(drawn.size(), 39u);
  // The generator is static and outlives this test, so the seeded sequence must end here.
  engine::Random::Reseed();
}

TEST_F(ProgressTest, RankingScores) {
  struct Case {
    int stars, strokes, score, score4;
  };
  // score is stars * 1000 plus a stroke bonus, and score4 is stars * 10000 plus 10000 minus
  // strokes. For 30 stars and 40 strokes that is 30000 + 960 and 300000 + 9960. In score the bonus
  // also depends on the stars: at 1000 strokes, 901 stars still get 300 and 1201 get 400. No stars
  // and no strokes give 0, not a bare bonus.
  const Case cases[] = {
      {900, 2000, 900000, 9008000},  // bonus floored at 0
      {30, 40, 30960, 309960},
      {901, 1000, 901300, 9019000},
      {1201, 1000, 1201400, 12019000},
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SetTotals(c.stars, c.strokes);
    EXPECT_EQ(dm.TotalStars(), c.stars);
    EXPECT_EQ(dm.GetTotalScore(), c.score) << c.stars << " stars, " << c.strokes << " strokes";
    EXPECT_EQ(dm.GetTotalScore4(), c.score4) << c.stars << " stars, " << c.strokes << " strokes";
  }
  // Few strokes cap the bonus at 999.
  SetTotals(3, 1);
  EXPECT_EQ(dm.GetTotalScore(), 3999);

  EXPECT_EQ(dm.GetTotalScoreCourseMode(), 0);
  dm.ClearCourseHole(1, 1, 3, 2);
  dm.ClearCourseHole(1, 2, 2, 4);
  dm.UnlockCourseHole(1, 3);
  // 3 + 2 stars and 2 + 4 strokes, so the bonus is 1000 - 6. The third hole is only open and adds
  // nothing.
  EXPECT_EQ(dm.GetTotalScoreCourseMode(), 5 * 1000 + 994);
}

TEST_F(ProgressTest, StarsBallAndBallOwnership) {
  int32_t border = -1;
  SetTotals(499, 10);
  // border returns the star threshold that earned the ball: 499 stars have passed 300 but not the
  // next one, and 9 stars have passed none, giving 0 for both.
  EXPECT_EQ(dm.GetBallNumberStars(border), 6);
  EXPECT_EQ(border, 300);
  SetTotals(9, 10);
  EXPECT_EQ(dm.GetBallNumberStars(border), 0);
  EXPECT_EQ(border, 0);
  SetTotals(777, 10);
  EXPECT_EQ(dm.GetBallNumberStars(border), 38);

  EXPECT_EQ(dm.GetBallNumberTresureBox(7), 10);
  EXPECT_EQ(dm.GetBallNumberTresureBox(8), 0);
  EXPECT_EQ(dm.GetBallNumberHoleInOne(298), 40);
  EXPECT_TRUE(dm.IsLockedBallNumber(0));
  EXPECT_FALSE(dm.IsLockedBallNumber(1));
  EXPECT_TRUE(dm.IsLockedBallNumber(20));
  // Ball 20 sits at index 19, so the list grows to exactly 20 entries. The skipped ones stay
  // locked, which leaves balls 1 and 20 to be counted.
  dm.AddNewBall(20);
  EXPECT_EQ(dm.playerData.listBalls.size(), 20u);
  EXPECT_EQ(dm.GetNumOfBallsOpened(), 2);
  dm.SetBallNumber(20);
  EXPECT_EQ(dm.GetSelectedBallNumber(), 20);
  dm.SetBallNumber(33);  // not owned (e.g. after a progress reset)
  EXPECT_EQ(dm.GetSelectedBallNumber(), 1);
}

TEST_F(ProgressTest, BallTablesNameEveryBallOnce) {
  // Ball 1 is owned from the start and in no table, so it is added by hand. A multiset keeps
  // duplicates, so 40 entries with each number counted once rule out both repeats and gaps.
  std::multiset<int32_t> balls = {1};
  for (const auto* t : {&BallNumberTreTable(), &BallNumberHoleInOneTable(), &BallNumberStarsTable()})
    for (const auto& [k, ball] : *t) balls.insert(ball);
  ASSERT_EQ(balls.size(), 40u);
  for (int b = 1; b <= 40; ++b) EXPECT_EQ(balls.count(b), 1u) << b;
}

TEST_F(ProgressTest, StrokeLimitsOfTheCurrentLevelAndCourseHole) {
  // -9 marks an entry that was not written. Numbers outside 1 to 1000 must leave the output
  // untouched, and so must an output with room for only three limits.
  std::array<int32_t, 4> limits{-9, -9, -9, -9};
  dm.currentHoleNumber = 0;
  dm.GetStarsStrokes(limits);
  EXPECT_EQ(limits, (std::array<int32_t, 4>{-9, -9, -9, -9}));
  dm.currentHoleNumber = 1001;
  dm.GetStarsStrokes(limits);
  EXPECT_EQ(limits[0], -9);
  std::array<int32_t, 3> three{};
  dm.currentHoleNumber = 5;
  dm.GetStarsStrokes(three);
  EXPECT_EQ(three, (std::array<int32_t, 3>{}));

  dm.currentHoleNumber = 1000;  // entry 999 (7): row 7
  dm.GetStarsStrokes(limits);
  EXPECT_EQ(limits, (std::array<int32_t, 4>{7, 8, 9, 11}));
  dm.currentHoleNumber = 505;  // 3: the row that jumps to 7
  dm.GetStarsStrokes(limits);
  EXPECT_EQ(limits, (std::array<int32_t, 4>{3, 4, 5, 7}));

  std::array<int32_t, 4> course{-9, -9, -9, -9};
  dm.currentCourseNumber = 6;
  dm.currentCourseHoleNbr = 1;
  dm.GetStarsStrokesForCourse(course);
  EXPECT_EQ(course[0], -9);
  dm.currentCourseNumber = 4;
  dm.currentCourseHoleNbr = 7;  // 1
  dm.GetStarsStrokesForCourse(course);
  EXPECT_EQ(course, (std::array<int32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(dm.GetCurrentCourseKey(), 407);
}

TEST_F(ProgressTest, Star3TableMatchesTheShippedLevelsAndTheFixedEntries) {
  // Every shipped level is built to its three-star count: the plans in content/proofs say which.
  std::ifstream in(std::string(KELVO_SOURCE_DIR) + "/content/proofs/levels.json");
  ASSERT_TRUE(in);
  const nlohmann::json plans = nlohmann::json::parse(in);
  ASSERT_EQ(plans.size(), kStar3Ary.size());
  std::set<int> seen;
  for (const auto& plan : plans) {
    const int level = plan.at("level").get<int>();
    ASSERT_TRUE(level >= 1 && level <= 1000) << level;
    seen.insert(level);
    EXPECT_EQ(kStar3Ary[size_t(level - 1)], plan.at("star3").get<int>()) << "level " << level;
  }
  EXPECT_EQ(seen.size(), 1000u);
  // The fixed entries: levels 1-12, 501-510 and 991-1000.
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(kStar3Ary[n - 1], 2) << n;
  const int32_t at501[] = {2, 3, 4, 5, 3, 2, 4, 3, 4, 6};
  const int32_t at991[] = {5, 4, 5, 4, 5, 3, 5, 6, 7, 7};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(kStar3Ary[500 + i], at501[i]);
    EXPECT_EQ(kStar3Ary[990 + i], at991[i]);
  }
}

TEST_F(ProgressTest, PagesCoursesAndLabels) {
  dm.ClearLevel(0, 3, 2);
  dm.UnlockLevel(150);
  dm.ClearLevel(150, 2, 6);
  EXPECT_EQ(dm.GetTotalStarsInPage(100), 3);
  EXPECT_EQ(dm.GetTotalStrokesInPage(100), 2);
  // Moves forward by the given number of pages. Page 1 covers indexes 100 to 199, which include
  // the cleared 150.
  dm.AddCurrentLevelPage(1);
  EXPECT_EQ(dm.GetTotalStarsInPage(100), 2);
  EXPECT_EQ(dm.GetTotalStrokesInPage(100), 6);
  dm.AddCurrentLevelPage(8);  // page 9: past the end of the list
  EXPECT_EQ(dm.GetTotalStarsInPage(100), 0);

  EXPECT_EQ(dm.GetMaxOpenHoleNumberInCourse(2), 0);
  dm.UnlockCourseHole(2, 1);
  dm.ClearCourseHole(2, 1, 3, 2);
  dm.ClearCourseHole(2, 1, 1, 4);
  dm.UnlockCourseHole(2, 2);
  EXPECT_EQ(dm.GetCourseOpenFlagAndStars(2, 1), 3);
  EXPECT_EQ(dm.GetCourseStrokes(2, 1), 2);
  EXPECT_EQ(dm.GetCourseOpenFlagAndStars(2, 3), -2);
  EXPECT_EQ(dm.GetMaxOpenHoleNumberInCourse(2), 2);
  EXPECT_EQ(dm.GetTotalStarsInCourse(2), 3);
  EXPECT_EQ(dm.GetTotalStrokesInCourse(2), 2);
  EXPECT_EQ(DataManager::NumOfCourses(), 5);
  EXPECT_EQ(DataManager::NumOfHolesInCourse(5), 9);
  EXPECT_EQ(DataManager::NumOfHolesInCourse(6), 0);
  EXPECT_EQ(DataManager::GetCourseDifficulty(4), 4);
  EXPECT_EQ(DataManager::GetCourseName(3), "TropicalIsle2");  // the key until a language is installed

  dm.currentHoleNumber = 42;
  EXPECT_EQ(dm.GetPoleHoleNumberString(), "42");
  // The flags stay set as the test goes on, so it also pins their order: tournament beats past
  // tournament, which beats course, which beats the plain level number.
  dm.isCourse = true;
  dm.currentCourseHoleNbr = 7;
  EXPECT_EQ(dm.GetPoleHoleNumberString(), "7");
  dm.isPastTM = true;
  dm.pastTMNumber = 31;
  EXPECT_EQ(dm.GetPoleHoleNumberString(), "T 31");
  dm.isTournament = true;
  dm.playerData.tournamentPlayerData.tournamentNumber = 8;
  EXPECT_EQ(dm.GetPoleHoleNumberString(), "T 8");

  // The return value is the best before this call, 0 when there was none: 6 strokes leave the 5
  // stored, while 3 replace it but still return 5.
  EXPECT_EQ(dm.SetBestStrokesForBonus(12, 5), 0);
  EXPECT_EQ(dm.SetBestStrokesForBonus(12, 6), 5);
  EXPECT_EQ(dm.SetBestStrokesForBonus(12, 3), 5);
  EXPECT_EQ(dm.playerData.dicStrksForBonus.at(12), 3);

  // A past tournament's bonus key is its key number x 100000, past 32 bits above key 21474:
  // each such key keeps its own best and touches no level's.
  EXPECT_EQ(DataManager::GetKeyNoForPastTournament(11), 1100000);
  EXPECT_EQ(DataManager::GetKeyNoForPastTournament(21475), 2147500000);
  EXPECT_EQ(DataManager::GetKeyNoForPastTournament(42950), 4295000000);
  for (int32_t key : {21475, 42950}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(dm.SetBestStrokesForBonus(DataManager::GetKeyNoForPastTournament(key), 7), 0);
    EXPECT_EQ(dm.SetBestStrokesForBonus(DataManager::GetKeyNoForPastTournament(key), 4), 7);
  }
  EXPECT_EQ(dm.playerData.dicStrksForBonus.at(4295000000), 4);
  EXPECT_EQ(dm.playerData.dicStrksForBonus.count(32704), 0u);  // 42950 x 100000 cut to 32 bits
  EXPECT_EQ(dm.playerData.dicStrksForBonus.at(12), 3);
}

}  // namespace
}  // namespace kelvo
