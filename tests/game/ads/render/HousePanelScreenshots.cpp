// The reward flow drawn in a real window (run under Xvfb): screenshots of the reward button,
// the house panel counting down, the panel with the reward earned, and the screen after it.
#include <filesystem>

#include <gtest/gtest.h>

#include "../RewardScreen.h"
#include "game/ads/ConsentFormPanel.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "tests/game/PictureChecks.h"

namespace kelvo::test {
namespace {

TEST(HousePanelRender, RewardedPressShowsThePanelAndGrantsTheReward) {
  std::string why;
  if (!engine::Renderer::DisplayAvailable(&why)) GTEST_SKIP() << "no display: " << why;
  engine::Engine e;
  engine::WindowOptions o;
  o.hidden = true;
  auto* r = e.AddSubsystem<engine::Renderer>(o);
  ASSERT_TRUE(r->ok()) << r->error();
  e.AddSubsystem<engine::EventSystem>();
  MemoryAdsServices services;
  RewardScreen screen;
  screen.Build(services);
  e.Step(1 / 60.f);
  screen.ads->InitializeAdSDKs();
  // All three networks are made ready, so the show does not depend on which one the manager picks.
  for (int32_t n : {6, 7, 9}) {
    screen.Net(n)->SetReady(AdFormat::Rewarded, true);
    screen.Net(n)->rewardedSeconds = 2;  // a short countdown keeps the software-drawn test quick
  }

  const auto dir = std::filesystem::path(KELVO_BINARY_DIR) / "screenshots" / "ads";
  std::filesystem::create_directories(dir);
  // CaptureScreenshot is only a request: the frame stepped after it has to run the callback that
  // sets ok. That callback refers to a local variable, so it must fire before the lambda returns.
  // A failed capture gives an empty bitmap.
  auto shot = [&](const char* name) {
    bool ok = false;
    r->CaptureScreenshot((dir / name).string(), [&](bool k) { ok = k; });
    e.Step(1 / 60.f);
    EXPECT_TRUE(ok) << name;
    return ok ? ReadShot(dir / name) : engine::Bitmap{};
  };
  // Press and release go into separate frames, so the button sees a full click.
  auto tap = [&](glm::vec2 p) {
    engine::Input::QueuePointer(engine::PointerEventType::Down, -1, p);
    e.Step(1 / 60.f);
    engine::Input::QueuePointer(engine::PointerEventType::Up, -1, p);
    e.Step(1 / 60.f);
  };

  {
    const engine::Bitmap img = shot("1-reward-button.png");
    // The orange button where the screen puts it, with its caption drawn on it.
    ExpectPanelOn(img, screen.watch->gameObject(), {242, 115, 38}, "the reward button");
    ExpectTextOn(img, screen.watch->gameObject(), "the reward button's caption");
  }
  tap(CentreOf(screen.watch));
  ASSERT_TRUE(screen.panel->isShowing());
  // 40 frames are about 0.67 s, well inside the 2 s countdown.
  e.RunFrames(40, 1 / 60.f);
  ExpectNotBlank(shot("2-house-panel-countdown.png"), "the house panel");
  // With these 90 the panel has had at least 131 frames, about 2.18 s, so the countdown is over.
  e.RunFrames(90, 1 / 60.f);
  ASSERT_TRUE(screen.panel->rewardEarned());
  ExpectTextOn(shot("3-house-panel-reward-earned.png"), screen.panel->closeButton()->gameObject(),
               "the close button of the earned reward");
  tap(CentreOf(screen.panel->closeButton()));
  // 10 tickets at the start plus 3 for the video, already granted by the frame that handles the
  // release.
  EXPECT_EQ(screen.ticketCount, 13);
  e.RunFrames(5, 1 / 60.f);
  shot("4-reward-granted.png");
  // The default presenter outlives this test, while the panel belongs to its engine, so it is
  // cleared for the tests that follow.
  HousePromoPresenter::SetDefault(nullptr);
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

TEST(HousePanelRender, ConsentForm) {
  std::string why;
  if (!engine::Renderer::DisplayAvailable(&why)) GTEST_SKIP() << "no display: " << why;
  engine::Engine e;
  engine::WindowOptions o;
  o.hidden = true;
  auto* r = e.AddSubsystem<engine::Renderer>(o);
  ASSERT_TRUE(r->ok()) << r->error();
  e.AddSubsystem<engine::EventSystem>();
  InstallAdsScreens();
  // Casting the address gives null when the default presenter is of another type, so the next
  // check shows that the on-screen form was really installed.
  auto* form = dynamic_cast<ConsentFormPanel*>(&ConsentFormPresenter::Default());
  ASSERT_NE(form, nullptr);
  e.Step(1 / 60.f);
  // The answer is ignored because nothing is pressed here; only the picture matters.
  form->Ask([](ConsentChoice) {}, {});
  e.Step(1 / 60.f);
  const auto dir = std::filesystem::path(KELVO_BINARY_DIR) / "screenshots" / "ads";
  std::filesystem::create_directories(dir);
  bool ok = false;
  r->CaptureScreenshot((dir / "5-consent-form.png").string(), [&](bool k) { ok = k; });
  e.Step(1 / 60.f);
  ASSERT_TRUE(ok);
  ExpectNotBlank(ReadShot(dir / "5-consent-form.png"), "the consent form");
  // Both presenters are cleared, as InstallAdsScreens sets up more than the form.
  ConsentFormPresenter::SetDefault(nullptr);
  HousePromoPresenter::SetDefault(nullptr);
}

}  // namespace
}  // namespace kelvo::test
