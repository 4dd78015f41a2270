// The eleven achievement ladders: their table, the measured values, the step search with its
// claims, and the count of rewards waiting.
#include <gtest/gtest.h>

#include "game/data/AchievementManager.h"
#include "game/data/DataManager.h"

namespace kelvo {
namespace {

// Joins a manager to a DataManager that never loads anything: the tests write playerData directly,
// so no folder, database or server takes part.
class AchievementTest : public ::testing::Test {
 protected:
  // Gives room for 1000 levels, none of them open, and 40 balls, none of them owned. The ball
  // list's length matters: the share of balls is measured against these 40, so one ball is 2.5
  // percent.
  void SetUp() override {
    dm.playerData.listOpenFlagAndStars.assign(1000, -2);
    dm.playerData.listStrokes.assign(1000, 0);
    dm.playerData.listBalls.assign(40, false);
    mng.data = &dm;
  }
  struct Progress {
    float rate;
    int32_t step, start, end, reward;
    std::string name, unit;
  };
  // Collects the out parameters of CallGetRateFunction in one value. The struct starts zeroed, so
  // a field the call left alone would show up as 0 or as an empty text.
  Progress Of(int32_t number) const {
    Progress p{};
    p.rate = mng.CallGetRateFunction(number, p.step, p.start, p.end, p.reward, p.name, p.unit);
    return p;
  }
  void Clear(int levels, int stars = 3, int strokes = 2) {
    for (int i = 0; i < levels; ++i) dm.ClearLevel(i, stars, strokes);
  }
  // Claims are stored step by step, so reaching a later step means marking each one before it. A
  // step of 0 claims nothing.
  void ClaimUpTo(int32_t number, int32_t step) {
    for (int32_t s = 1; s <= step; ++s) dm.SetRecievedAchievementFlag(number, s);
  }
  DataManager dm;
  AchievementManager mng;
};

TEST_F(AchievementTest, TableShape) {
  const std::map<int32_t, std::pair<const char*, size_t>> want = {
      {1, {"LevelsCleared", 44}},      {2, {"Score", 47}},          {3, {"RankingAchievement", 9}},
      {4, {"BallAcquisition", 6}},     {5, {"MissionsCompletion", 19}}, {6, {"TournamentsJoined", 38}},
      {7, {"TotalTournamentPoints", 17}}, {8, {"TotalTournamentMedals", 13}}, {9, {"LoginDays", 37}},
      {10, {"TicketsUsed", 16}},       {11, {"Score(Course)", 8}}};
  EXPECT_EQ(mng.GetAchievementKeys(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  for (const auto& [n, w] : want) {
    const AchievementItemData& item = mng.dicAchievementItems.at(n);
    EXPECT_EQ(item.sName, w.first);
    EXPECT_EQ(item.targetValues.size(), w.second) << n;
    EXPECT_EQ(item.rewardTickets.size(), w.second) << n;
    // Targets must move strictly in one direction, or a step would be reached together with its
    // neighbour. Ladder 3 measures a rank, where smaller is better, so its targets fall while the
    // others rise.
    for (size_t i = 1; i < item.targetValues.size(); ++i) {
      if (n == 3) {
        EXPECT_LT(item.targetValues[i], item.targetValues[i - 1]) << n;
      } else {
        EXPECT_GT(item.targetValues[i], item.targetValues[i - 1]) << n;
      }
    }
  }
  // Spot checks of the runs the ladders are written with: (number, step) → (target, reward).
  const std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> spots = {
      {1, 9, 300, 10},  {1, 10, 320, 10}, {1, 43, 980, 10}, {1, 44, 1000, 30}, {1, 8, 250, 8},
      {2, 12, 900, 30}, {2, 13, 960, 30}, {2, 46, 2940, 30}, {2, 47, 3000, 100},
      {5, 11, 200, 50}, {5, 19, 600, 130}, {6, 10, 180, 35}, {6, 23, 570, 100}, {6, 24, 600, 100},
      {6, 25, 700, 100}, {6, 38, 2000, 100}, {7, 9, 200, 30}, {7, 17, 1000, 100}, {8, 13, 300, 300},
      {9, 11, 365, 40}, {9, 12, 500, 50}, {9, 22, 1500, 150}, {9, 23, 1600, 160}, {9, 37, 3000, 300},
      {10, 16, 30000, 100}, {11, 8, 135, 30}, {3, 9, 100, 40}, {4, 6, 100, 20}};
  for (const auto& [n, step, target, reward] : spots) {
    const AchievementItemData& item = mng.dicAchievementItems.at(n);
    // Steps count from 1 and the vectors from 0, so step 9 of ladder 1 is read at index 8.
    EXPECT_EQ(item.targetValues[size_t(step - 1)], target) << n << "/" << step;
    EXPECT_EQ(item.rewardTickets[size_t(step - 1)], reward) << n << "/" << step;
  }
}

TEST_F(AchievementTest, MeasuredValues) {
  Clear(12, 3, 2);        // 12 levels, 36 stars
  dm.ClearLevel(20, 0, 9);  // a clear without stars still counts as cleared
  // A best rank of 0 means no rank yet. It is measured as 99999, worse than the ladder's targets,
  // since a plain 0 would look better than any of them.
  dm.playerData.minRank = 0;
  for (int b = 0; b < 20; ++b) dm.AddNewBall(b + 1);
  dm.playerData.hashClearedMissionID = {3, 9, 12};
  dm.SetTMCntPointsMedals(7, 120, 4);
  dm.playerData.loginDays = 15;
  dm.playerData.usedTickets = 31;
  // The -1 of course hole 103 is an open flag, not a star count, and must not be subtracted: 3 + 2
  // gives the 5 expected for ladder 11. Number 12 has no ladder and measures 0.
  dm.playerData.dicCourseOpenFlagStars = {{101, 3}, {102, 2}, {103, -1}};
  dm.playerData.dicCourseStrokes = {{101, 3}, {102, 4}};
  const std::map<int32_t, int32_t> want = {{1, 13}, {2, 36}, {3, 99999}, {4, 50}, {5, 3},  {6, 7},
                                           {7, 120}, {8, 4}, {9, 15},   {10, 31}, {11, 5}, {12, 0}};
  for (const auto& [n, v] : want) EXPECT_EQ(mng.MeasuredValue(n), v) << n;
  dm.playerData.minRank = 4000;
  EXPECT_EQ(mng.MeasuredValue(3), 4000);

  // Balls as a rounded percentage, ties to even.
  const std::vector<std::pair<int, int>> balls = {{0, 0}, {1, 2}, {2, 5}, {3, 8}, {5, 12}, {20, 50}, {39, 98}, {40, 100}};
  // Of 40 balls, 1 is 2.5 percent and goes down to 2, while 3 are 7.5 percent and go up to 8.
  // Rounding halves upward would give 3 for the first and 13 instead of 12 for 5 balls.
  for (const auto& [owned, pct] : balls) {
    dm.playerData.listBalls.assign(40, false);
    for (int b = 0; b < owned; ++b) dm.playerData.listBalls[size_t(b)] = true;
    EXPECT_EQ(mng.MeasuredValue(4), pct) << owned << " balls";
  }

  // The server's tournament counts replace what was counted here.
  dm.AddTmClearedHoles();
  EXPECT_EQ(dm.GetTmClearedHoles(), 8);
  dm.SetTMCntPointsMedals(5, 60, 1);
  EXPECT_EQ(std::make_tuple(mng.MeasuredValue(6), mng.MeasuredValue(7), mng.MeasuredValue(8)), std::make_tuple(5, 60, 1));
}

// The search returns the lowest unclaimed step, even when the value is far beyond it, so rewards
// are collected in order. The rate is the way covered from the previous target to this one, at
// most 1: with 12 levels and step 1 claimed it is (12 - 10) / (30 - 10) = 0.1. For ranks both
// differences turn around: (10000 - 7500) / (10000 - 5000) = 0.5. With every step claimed it stays
// on the last step with rate 0.
TEST_F(AchievementTest, StepSearch) {
  struct Case {
    const char* what;
    int32_t number, value, claimedUpTo;
    float rate;
    int32_t step, start, end, reward;
  } cases[] = {
      {"new player", 1, 0, 0, 0.0f, 1, 0, 10, 3},
      {"12 levels, step 1 reachable", 1, 12, 0, 1.0f, 1, 0, 10, 3},
      {"12 levels after the claim", 1, 12, 1, 0.1f, 2, 10, 30, 3},
      {"far past several steps", 1, 75, 0, 1.0f, 1, 0, 10, 3},
      {"the last step", 1, 990, 43, 0.5f, 44, 980, 1000, 30},
      {"every step claimed", 11, 200, 8, 0.0f, 8, 108, 135, 30},
      {"no rank yet", 3, 99999, 0, 0.0f, 1, 99999, 10000, 3},
      {"rank 4000", 3, 4000, 0, 1.0f, 1, 99999, 10000, 3},
      {"rank 7500 after step 1", 3, 7500, 1, 0.5f, 2, 10000, 5000, 5},
      {"rank exactly on the target", 3, 5000, 1, 1.0f, 2, 10000, 5000, 5},
      {"every rank step claimed", 3, 50, 9, 0.0f, 9, 200, 100, 40},
      {"login days between steps", 9, 4, 2, 0.5f, 3, 3, 5, 3},
  };
  for (const Case& c : cases) {
    // The cases share one player, so claims of the case before would move the search to a later
    // step.
    dm.playerData.dicAchievementFlags.clear();
    ClaimUpTo(c.number, c.claimedUpTo);
    int32_t step = 0, start = 0, end = 0, reward = 0;
    std::string name;
    const float rate = mng.GetPercentageAchieved(c.number, c.value, step, start, end, reward, name);
    EXPECT_FLOAT_EQ(rate, c.rate) << c.what;
    EXPECT_EQ(std::make_tuple(step, start, end, reward), std::make_tuple(c.step, c.start, c.end, c.reward)) << c.what;
    EXPECT_EQ(name, mng.dicAchievementItems.at(c.number).sName) << c.what;
  }
  // Only the claim of a ladder's last step completes it. Step 7 is claimed here too but is not the
  // last of the 8, and step 44 is the last of ladder 1 but unclaimed.
  dm.playerData.dicAchievementFlags.clear();
  ClaimUpTo(11, 8);
  EXPECT_TRUE(mng.IsCompletedAchievement(11, 8));
  EXPECT_FALSE(mng.IsCompletedAchievement(11, 7));
  EXPECT_FALSE(mng.IsCompletedAchievement(1, 44));
}

TEST_F(AchievementTest, RateFunctionsClaimsAndTheBadgeCount) {
  // An unknown number still yields a usable range, 0 to 1, so a caller dividing by end - start
  // does not divide by zero.
  Progress unknown = Of(12);
  EXPECT_EQ(std::make_tuple(unknown.rate, unknown.step, unknown.start, unknown.end, unknown.reward),
            std::make_tuple(0.0f, 1, 0, 1, 0));
  EXPECT_TRUE(unknown.name.empty());
  EXPECT_EQ(Of(3).unit, "RankUnit");  // the key itself without a language layer
  EXPECT_EQ(Of(4).unit, "%");
  EXPECT_EQ(Of(7).unit, "pt");
  EXPECT_EQ(Of(1).unit, "");

  // A new player has nothing waiting except the rank ladder, which waits for a rank.
  EXPECT_EQ(mng.CheckAllAchievement(), 0);
  Clear(75, 3, 2);  // steps 1-4 of levels cleared and of the score are reached: counted once each
  dm.playerData.loginDays = 2;
  // The third ladder is the login days, whose first step is reached with 2 days.
  EXPECT_EQ(mng.CheckAllAchievement(), 3);
  EXPECT_EQ(Of(1).rate, 1.0f);
  EXPECT_EQ(mng.GetNumOfRewards(1, 1), 3);
  dm.SetRecievedAchievementFlag(1, 1);
  EXPECT_EQ(dm.GetAchievementFlag(1, 1), 1);
  // Claims are kept under number * 1000 + step: ladder 1, step 1 is 1001, and ladder 3, step 2
  // further down is 3002.
  EXPECT_EQ(dm.playerData.dicAchievementFlags.at(1001), 1);
  EXPECT_EQ(dm.GetAchievementFlag(1, 2), 0);
  EXPECT_EQ(mng.GetNumOfRewards(1, 1), 0);  // claimed: nothing more
  EXPECT_EQ(Of(1).step, 2);
  EXPECT_EQ(mng.CheckAllAchievement(), 3);  // step 2 (30) is reached too
  ClaimUpTo(1, 4);
  EXPECT_EQ(Of(1).step, 5);
  EXPECT_FLOAT_EQ(Of(1).rate, 5.0f / 30.0f);  // 75 between 70 and 100
  // Ladder 1 now stands at step 5, which needs 100 levels and has only 75, so it drops out; the
  // score and the login days remain.
  EXPECT_EQ(mng.CheckAllAchievement(), 2);
  dm.SetRecievedAchievementFlag(3, 2);
  EXPECT_EQ(dm.playerData.dicAchievementFlags.count(3002), 1u);
}

}  // namespace
}  // namespace kelvo
