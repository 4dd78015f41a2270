// The consent form on screen (without a window): the consent manager's flow in the consent
// region, answered by pressing the form's buttons.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/ads/AdsServices.h"
#include "game/ads/ConsentFormPanel.h"
#include "game/ads/ConsentStore.h"
#include "game/ads/LocalConsentService.h"
#include "game/ads/UmpManager.h"

namespace kelvo {
namespace {

// The consent manager runs against the real on-screen form here. The service's own presenter is
// left unset, so the form that appears is the installed panel, reached as the default presenter.
class ConsentPanel : public ::testing::Test {
 protected:
  ConsentPanel() : store(ConsentStore::InMemory()), service(*store, {true, "X"}) {
    engine::Screen::SetSize(540, 960);
    e.AddSubsystem<engine::NullRenderer>(540, 960);
    e.AddSubsystem<engine::EventSystem>();
    panel = ConsentFormPanel::Install();
    platform.service = &service;
    platform.store = store.get();
    ump = engine::GameObject::Create("app")->AddComponent<UmpManager>();
    ump->platform = &platform;
    ump->services = &services;
    ump->SetCallbackConsentFormEnd([this] { ++ends; });
  }
  // The default presenter is shared by the whole process, so it is cleared here. Otherwise a later
  // test could reach a panel that went away with this engine.
  ~ConsentPanel() override { ConsentFormPresenter::SetDefault(nullptr); }
  void Frames(int n = 3) { e.RunFrames(n, 1 / 60.f); }
  // Finds the button's rectangle on screen and sends pointer down and up at its centre, each in a
  // frame of its own. The form must already be showing and laid out, so run Frames first.
  void Press(ConsentChoice c) {
    engine::UIRect r = panel->button(c)->GetComponent<engine::RectTransform>()->screenRect();
    engine::Input::QueuePointer(engine::PointerEventType::Down, -1, r.center());
    Frames(1);
    engine::Input::QueuePointer(engine::PointerEventType::Up, -1, r.center());
    Frames(1);
  }

  engine::Engine e;
  std::unique_ptr<ConsentStore> store;
  LocalConsentService service;
  ConsentPlatform platform;
  MemoryAdsServices services;
  ConsentFormPanel* panel = nullptr;
  UmpManager* ump = nullptr;
  int ends = 0;
};

TEST_F(ConsentPanel, TheAnswerPressedDecidesWhatMayBeShown) {
  Frames();
  ASSERT_TRUE(panel->isShowing());
  // While the form waits for an answer the end callback has not run, and both requests and play
  // are held back.
  EXPECT_EQ(ends, 0);
  EXPECT_FALSE(ump->CanRequestAds());
  EXPECT_FALSE(ump->IsPlayAllowed(true));
  Press(ConsentChoice::BasicAdsOnly);
  Frames();
  EXPECT_FALSE(panel->isShowing());
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(ump->IsGDPR());
  EXPECT_TRUE(ump->CanRequestAds());
  EXPECT_TRUE(ump->CanShowAds());
  EXPECT_FALSE(ump->CanShowPersonalizedAds());
  EXPECT_TRUE(ump->IsPlayAllowed(true));

  ump->ShowForm();  // the settings dialog's consent button
  Frames();
  ASSERT_TRUE(panel->isShowing());
  Press(ConsentChoice::DoNotConsent);
  Frames();
  // The count goes from 1 to 2 because a reopened form reports its end again. The refusal replaces
  // the earlier basic answer, so play is blocked once more.
  EXPECT_EQ(ends, 2);
  EXPECT_FALSE(ump->CanShowAds());
  EXPECT_FALSE(ump->IsPlayAllowed(true));
}

}  // namespace
}  // namespace kelvo
