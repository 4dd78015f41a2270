// The bonus gauge on the clear screen: filling, carry-over, the bonus dialog and its doubling.
#include <gtest/gtest.h>

#include "../../data/TestFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Clock.h"
#include "game/data/DataManager.h"
#include "game/play/BonusGauge.h"
#include "game/play/TicketButtonArea.h"

namespace kelvo {
namespace {

// Drives the gauge component frame by frame, with real player data but a faked advertisement.
// ShowBonusGauge() takes the old value, the points to add and a delay, and returns how long the
// screen has to wait. The tests then run frames and compare the bar, the dialog and the stored
// values at set times. A full gauge is 34 points: the tickets are granted when the bar reaches the
// top, but the bar shows the remainder only after the dialog has been claimed.
constexpr float kDt = 1.0f / 60.0f;

class Gauge : public ::testing::Test {
 protected:
  // The clock and the data folders are set before DataManager is created, so it never starts on
  // the real date or folders. Services and hooks are assigned before the first frame, which runs
  // Start.
  void SetUp() override {
    engine::Clock::SetTestNow(engine::DateTime::FromParts(2026, 12, 20, 10, 0, 0));
    DataFolders::Set({dir_.str(), std::string(KELVO_SOURCE_DIR) + "/content/db"});
    engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
    dm_ = DataManager::Instance;
    dm_->AdsRewardOn = true;
    dm_->playerData.ticketsfree = dm_->playerData.ticketsbuy = 0;
    auto* go = engine::GameObject::Create("Gauge");
    gauge_ = go->AddComponent<BonusGauge>();
    tickets_ = engine::GameObject::Create("Tickets")->AddComponent<TicketButtonArea>();
    gauge_->services.data = tickets_->services.data = dm_;
    gauge_->ticketButtonArea = tickets_;
    gauge_->isRewardReady = [this] { return adReady_; };
    // Keeps the completion callback instead of calling it, so a test decides when the
    // advertisement ends and whether it earned the reward.
    gauge_->showReward = [this](std::function<void(bool)> done) {
      pendingAd_ = std::move(done);
      return true;
    };
    gauge_->hideBanner = [this] { ++bannerHides_; };
    e_.Step(kDt);  // Start
  }
  // The folders and the test clock are global state, which later tests in the same process would
  // otherwise inherit.
  void TearDown() override {
    DataFolders::Set(DataFolders::Defaults());
    engine::Clock::ClearTest();
  }
  // Rounds to whole frames: 0.39 s is 23.4 frames, so 23 are run.
  void Run(float seconds) { e_.RunFrames(static_cast<int>(seconds / kDt + 0.5f), kDt); }

  // Declared before the engine and therefore destroyed after it, so the folder object outlives the
  // components.
  test::TestFolder dir_{"gauge"};
  engine::Engine e_;
  DataManager* dm_ = nullptr;
  BonusGauge* gauge_ = nullptr;
  TicketButtonArea* tickets_ = nullptr;
  bool adReady_ = false;
  std::function<void(bool)> pendingAd_;
  int bannerHides_ = 0;
};

TEST_F(Gauge, FullGaugeGrantsTicketsOpensTheDialogAndCarriesOver) {
  // 30 + 8 points (a limit-5 level cleared in 2 strokes the first time).
  dm_->playerData.ticketsfree = 1;
  bool full = false;
  const float wait = gauge_->ShowBonusGauge(30, 8, 0.0f, full);
  EXPECT_TRUE(full);
  // 8 points at 0.05 s each take 0.4 s, which makes 1.1 s with the fixed parts. A gauge that does
  // not fill has 0.3 s in place of the 0.6 s.
  EXPECT_FLOAT_EQ(wait, 0.1f + 0.6f + 0.05f * 8);
  EXPECT_FLOAT_EQ(gauge_->fillAmount(), 30.0f / 34.0f);
  EXPECT_TRUE(gauge_->gaugeVisible());
  EXPECT_EQ(gauge_->gaugeAlpha(), 0.0f);
  Run(0.39f);
  EXPECT_FLOAT_EQ(gauge_->fillAmount(), 30.0f / 34.0f);  // the bar waits
  EXPECT_FALSE(gauge_->dialogVisible());
  Run(0.4f);  // 4 points to the top take 0.2 s
  EXPECT_FLOAT_EQ(gauge_->fillAmount(), 1.0f);
  EXPECT_TRUE(gauge_->dialogVisible());
  EXPECT_FALSE(gauge_->doubleButtonVisible());  // no advertisement ready
  EXPECT_EQ(dm_->playerData.ticketsfree, 4);
  // 30 + 8 = 38, and 38 - 34 leaves 4 points. They are stored now, while the bar still shows full.
  EXPECT_EQ(dm_->GetBonusGaugeValue(), 4);
  EXPECT_GE(bannerHides_, 1);
  Run(0.05f);
  EXPECT_EQ(tickets_->shownCount(), 1);  // the balance before the bonus
  EXPECT_FALSE(gauge_->dialogCatchesTouches());
  Run(0.9f);
  EXPECT_TRUE(gauge_->dialogCatchesTouches());
  EXPECT_EQ(gauge_->dialogAlpha(), 1.0f);

  gauge_->OnClickNormalClaim();
  EXPECT_FALSE(gauge_->dialogCatchesTouches());
  Run(1.1f);
  EXPECT_FALSE(gauge_->dialogVisible());
  EXPECT_EQ(tickets_->shownCount(), 4);
  Run(0.5f);  // 0.2 s pause, then 0 → 4 in 0.2 s
  EXPECT_FLOAT_EQ(gauge_->fillAmount(), 4.0f / 34.0f);
}

TEST_F(Gauge, NoPointsShowsTheValueAtOnceAndStoresNothing) {
  dm_->SetBonusGaugeValue(7);
  // Starts as the opposite of the expected result, so the check proves that the call writes the
  // flag.
  bool full = true;
  EXPECT_FLOAT_EQ(gauge_->ShowBonusGauge(10, 0, 0.5f, full), 0.1f);
  EXPECT_FALSE(full);
  EXPECT_FLOAT_EQ(gauge_->fillAmount(), 10.0f / 34.0f);
  Run(1.0f);
  EXPECT_EQ(dm_->GetBonusGaugeValue(), 7);
  EXPECT_FLOAT_EQ(gauge_->gaugeAlpha(), 1.0f);
}

TEST_F(Gauge, SomePointsRunTheBarAndStoreAtTheEnd) {
  bool full = true;
  EXPECT_FLOAT_EQ(gauge_->ShowBonusGauge(10, 4, 0.0f, full), 0.1f + 0.3f + 0.2f);
  EXPECT_FALSE(full);
  Run(0.5f);
  EXPECT_LT(gauge_->fillAmount(), 14.0f / 34.0f);
  EXPECT_EQ(dm_->GetBonusGaugeValue(), 0);
  Run(0.2f);
  EXPECT_FLOAT_EQ(gauge_->fillAmount(), 14.0f / 34.0f);
  EXPECT_EQ(dm_->GetBonusGaugeValue(), 14);
}

// 33 + 1 = 34 is the boundary: reaching the top exactly already counts as full and leaves nothing
// to carry over.
TEST_F(Gauge, ExactlyFullEndsAtAnEmptyBar) {
  bool full = false;
  gauge_->ShowBonusGauge(33, 1, 0.0f, full);
  EXPECT_TRUE(full);
  Run(1.5f);
  EXPECT_EQ(dm_->playerData.ticketsfree, 3);
  EXPECT_EQ(dm_->GetBonusGaugeValue(), 0);
  gauge_->OnClickNormalClaim();
  Run(1.5f);
  EXPECT_FLOAT_EQ(gauge_->fillAmount(), 0.0f);
}

TEST_F(Gauge, DoubledBonusGivesSixTicketsAndAnEarlyCloseKeepsTheButton) {
  adReady_ = true;
  bool full = false;
  gauge_->ShowBonusGauge(30, 8, 0.0f, full);
  Run(2.0f);
  ASSERT_TRUE(gauge_->doubleButtonVisible());
  EXPECT_TRUE(gauge_->isPulsing());

  gauge_->OnClickWatchToGetDouble();
  EXPECT_FALSE(gauge_->isPulsing());
  ASSERT_TRUE(pendingAd_);
  auto first = std::move(pendingAd_);
  // A moved-from std::function is in an unspecified state, so it is emptied explicitly. Otherwise
  // the check after the second click would prove nothing.
  pendingAd_ = {};
  gauge_->OnClickWatchToGetDouble();  // ignored while the first is pending
  EXPECT_FALSE(pendingAd_);
  first(false);  // closed before the reward
  EXPECT_EQ(dm_->playerData.ticketsfree, 3);
  EXPECT_TRUE(gauge_->dialogVisible());

  gauge_->OnClickWatchToGetDouble();  // usable again
  ASSERT_TRUE(pendingAd_);
  // Read after the early close, so the count covers only the advertisement that was watched to its
  // end.
  const int used = dm_->NumRewardedAdsUsed;
  pendingAd_(true);
  EXPECT_EQ(dm_->playerData.ticketsfree, 6);
  EXPECT_EQ(dm_->NumRewardedAdsUsed, used + 1);
  Run(1.5f);
  EXPECT_FALSE(gauge_->dialogVisible());
  EXPECT_EQ(tickets_->shownCount(), 6);
}

}  // namespace
}  // namespace kelvo
