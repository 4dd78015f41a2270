// The rectangle advertisement on the clear, game-over and pause screens of a real hole, on the
// reference screen and on a taller phone: the house panel's medium box covers the slot the
// shown screen reserves, keeps its 6:5 shape, and leaves every button, text and the share
// picture of the screen free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../play/sim/HoleFixture.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/ads/HousePromoPanel.h"
#include "game/play/ShareArea.h"
#include "game/play/TextLabel.h"

namespace kelvo::test {
namespace {

struct ScreenSize {
  const char* name;
  int width, height;
};

bool Overlap(const engine::UIRect& a, const engine::UIRect& b) {
  constexpr float kTouch = 0.5f;  // sharing an edge is no overlap
  return a.x + kTouch < b.x + b.width && b.x + kTouch < a.x + a.width && a.y + kTouch < b.y + b.height &&
         b.y + kTouch < a.y + a.height;
}

std::string Describe(const engine::UIRect& r) {
  return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ") " + std::to_string(int(r.width)) +
         " x " + std::to_string(int(r.height));
}

class RectangleAdSlot : public HoleFixture, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  void SetUp() override {
    HoleFixture::SetUp();
    engine::Screen::SetSize(GetParam().width, GetParam().height);
  }
  void TearDown() override {
    HousePromoPresenter::SetDefault(nullptr);
    HoleFixture::TearDown();
    engine::Screen::SetSize(540, 960);
  }

  // The on-screen panel with a rectangle and the banner shown, after a frame to place them.
  void ShowRectangle() {
    panel_ = HousePromoPanel::Install();
    panel_->SetStripVisible(6, AdFormat::Rect, true);
    panel_->SetStripVisible(7, AdFormat::Banner, true);
    sim_->StepFrame();
  }

  // The box is the slot's rectangle fitted with 6:5, and nothing of the game screen that is
  // drawn (a button, a text, the share picture) lies under it.
  void ExpectBoxOnSlotAndClear(const std::string& screenPath) {
    engine::GameObject* slotObject = engine::GameObject::Find(screenPath + "/" + kRectangleAdSlotName);
    ASSERT_TRUE(slotObject) << screenPath;
    const engine::UIRect slot = slotObject->GetComponent<engine::RectTransform>()->screenRect();
    ASSERT_TRUE(panel_->mediumBox()->activeInHierarchy());
    const engine::UIRect box = panel_->mediumBox()->GetComponent<engine::RectTransform>()->screenRect();
    SCOPED_TRACE("slot " + Describe(slot) + ", box " + Describe(box));
    constexpr float kEps = 1.0f;
    EXPECT_GE(box.x, slot.x - kEps);
    EXPECT_GE(box.y, slot.y - kEps);
    EXPECT_LE(box.x + box.width, slot.x + slot.width + kEps);
    EXPECT_LE(box.y + box.height, slot.y + slot.height + kEps);
    EXPECT_NEAR(box.width / box.height, 1.2f, 0.01f);
    EXPECT_TRUE(std::abs(box.width - slot.width) < kEps || std::abs(box.height - slot.height) < kEps)
        << "the box does not fill its slot";
    EXPECT_NEAR(box.center().x, slot.center().x, kEps);
    EXPECT_NEAR(box.center().y, slot.center().y, kEps);
    // On the screen, and clear of the banner strip.
    EXPECT_GE(box.y, 0.0f);
    EXPECT_LE(box.y + box.height, float(engine::Screen::height()));
    engine::GameObject* banner = engine::GameObject::Find("HouseAds/Banner");
    ASSERT_TRUE(banner);
    EXPECT_FALSE(Overlap(banner->GetComponent<engine::RectTransform>()->screenRect(), box));

    // The screen's own objects, and the selection and skip-level buttons it shares.
    engine::GameObject* screen = engine::GameObject::Find(screenPath);
    ASSERT_TRUE(screen);
    std::vector<const engine::Transform*> parts{screen->transform()};
    for (const char* shared : {"LevelSelectButton", "HoleSelectButton", "MissionButton", "PastTMSelectButton",
                               "SkipLevelButton"})
      if (engine::GameObject* g = engine::GameObject::Find(std::string("Canvas/SafeArea/") + shared))
        parts.push_back(g->transform());
    int checked = 0;
    for (engine::GameObject* g : engine::GameObject::AllObjects()) {
      if (!g->activeInHierarchy() || engine::CanvasGroup::EffectiveAlpha(g) <= 0.0f) continue;
      const bool onScreen = std::any_of(parts.begin(), parts.end(), [g](const engine::Transform* p) {
        return g->transform() == p || g->transform()->IsChildOf(p);
      });
      if (!onScreen) continue;
      const bool drawn = g->GetComponent<engine::Button>() || g->GetComponent<TextLabel>() ||
                         g->GetComponent<ShareArea>();
      if (!drawn) continue;
      auto* rt = g->GetComponent<engine::RectTransform>();
      const engine::UIRect r = rt->screenRect();
      if (r.width <= 0 || r.height <= 0) continue;
      ++checked;
      EXPECT_FALSE(Overlap(r, box)) << g->Path() << " at " << Describe(r) << " is under the rectangle";
    }
    EXPECT_GT(checked, 3) << "no buttons or texts found on " << screenPath;
  }

  // Frames of real time: the pause screen stops the game clock.
  void RealSeconds(float s) {
    for (int i = 0; i < int(s * 60.0f); ++i) sim_->StepFrame();
  }

  HousePromoPanel* panel_ = nullptr;
};

TEST_P(RectangleAdSlot, ClearScreen) {
  Open(Options(1, StrokeThresholds{2, 3, 4, 8}));
  Sink();
  ASSERT_TRUE(WaitClear());
  Run(4.0f);  // stage two: stars, strokes, buttons and the selection button are in
  ASSERT_TRUE(engine::GameObject::Find("Canvas/SafeArea/Clear/Buttons/NextButton"));
  ShowRectangle();
  ExpectBoxOnSlotAndClear("Canvas/SafeArea/Clear");
}

TEST_P(RectangleAdSlot, GameOverScreen) {
  Open(Options(1, StrokeThresholds{1, 1, 2, 2}));
  Tap();
  Tap();
  ASSERT_TRUE(gc()->result.IsGameOverShown());
  Run(3.0f);  // the caption has dropped in, the buttons and the level button are up
  ShowRectangle();
  ExpectBoxOnSlotAndClear("Canvas/SafeArea/GameOver");
}

TEST_P(RectangleAdSlot, PauseScreen) {
  Open(Options(1, StrokeThresholds{2, 3, 4, 8}));
  gc()->OnClickPause();
  RealSeconds(1.0f);
  ShowRectangle();
  ExpectBoxOnSlotAndClear("Canvas/SafeArea/Pause");
}

// The box follows the screen on display: at the bottom while the hole is played, over the pause
// screen's slot while it is up, and back at the bottom once the game goes on.
TEST_P(RectangleAdSlot, TheBoxFollowsTheSlotOfTheScreenShown) {
  Open(Options(1, StrokeThresholds{2, 3, 4, 8}));
  ASSERT_FALSE(engine::GameObject::Find(kRectangleAdSlotName));
  ShowRectangle();
  auto* box = panel_->mediumBox()->GetComponent<engine::RectTransform>();
  auto expectAtTheBottom = [&] {
    EXPECT_EQ(box->transform()->localScale().x, 1.0f);
    EXPECT_EQ(box->anchoredPosition, glm::vec2(0, HousePromoPanel::kBoxBottom));
    EXPECT_EQ(box->sizeDelta, glm::vec2(HousePromoPanel::kBoxWidth, HousePromoPanel::kBoxHeight));
  };
  expectAtTheBottom();
  gc()->OnClickPause();
  RealSeconds(1.0f);
  engine::GameObject* slot = engine::GameObject::Find("Canvas/SafeArea/Pause/" + std::string(kRectangleAdSlotName));
  ASSERT_TRUE(slot);
  const glm::vec2 slotCentre = slot->GetComponent<engine::RectTransform>()->screenRect().center();
  const glm::vec2 boxCentre = box->screenRect().center();
  EXPECT_NEAR(boxCentre.x, slotCentre.x, 1.0f);
  EXPECT_NEAR(boxCentre.y, slotCentre.y, 1.0f);
  EXPECT_LT(box->transform()->localScale().x, 1.0f);
  gc()->OnClickResume();
  RealSeconds(1.0f);
  ASSERT_FALSE(engine::GameObject::Find(kRectangleAdSlotName));
  expectAtTheBottom();
}

INSTANTIATE_TEST_SUITE_P(Screens, RectangleAdSlot,
                         ::testing::Values(ScreenSize{"Reference1080x1920", 1080, 1920},
                                           ScreenSize{"Tall1080x2400", 1080, 2400}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvo::test
