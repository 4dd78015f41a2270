#include "game/play/HoleRules.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::hole_rules;

namespace {

struct StarsCase {
  int row;  // 1-based star-table row
  int strokes;
  int stars;
};

class EarnStarsTable : public ::testing::TestWithParam<StarsCase> {};

TEST_P(EarnStarsTable, WalksThresholdsInOrder) {
  const StarsCase c = GetParam();
  EXPECT_EQ(EarnStarsByThresholds(kStarsRows[c.row - 1], c.strokes), c.stars)
      << "row " << c.row << ", " << c.strokes << " strokes";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EarnStarsTable,
    ::testing::Values(
        // Row 1 (1, 2, 3, limit 4): a hole-in-one is 3 stars, the limit stroke itself is 0.
        StarsCase{1, 1, 3}, StarsCase{1, 2, 2}, StarsCase{1, 3, 1}, StarsCase{1, 4, 0},
        // Row 3 (3, 4, 5, limit 7): the jump from 5 to 7 means 6 and 7 both earn nothing.
        StarsCase{3, 1, 3}, StarsCase{3, 3, 3}, StarsCase{3, 4, 2}, StarsCase{3, 5, 1},
        StarsCase{3, 6, 0}, StarsCase{3, 7, 0},
        // Row 7 (7, 8, 9, limit 11).
        StarsCase{7, 7, 3}, StarsCase{7, 9, 1}, StarsCase{7, 10, 0}, StarsCase{7, 11, 0}));

TEST(EarnStars, PastTheLimitNeverGoesNegative) {
  EXPECT_EQ(EarnStarsByThresholds(kStarsRows[0], 9), 0);
}

TEST(EarnStars, TournamentModes) {
  EXPECT_EQ(EarnStarsTournament(3, 4), 3);
  EXPECT_EQ(EarnStarsTournament(4, 4), 0) << "equal to the best is not better";
  EXPECT_EQ(EarnStarsPastTournament(9, 0), 3) << "no stored best: always 3";
  EXPECT_EQ(EarnStarsPastTournament(4, 5), 3);
  EXPECT_EQ(EarnStarsPastTournament(5, 5), 0);
}

TEST(StarTable, RowsAsPublished) {
  // The limit column jumps from 5 (row 2) to 7 (row 3): 6 is nobody's game-over count.
  for (const auto& row : kStarsRows) EXPECT_NE(row[3], 6);
  EXPECT_EQ(kStarsRows[2], (StrokeThresholds{3, 4, 5, 7}));
  EXPECT_EQ(kStarsRows[6], (StrokeThresholds{7, 8, 9, 11}));
}

TEST(FixedStep, AccurateStepEndsBelowFourUnitsPerSecond) {
  EXPECT_FLOAT_EQ(FixedStepWhileMoving(0.008f, 10.0f), 0.008f);
  EXPECT_FLOAT_EQ(FixedStepWhileMoving(0.008f, 4.0f), 0.008f) << "4 is not below 4";
  EXPECT_FLOAT_EQ(FixedStepWhileMoving(0.008f, 3.99f), 0.02f);
  // Never raised back: a normal step stays normal whatever the speed.
  EXPECT_FLOAT_EQ(FixedStepWhileMoving(0.02f, 15.0f), 0.02f);
}

TEST(Bonus, FirstClearAndReplay) {
  // First clear of a limit-5 level in 2 strokes: (5 - 2) * 2 + 2.
  EXPECT_EQ(BonusPointsLevel(0, 2, 5), 8);
  // Replay in 3 against a bonus best of 2 is negative before the floor of the cup-in.
  EXPECT_EQ(BonusPointsLevel(2, 3, 5), -2);
  EXPECT_EQ(BonusPointsLevel(4, 2, 5), 4);
  // Past tournament, first play in 5 strokes with limit 15: 15 - 5 + 1.
  EXPECT_EQ(BonusPointsPastTournament(0, 5, 15), 11);
  EXPECT_EQ(BonusPointsPastTournament(4, 5, 15), -1);
}

TEST(Mission, TargetIsInclusive) {
  EXPECT_TRUE(MissionCleared(3, 3));
  EXPECT_TRUE(MissionCleared(3, 1));
  EXPECT_FALSE(MissionCleared(3, 4));
}

TEST(Reports, ClearNumAndBestShot) {
  // Clear report: better than the three-star threshold, and first clear or improvement.
  EXPECT_TRUE(ShouldSendClearNumLog(3, 4, 0));
  EXPECT_FALSE(ShouldSendClearNumLog(4, 4, 0));
  EXPECT_TRUE(ShouldSendClearNumLog(2, 4, 3));
  EXPECT_FALSE(ShouldSendClearNumLog(3, 4, 3)) << "equal to the best is no improvement";
  // Best-shot report: two better than the threshold, or a new hole-in-one on threshold 2.
  EXPECT_FALSE(ShouldSendBestShotLog(3, 4, 0));
  EXPECT_TRUE(ShouldSendBestShotLog(2, 4, 0));
  EXPECT_TRUE(ShouldSendBestShotLog(1, 2, 0));
  EXPECT_TRUE(ShouldSendBestShotLog(1, 2, 3));
  EXPECT_FALSE(ShouldSendBestShotLog(1, 2, 1)) << "a repeated hole-in-one is not new";
}

TEST(Reports, BestMarkNeedsAnEarlierClear) {
  EXPECT_FALSE(IsImprovedBest(0, 2));
  EXPECT_TRUE(IsImprovedBest(3, 2));
  EXPECT_FALSE(IsImprovedBest(2, 2));
}

}  // namespace
