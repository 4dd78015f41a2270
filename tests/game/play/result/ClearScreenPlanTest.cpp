// The clear screen's second-stage plan and the conditions of skip level and "next".
#include "game/play/ClearScreenPlan.h"

#include <gtest/gtest.h>

namespace kelvo::result_rules {
namespace {

// Checks rules that turn the result of a hole into a timetable, without any engine or screen. Each
// plan test fills a ClearInputs, calls PlanClearStageTwo() and compares the times in the returned
// plan, where every star moves the later steps back by 0.3 s. The remaining tests cover the
// skip-level offer and the target of the next button.
TEST(ClearScreenPlan, ThreeStarsPopInTurnAndTheStrokesFollow) {
  ClearInputs in;
  in.earnStars = 3;
  in.gaugeValue = 10;
  const ClearPlan p = PlanClearStageTwo(in);
  ASSERT_EQ(p.starPops.size(), 3u);
  EXPECT_FLOAT_EQ(p.starPops[0], 0.15f);
  EXPECT_FLOAT_EQ(p.starPops[1], 0.45f);
  EXPECT_FLOAT_EQ(p.starPops[2], 0.75f);
  EXPECT_FLOAT_EQ(p.strokesAreaFadeAt, 0.8f);
  EXPECT_TRUE(p.showGauge);
  EXPECT_FLOAT_EQ(p.gaugeDelay, 1.05f);
  EXPECT_FLOAT_EQ(p.t, 1.15f);  // no points: the gauge adds its fade only
  EXPECT_FLOAT_EQ(p.clearButtonsAt, 1.15f);
  EXPECT_TRUE(p.nextButtonPulses);
  EXPECT_TRUE(p.rectangleAd);
}

// The fade time is 0.3 s per star less 0.1 s: 0.8 for three stars, -0.1 for none. That small
// negative value still means the area appears, unlike the -1 of a step that is not scheduled.
TEST(ClearScreenPlan, ZeroStarsHaveNoPops) {
  ClearInputs in;
  in.earnStars = 0;
  const ClearPlan p = PlanClearStageTwo(in);
  EXPECT_TRUE(p.starPops.empty());
  EXPECT_FLOAT_EQ(p.strokesAreaFadeAt, -0.1f);  // at once
}

TEST(ClearScreenPlan, AFullGaugeStopsTheInterstitialTheRectangleAndThePulse) {
  ClearInputs in;
  in.earnStars = 2;
  in.gaugeValue = 30;
  in.gaugePlus = 8;
  in.interstitialDue = true;
  const ClearPlan p = PlanClearStageTwo(in);
  EXPECT_TRUE(p.gaugeFull);
  EXPECT_FALSE(p.interstitial);
  EXPECT_FALSE(p.rectangleAd);
  EXPECT_FALSE(p.nextButtonPulses);
  // With two stars the gauge starts at 0.75 s. A full gauge adds 0.7 s, and 8 points at 0.05 s
  // each add 0.4 s.
  EXPECT_FLOAT_EQ(p.t, 0.75f + 0.7f + 0.4f);
  EXPECT_FLOAT_EQ(p.clearButtonsAt, p.t);
}

// The interstitial stays due through all three plans, so the later two show that a ball reward or
// the level 100 message takes precedence over it.
TEST(ClearScreenPlan, InterstitialOrBallRewardDecideTheButtons) {
  ClearInputs in;
  in.earnStars = 1;
  in.interstitialDue = true;
  ClearPlan p = PlanClearStageTwo(in);
  EXPECT_TRUE(p.interstitial);
  EXPECT_EQ(p.clearButtonsAt, -1.0f);  // revealed when the advertisement ends
  EXPECT_FLOAT_EQ(p.interstitialAt, p.t + 0.6f);
  EXPECT_FALSE(p.rectangleAd);

  in.ballRewardDue = true;  // a hole-in-one ball: the dialog instead of the interstitial
  p = PlanClearStageTwo(in);
  EXPECT_FALSE(p.interstitial);
  EXPECT_FALSE(p.rectangleAd);
  EXPECT_FLOAT_EQ(p.clearButtonsAt, p.t);

  // Cleared so that the message alone is what holds back the interstitial.
  in.ballRewardDue = false;
  in.lv100MessageDue = true;
  p = PlanClearStageTwo(in);
  EXPECT_FALSE(p.interstitial);
  EXPECT_FLOAT_EQ(p.lv100MessageAt, p.t);
  EXPECT_FLOAT_EQ(p.clearButtonsAt, p.t + 2.0f);
}

TEST(ClearScreenPlan, TournamentsHaveNoStarsNorStrokesArea) {
  ClearInputs in;
  in.mode = ResultMode::Tournament;
  in.earnStars = 3;
  ClearPlan p = PlanClearStageTwo(in);
  EXPECT_TRUE(p.starPops.empty());
  // -1 means the area is not shown at all.
  EXPECT_EQ(p.strokesAreaFadeAt, -1.0f);
  EXPECT_FALSE(p.showGauge);
  in.mode = ResultMode::PastTournament;
  p = PlanClearStageTwo(in);
  EXPECT_TRUE(p.showGauge);
  // The same start as with no stars: the three earned stars add no time here.
  EXPECT_FLOAT_EQ(p.gaugeDelay, 0.15f);
}

// Every refused case starts from the accepted one and breaks a single condition, so a failure
// points to one rule.
TEST(SkipLevel, OfferedOnlyUnderEveryCondition) {
  const SkipInputs ok{.currentHole = 7, .maxOpenHole = 7, .retryCount = 5, .rewardReady = true};
  EXPECT_TRUE(IsSkipLevelOffered(ok));
  struct Case {
    const char* what;
    SkipInputs s;
  };
  SkipInputs s;
  std::vector<Case> refused;
  s = ok; s.isMission = true; refused.push_back({"mission", s});
  // Both numbers move together, so the hole is still the highest open one and only the minimum
  // level can refuse it.
  s = ok; s.currentHole = s.maxOpenHole = 4; refused.push_back({"below level 5", s});
  s = ok; s.maxOpenHole = 8; refused.push_back({"not the highest open level", s});
  s = ok; s.currentHole = s.maxOpenHole = 1000; refused.push_back({"final level", s});
  s = ok; s.retryCount = 4; refused.push_back({"fewer than 5 starts", s});
  s = ok; s.rewardOn = false; refused.push_back({"rewards off", s});
  s = ok; s.rewardReady = false; refused.push_back({"no video ready", s});
  for (const Case& c : refused) EXPECT_FALSE(IsSkipLevelOffered(c.s)) << c.what;

  SkipInputs course{.isCourse = true, .currentHole = 3, .maxOpenHole = 3, .holesInCourse = 9, .retryCount = 6,
                    .rewardReady = true};
  EXPECT_TRUE(IsSkipLevelOffered(course));  // course holes need no minimum number
  // Hole 9 of 9 is also the highest open one, which leaves the end of the course as the only
  // reason to refuse.
  course.currentHole = course.maxOpenHole = 9;
  EXPECT_FALSE(IsSkipLevelOffered(course)) << "last hole of the course";
}

// 0 stands for the title; 999 and 1000 are the two sides of that limit.
TEST(NextButton, LeadsToTheTitleAfterTheFinalLevel) {
  EXPECT_EQ(NextLevelOrTitle(1), 2);
  EXPECT_EQ(NextLevelOrTitle(999), 1000);
  EXPECT_EQ(NextLevelOrTitle(1000), 0);
}

}  // namespace
}  // namespace kelvo::result_rules
