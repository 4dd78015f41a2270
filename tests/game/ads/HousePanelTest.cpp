// The house panel played end to end without a window: a press on a reward button, the
// countdown, the close button, the reward.
#include <gtest/gtest.h>

#include "RewardScreen.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"

namespace kelvo::test {
namespace {

// Drives the full reward screen by pointer input and stepped frames, so countdowns pass without
// real waiting.
class HousePanel : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Screen::SetSize(540, 960);
    e.AddSubsystem<engine::NullRenderer>(540, 960);
    e.AddSubsystem<engine::EventSystem>();
    screen.Build(services);
    // Awake and Start need this frame before the networks can be initialised.
    Frame();
    screen.ads->InitializeAdSDKs();
    for (int32_t n : {6, 7, 9}) screen.Net(n)->SetReady(AdFormat::Rewarded, true);
  }
  void TearDown() override { HousePromoPresenter::SetDefault(nullptr); }
  void Frame() { e.Step(1 / 60.f); }
  // Turns seconds into whole frames at 60 a second, dropping any fraction: 2 seconds is 120
  // frames.
  void Seconds(float s) { e.RunFrames(int(s * 60), 1 / 60.f); }
  // Down and up go into separate frames, so a tap always advances the scene by two frames.
  void Tap(glm::vec2 p) {
    engine::Input::QueuePointer(engine::PointerEventType::Down, -1, p);
    Frame();
    engine::Input::QueuePointer(engine::PointerEventType::Up, -1, p);
    Frame();
  }

  MemoryAdsServices services;
  engine::Engine e;
  RewardScreen screen;
};

TEST_F(HousePanel, WatchedToTheEndGrantsTheReward) {
  Tap(CentreOf(screen.watch));
  ASSERT_TRUE(screen.panel->isShowing());
  EXPECT_EQ(services.stopMusicCalls, 1);
  Frame();
  // The close button may already be visible here, as long as the reward is not yet earned; a
  // rewarded video can be left early.
  EXPECT_FALSE(screen.panel->closeButton()->gameObject()->activeInHierarchy() &&
               screen.panel->rewardEarned());
  // The panel catches touches: the reward button under it cannot be pressed again.
  Tap(CentreOf(screen.watch));
  EXPECT_EQ(screen.callbacks, 0);
  EXPECT_TRUE(services.messages.empty());
  Seconds(5.2f);
  EXPECT_TRUE(screen.panel->rewardEarned());
  EXPECT_EQ(screen.callbacks, 0);  // the reward comes when the video closes
  Tap(CentreOf(screen.panel->closeButton()));
  EXPECT_FALSE(screen.panel->isShowing());
  EXPECT_EQ(screen.callbacks, 1);
  EXPECT_EQ(screen.rewardsGranted, 1);
  // The screen starts with 10 tickets, as the skipped case shows, and one reward adds 3.
  EXPECT_EQ(screen.ticketCount, 13);
  EXPECT_EQ(services.fadeInMusicCalls, 1);
}

TEST_F(HousePanel, SkippedBeforeTheEndGivesNothing) {
  Tap(CentreOf(screen.watch));
  Seconds(2);
  ASSERT_TRUE(screen.panel->isShowing());
  Tap(CentreOf(screen.panel->closeButton()));
  // The callback runs on an early close too, so being called does not by itself mean a reward was
  // granted.
  EXPECT_EQ(screen.callbacks, 1);
  EXPECT_EQ(screen.rewardsGranted, 0);
  EXPECT_EQ(screen.ticketCount, 10);
}

TEST_F(HousePanel, NothingReadyShowsTheNotReadyMessage) {
  // Undoes the loading done in SetUp, leaving no network with a rewarded video.
  for (int32_t n : {6, 7, 9}) screen.Net(n)->SetReady(AdFormat::Rewarded, false);
  Tap(CentreOf(screen.watch));
  EXPECT_FALSE(screen.panel->isShowing());
  EXPECT_EQ(services.messages, std::vector<std::string>{"MSG_NoAdsVideo"});
}

TEST_F(HousePanel, InterstitialClosesOnlyAfterItsCountdown) {
  for (int32_t n : {6, 7, 9}) screen.Net(n)->SetReady(AdFormat::Interstitial, true);
  int closed = 0;
  ASSERT_TRUE(screen.ads->ShowInste([&] { ++closed; }));
  Frame();
  Frame();
  // Unlike the rewarded video, an interstitial offers no way out during its countdown, so the
  // button must stay hidden.
  EXPECT_FALSE(screen.panel->closeButton()->gameObject()->activeInHierarchy());
  // Runs 186 frames, enough for the countdown to finish and the button to appear.
  Seconds(3.1f);
  ASSERT_TRUE(screen.panel->closeButton()->gameObject()->activeInHierarchy());
  Tap(CentreOf(screen.panel->closeButton()));
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace kelvo::test
