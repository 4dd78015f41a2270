// The clear screen of a real hole, driven by the test clock: the timed sequence of stage two,
// the ball rewards, what a full bonus gauge suppresses, the interstitial and the double
// mission reward, with the house-ads networks behind the real advertising manager.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "../../ads/AdsTestSupport.h"
#include "../sim/HoleFixture.h"
#include "game/play/ClearScreen.h"
#include "game/play/TextLabel.h"
#include "game/ui/UiGroup.h"

namespace kelvo::test {
namespace {

constexpr const char* kClear = "Canvas/SafeArea/Clear";

class ClearHole : public HoleFixture {
 protected:
  engine::GameObject* Find(const std::string& path) const { return engine::GameObject::Find(path); }
  ClearScreen* screen() const {
    engine::GameObject* g = Find("Canvas/SafeArea/ResultScreens");
    return g ? g->GetComponent<ClearScreen>() : nullptr;
  }
  float StarScale(int i) const {
    engine::GameObject* s = Find(std::string(kClear) + "/Stars/Star" + std::to_string(i + 1));
    return s ? s->transform()->localScale().x : -1.0f;
  }
  // Opacity of a group on the screen; -1 when it is not shown at all.
  float Alpha(const std::string& path) const {
    engine::GameObject* g = Find(path);
    UiGroup* u = g ? g->GetComponent<UiGroup>() : nullptr;
    return u ? u->alpha() : -1.0f;
  }
  bool Interactive(const std::string& path) const {
    engine::GameObject* g = Find(path);
    UiGroup* u = g ? g->GetComponent<UiGroup>() : nullptr;
    return u && u->interactable;
  }

  // The real advertising manager over the three house-ads networks, every format loaded, and
  // the interstitial interval run out.
  void InstallAds() {
    ads_ = CreateHouseAds(presenter_, services_, net_);
    services_.intervalSecInste = 60;
    Run(0.05f);  // Awake and Start
    ads_->InitializeAdSDKs();
    for (auto& [n, a] : net_)
      for (AdFormat f : {AdFormat::Rect, AdFormat::Interstitial, AdFormat::Rewarded}) a->SetReady(f, a->Offers(f));
    ads_->DtInsteEndTime = engine::Clock::Now();
  }
  // Earlier clears: three stars on levels 2 to 4, so that an interstitial is due (more than six
  // stars); the ball of ten stars is owned, so that it is no reward.
  void NineStarsBefore() {
    for (int i = 1; i <= 3; ++i) dm()->ClearLevel(i, 3, 2);
    dm()->AddNewBall(2);
  }
  // Plays the hole in one stroke and runs to the start of stage two; returns that time.
  float HoleInOneToStageTwo() {
    Sink();
    EXPECT_TRUE(WaitClear());
    EXPECT_TRUE(sim_->RunUntil([&] { return screen()->stageTwoStarted(); }, 5.0f));
    return engine::Time::time();
  }
  void RunTo(float t0, float dt) {
    sim_->RunUntil([&] { return engine::Time::time() - t0 >= dt; }, dt + 1.0f);
  }

  // Outlive the engine, whose objects use them until they are gone.
  MemoryAdsServices services_;
  ManualPresenter presenter_;
  std::map<int32_t, HouseAdsAdapter*> net_;
  AdsManager* ads_ = nullptr;
};

TEST_F(ClearHole, ThreeStarsPopInTurnThenStrokesAndButtons) {
  Open(Options(1, StrokeThresholds{2, 3, 4, 8}));
  Sink();
  ASSERT_TRUE(WaitClear());
  const float opened = engine::Time::time();
  ASSERT_TRUE(sim_->RunUntil([&] { return screen()->stageTwoStarted(); }, 5.0f));
  const float s2 = engine::Time::time();
  EXPECT_NEAR(s2 - opened, ClearScreen::kStageTwoAt, 0.05f);  // after the caption's bounce
  EXPECT_EQ(CountSound("ClearStar3"), 1);
  EXPECT_EQ(Find(std::string(kClear) + "/StrokesArea/TextClearStrokes")->GetComponent<TextLabel>()->text, "1");
  const std::string strokes = std::string(kClear) + "/StrokesArea";
  // Each star starts its pop 0.15 s, 0.45 s and 0.75 s into stage two.
  for (int i = 0; i < 3; ++i) {
    const float at = 0.15f + 0.3f * float(i);
    RunTo(s2, at - 0.03f);
    EXPECT_EQ(StarScale(i), 0.0f) << "star " << i;
    RunTo(s2, at + 0.04f);
    EXPECT_GT(StarScale(i), 0.0f) << "star " << i;
  }
  EXPECT_EQ(Alpha(strokes), 0.0f);  // its fade starts at 0.8 s
  RunTo(s2, 0.84f);
  EXPECT_GT(Alpha(strokes), 0.0f);
  RunTo(s2, 3.0f);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(StarScale(i), 1.0f, 1e-4f);
  EXPECT_NEAR(Alpha(strokes), 1.0f, 1e-4f);
  EXPECT_NEAR(Alpha(std::string(kClear) + "/Buttons"), 1.0f, 1e-4f);
  EXPECT_TRUE(Interactive(std::string(kClear) + "/Buttons"));
  EXPECT_TRUE(Find(std::string(kClear) + "/Buttons/NextButton"));
  EXPECT_TRUE(screen()->sharePictureTaken());
}

TEST_F(ClearHole, NoStarsNoPopsNoSoundAndTheStrokesComeAtOnce) {
  Open(Options(1, StrokeThresholds{1, 1, 1, 8}));
  Tap();
  Sink();
  ASSERT_TRUE(WaitClear());
  ASSERT_TRUE(sim_->RunUntil([&] { return screen()->stageTwoStarted(); }, 5.0f));
  const float s2 = engine::Time::time();
  RunTo(s2, 0.1f);
  EXPECT_GT(Alpha(std::string(kClear) + "/StrokesArea"), 0.0f);
  Run(3.0f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(StarScale(i), 0.0f);
  for (const char* s : {"ClearStar1", "ClearStar2", "ClearStar3"}) EXPECT_EQ(CountSound(s), 0) << s;
}

// What stage one shows by mode: the selection button, retry and next, the star area, and for
// a failed mission its own caption instead of the clear caption (and no stars sound).
struct ModeCase {
  const char* name;
  std::optional<int> missionTarget;  // none: a plain level
  int tournament;                    // 1 this week's tournament, 2 a past one
  const char* selection;             // the one selection button shown ("" none)
  bool retry, next, stars, failedCaption;
  bool starsSound;  // the clear's stars sound (none for a failed mission or no stars)
};

class ClearModes : public ClearHole, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ClearModes, ButtonsAndCaptionsFollowTheMode) {
  const ModeCase& c = GetParam();
  SimOptions o = Options(1, StrokeThresholds{2, 3, 4, 8});
  o.missionTarget = c.missionTarget;
  Open(o);
  dm()->isTournament = c.tournament == 1;
  dm()->isPastTM = c.tournament == 2;
  Tap();  // two strokes: a mission of one stroke fails
  Sink();
  ASSERT_TRUE(WaitClear());
  ASSERT_TRUE(sim_->RunUntil([&] { return screen()->stageTwoStarted(); }, 5.0f));
  Run(4.0f);
  const std::string p = std::string(kClear) + "/";
  for (const char* b : {"LevelSelectButton", "HoleSelectButton", "MissionButton", "PastTMSelectButton"}) {
    const bool shown = std::string(b) == c.selection;
    EXPECT_EQ(Find(p + b) != nullptr, shown) << b;
    if (shown) {
      EXPECT_TRUE(Interactive(p + b)) << b;
    }
  }
  EXPECT_EQ(Find(p + "Buttons/RetryButton") != nullptr, c.retry);
  EXPECT_EQ(Find(p + "Buttons/NextButton") != nullptr, c.next);
  EXPECT_EQ(Find(p + "Stars") != nullptr, c.stars);
  EXPECT_EQ(Find(p + "MissionFailedText") != nullptr, c.failedCaption);
  EXPECT_EQ(Alpha(p + "TextClearLv") > 0.5f, !c.failedCaption);
  if (c.failedCaption) {
    EXPECT_NEAR(Find(p + "MissionFailedText")->transform()->localScale().x, 1.0f, 1e-4f);
  }
  EXPECT_EQ(CountSound("ClearStar1") + CountSound("ClearStar2") + CountSound("ClearStar3"), c.starsSound ? 1 : 0);
  EXPECT_EQ(Find(p + "TicketArea") != nullptr, c.missionTarget && !c.failedCaption);
  EXPECT_EQ(Find(p + "Tournament") != nullptr, c.tournament != 0);
  EXPECT_EQ(Find(p + "Tournament/TotalBg/TextClearTotalStrokesTm") != nullptr, c.tournament == 1);
  EXPECT_EQ(Alpha(p + "StrokesArea") > 0.5f, c.tournament == 0);
  EXPECT_EQ(Find(p + "BonusGauge") != nullptr, !c.missionTarget && c.tournament != 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, ClearModes,
                         ::testing::Values(
                             ModeCase{"PlainLevel", std::nullopt, 0, "LevelSelectButton", true, true, true, false, true},
                             ModeCase{"MissionCleared", 3, 0, "MissionButton", false, false, false, false, true},
                             ModeCase{"MissionFailed", 1, 0, "MissionButton", true, false, false, true, false},
                             // No best of this week yet: no stars.
                             ModeCase{"Tournament", std::nullopt, 1, "", true, false, false, false, false},
                             ModeCase{"PastTournament", std::nullopt, 2, "PastTMSelectButton", true, true, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A tournament hole sunk in one stroke: only the first clear of the tournament (the best still
// game-over strokes + 1) adds a cleared hole; a later, better best and a best not beaten do not.
TEST_F(ClearHole, OnlyTheFirstClearOfATournamentAddsAClearedHole) {
  struct Case {
    int bestBefore;
    bool newBest;
    int clearedAdded;
  };
  for (const Case& c : std::vector<Case>{{11, true, 1}, {5, true, 0}, {1, false, 0}}) {
    SCOPED_TRACE(c.bestBefore);
    Open(Options(1, StrokeThresholds{2, 3, 4, 8}));
    dm()->isTournament = true;
    dm()->tournamnetGameOverStrks = 10;
    TournamentPlayerData& r = dm()->GetTournamentPlayerData();
    r.keyTournamentNumber = 7;
    r.bestStrokes = c.bestBefore;
    const int cleared = dm()->GetTmClearedHoles();
    Sink();
    EXPECT_EQ(gc()->isBestTm, c.newBest);
    EXPECT_EQ(r.bestStrokes, 1);
    EXPECT_EQ(dm()->GetTmClearedHoles() - cleared, c.clearedAdded);
    Close();
  }
}

// Level 8's hole-in-one ball is 20; the star-total ball of ten stars is 2.
struct BallCase {
  const char* name;
  bool ownHoleInOneBall;
  int type;
  int ball;
};

class ClearBallReward : public ClearHole, public ::testing::WithParamInterface<BallCase> {};

TEST_P(ClearBallReward, TheDueBallIsShownInPlaceOfTheInterstitial) {
  const BallCase& c = GetParam();
  Open(Options(8, StrokeThresholds{2, 3, 4, 8}));
  InstallAds();
  for (int i = 1; i <= 3; ++i) dm()->ClearLevel(i, 3, 2);  // 9 stars: interstitial due, 12 after the clear
  if (c.ownHoleInOneBall) dm()->AddNewBall(20);
  ASSERT_TRUE(dm()->IsLockedBallNumber(2));
  HoleInOneToStageTwo();
  EXPECT_FALSE(gc()->isHitInste);
  Run(4.0f);
  EXPECT_EQ(screen()->lastBallDialogType, c.type);
  EXPECT_EQ(screen()->lastBallDialogBall, c.ball);
  EXPECT_FALSE(dm()->IsLockedBallNumber(c.ball));
  EXPECT_FALSE(screen()->interstitialRequested());
  EXPECT_FALSE(screen()->rectangleShown());
  EXPECT_NEAR(Alpha("Canvas/SafeArea/BallGet"), 1.0f, 1e-4f);
  EXPECT_TRUE(Interactive("Canvas/SafeArea/BallGet/Buttons"));
  engine::GameObject* point = Find("BallGetDisplay/BallGetBallPos");
  ASSERT_NE(point, nullptr);
  ASSERT_EQ(point->transform()->children().size(), 1u);  // the ball, spinning
  const float yaw0 = point->transform()->localEulerAngles().y;
  Run(0.5f);
  EXPECT_GT(std::abs(point->transform()->localEulerAngles().y - yaw0), 20.0f);
  // Without an interstitial the clear buttons are there under the dialog.
  EXPECT_NEAR(Alpha(std::string(kClear) + "/Buttons"), 1.0f, 1e-4f);

  screen()->OnClickCloseGetBallDialog();
  EXPECT_EQ(CountSound("ButtonBack"), 1);
  Run(0.5f);
  EXPECT_FALSE(Find("Canvas/SafeArea/BallGet"));
  EXPECT_FALSE(Find("BallGetDisplay"));
  EXPECT_NEAR(Alpha(kClear), 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Rewards, ClearBallReward,
                         ::testing::Values(BallCase{"HoleInOneBall", false, 1, 20},
                                           BallCase{"StarTotalBall", true, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A full gauge takes the interstitial's, the rectangle's and the pulse's place; an ordinary
// clear without an interstitial shows the rectangle and pulses the next button.
struct GaugeCase {
  const char* name;
  int gaugeBefore;
  bool interstitialDue;
  bool rectangle;
  bool pulse;
};

class ClearGauge : public ClearHole, public ::testing::WithParamInterface<GaugeCase> {};

TEST_P(ClearGauge, FullGaugeSuppressesTheAdvertisementsAndThePulse) {
  const GaugeCase& c = GetParam();
  Open(Options(1, StrokeThresholds{2, 3, 4, 8}));
  InstallAds();
  if (c.interstitialDue) NineStarsBefore();
  dm()->SetBonusGaugeValue(c.gaugeBefore);
  HoleInOneToStageTwo();
  Run(6.0f);
  EXPECT_EQ(screen()->plan().gaugeFull, c.gaugeBefore > 0);
  EXPECT_FALSE(screen()->interstitialRequested());
  EXPECT_TRUE(presenter_.shown.empty());
  EXPECT_EQ(screen()->rectangleShown(), c.rectangle);
  EXPECT_EQ(screen()->isNextButtonPulsing(), c.pulse);
  EXPECT_TRUE(Interactive(std::string(kClear) + "/Buttons"));
}

INSTANTIATE_TEST_SUITE_P(Gauge, ClearGauge,
                         ::testing::Values(GaugeCase{"FullWithInterstitialDue", 33, true, false, false},
                                           GaugeCase{"NotFullNoInterstitial", 0, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClearHole, DueInterstitialIsRequestedAndTheButtonsComeAfterItCloses) {
  Open(Options(1, StrokeThresholds{2, 3, 4, 8}));
  InstallAds();
  NineStarsBefore();
  const float s2 = HoleInOneToStageTwo();
  ASSERT_TRUE(gc()->isHitInste);
  const float t = screen()->plan().t;
  RunTo(s2, t + 0.55f);
  EXPECT_TRUE(presenter_.shown.empty());
  RunTo(s2, t + 0.65f);
  ASSERT_EQ(presenter_.shown.size(), 1u);
  EXPECT_EQ(presenter_.last().promo.format, AdFormat::Interstitial);
  EXPECT_TRUE(screen()->interstitialRequested());
  EXPECT_FALSE(screen()->rectangleShown());
  Run(2.0f);
  EXPECT_FALSE(Find(std::string(kClear) + "/Buttons"));  // still waiting for the advertisement
  presenter_.CloseEarly();
  Run(0.08f);
  EXPECT_FALSE(Find(std::string(kClear) + "/Buttons"));
  Run(0.5f);
  EXPECT_NEAR(Alpha(std::string(kClear) + "/Buttons"), 1.0f, 1e-4f);
  EXPECT_TRUE(Interactive(std::string(kClear) + "/Buttons"));
  EXPECT_TRUE(screen()->isNextButtonPulsing());
}

// The double mission reward: a rewarded video watched to its end pays the reward once more;
// one closed early pays nothing. The button goes either way.
struct DoubleCase {
  const char* name;
  bool watchToEnd;
  int ticketsGained;  // over the mission's own reward
};

class ClearMissionDouble : public ClearHole, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(ClearMissionDouble, RewardedVideoDoublesTheMissionReward) {
  const DoubleCase& c = GetParam();
  SimOptions o = Options(1, StrokeThresholds{2, 3, 4, 8});
  o.missionTarget = 3;
  o.missionReward = 2;
  Open(o);
  InstallAds();
  const int before = dm()->GetNumOfTickets();
  const int usedBefore = dm()->NumRewardedAdsUsed;
  HoleInOneToStageTwo();
  EXPECT_EQ(dm()->GetNumOfTickets(), before + 2);
  EXPECT_EQ(Find(std::string(kClear) + "/MissionRewardArea/TextRewardNum")->GetComponent<TextLabel>()->text, "x 2");
  ASSERT_TRUE(sim_->RunUntil([&] { return Find(std::string(kClear) + "/DoubleRewardButton") != nullptr; }, 3.0f));
  Run(0.6f);
  screen()->OnClickDoubleReward();
  ASSERT_EQ(presenter_.shown.size(), 1u);
  EXPECT_EQ(presenter_.last().promo.format, AdFormat::Rewarded);
  screen()->OnClickDoubleReward();  // a second press while the video runs does nothing
  EXPECT_EQ(presenter_.shown.size(), 1u);
  if (c.watchToEnd) {
    presenter_.WatchToEnd();
  } else {
    presenter_.CloseEarly();
  }
  Run(1.0f);
  EXPECT_EQ(dm()->GetNumOfTickets(), before + 2 + c.ticketsGained);
  EXPECT_EQ(dm()->NumRewardedAdsUsed, usedBefore + (c.watchToEnd ? 1 : 0));
  EXPECT_FALSE(Find(std::string(kClear) + "/DoubleRewardButton"));
  EXPECT_EQ(Find(std::string(kClear) + "/TicketArea/TextTickets")->GetComponent<TextLabel>()->text,
            std::to_string(dm()->GetNumOfTickets()));
}

INSTANTIATE_TEST_SUITE_P(Mission, ClearMissionDouble,
                         ::testing::Values(DoubleCase{"WatchedToTheEnd", true, 2}, DoubleCase{"ClosedEarly", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvo::test
