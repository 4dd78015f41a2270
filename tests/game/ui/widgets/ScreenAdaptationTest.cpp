// Screen adaptation and the common widgets, headless.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/UIBuilder.h"
#include "game/ui/CommonWidgets.h"
#include "game/ui/ScreenAdaptation.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace kelvo;

namespace {
// Runs the widgets with a null renderer and an event system, so queued touches are handled as
// frames are stepped. Screen size, safe area and input are static state: SetUp clears what an
// earlier test may have left, and TearDown restores 540 x 960, since several tests resize the
// screen.
class Widgets : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    Screen::ClearSimulatedSafeArea();
    e.AddSubsystem<NullRenderer>(540, 960);
    es = e.AddSubsystem<EventSystem>();
  }
  void TearDown() override {
    Screen::SetSize(540, 960);
    Screen::ClearSimulatedSafeArea();
  }
  void Frame() { e.Step(1 / 60.f); }
  // Press and release each get a frame of their own, so the event system handles them one after
  // the other at the same point.
  void Tap(glm::vec2 p) {
    Input::QueuePointer(PointerEventType::Down, -1, p);
    Frame();
    Input::QueuePointer(PointerEventType::Up, -1, p);
    Frame();
  }
  Engine e;
  EventSystem* es = nullptr;
};
}  // namespace

TEST_F(Widgets, FixedAspectCameraLeavesBandsOnTallScreens) {
  struct Case {
    int w, h;
    glm::vec4 rect;
  } cases[] = {
      {1080, 2400, {0, 0.1f, 1, 0.8f}},  // r = 0.45 / 0.5625 = 0.8
      {1080, 1920, {0, 0, 1, 1}},
      {1536, 2048, {0, 0, 1, 1}},  // wider than 9:16: no bands
  };
  // No frame is stepped: the component must set the camera's rectangle as soon as it is added,
  // from the screen size at that moment. On 1080 x 2400 the picture keeps 0.8 of the height, and
  // the remaining 0.2 is split into 0.1 below and 0.1 above.
  for (const Case& c : cases) {
    Screen::SetSize(c.w, c.h);
    auto* g = GameObject::Create("cam");
    auto* cam = g->AddComponent<Camera>();
    g->AddComponent<CameraAspectFixed>();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(cam->rect[i], c.rect[i], 1e-5) << c.w << "x" << c.h << " [" << i << "]";
  }
}

TEST_F(Widgets, FieldOfViewWidensOnlyOnScreensTallerThanTheBase) {
  Screen::SetSize(1080, 2400);
  auto* g = GameObject::Create("cam");
  auto* cam = g->AddComponent<Camera>();
  // Set before the component is added, because it scales the value it finds there. Here 40 becomes
  // about 158 degrees.
  cam->fieldOfView = 40;
  auto* fix = g->AddComponent<CameraAdjustFieldOfViewAspect>();
  (void)fix;
  // Base 9/16 = 0.5625 < 2400/1080 = 2.222: k = 3.951.
  EXPECT_NEAR(cam->fieldOfView, 40 * (2400.0f / 1080.0f) / 0.5625f, 1e-3);
  auto* g2 = GameObject::Create("cam2");
  auto* cam2 = g2->AddComponent<Camera>();
  cam2->fieldOfView = 40;
  // The height-to-width ratio is 1000 / 1920 = 0.521, below the base of 0.5625, so the angle stays
  // at 40.
  Screen::SetSize(1920, 1000);  // landscape, shorter than 16:9 inverse
  auto* f2 = g2->AddComponent<CameraAdjustFieldOfViewAspect>();
  (void)f2;
  EXPECT_NEAR(cam2->fieldOfView, 40, 1e-5);
}

TEST_F(Widgets, CanvasMatchesHeightAtExactlyNineBySixteenAndWidthWhenNarrower) {
  struct Case {
    int w, h;
    float match;
  } cases[] = {{1080, 1920, 1}, {1080, 2400, 0}, {1536, 2048, 1}};
  // Width over height decides: 1080 / 1920 is exactly 0.5625 and still matches height (1), 0.45 is
  // narrower and matches width (0), and 1536 / 2048 = 0.75 matches height.
  for (const Case& c : cases) {
    Screen::SetSize(c.w, c.h);
    auto* g = GameObject::Create("canvas");
    auto* scaler = g->AddComponent<CanvasScaler>();
    // Starts at a value that is neither expected result, so a component that did nothing would
    // fail in each case.
    scaler->matchWidthOrHeight = 0.5f;
    g->AddComponent<CanvasScreenAutoFix>();
    EXPECT_EQ(scaler->matchWidthOrHeight, c.match) << c.w << "x" << c.h;
  }
}

TEST_F(Widgets, SafeAreaPanelTakesItsAnchorsOneFrameAfterStart) {
  Screen::SetSize(1080, 2400);
  // Position, then size: the area runs from y = 100 to 100 + 2180 = 2280, leaving 120 pixels at
  // the far end.
  Screen::SetSimulatedSafeArea({0, 100, 1080, 2180});
  Canvas* canvas = ui::CreateCanvas("Canvas");
  RectTransform* panel = ui::CreateRect("Panel", canvas->transform());
  panel->Stretch();
  auto* b = canvas->gameObject()->AddComponent<SetCanvasBounds>();
  b->panel = panel;
  Frame();  // Start
  // After Start the panel still has its stretched anchors; code that needs the safe layout has to
  // wait one more frame.
  EXPECT_EQ(panel->anchorMin, glm::vec2(0, 0));
  Frame();
  EXPECT_NEAR(panel->anchorMin.y, 100.0f / 2400, 1e-6);
  // The anchors are fractions of the screen height: 100 / 2400 = 0.042 and 2280 / 2400 = 0.95.
  EXPECT_NEAR(panel->anchorMax.y, 2280.0f / 2400, 1e-6);
  const UIRect r = panel->screenRect();
  EXPECT_NEAR(r.y, 100, 1e-2);
  EXPECT_NEAR(r.height, 2180, 1e-2);
  EXPECT_NEAR(r.width, 1080, 1e-2);
}

TEST_F(Widgets, CheckBoxNotifiesOnChangeAndFlipsOnTap) {
  Canvas* canvas = ui::CreateCanvas("Canvas");
  Image* img = ui::CreateImage(canvas->transform(), "Check", {1, 1, 1, 1});
  ui::PlaceAt(img->rectTransform(), {0.5f, 0.5f}, {0, 0}, {200, 200});
  auto* box = img->gameObject()->AddComponent<CheckBox>();
  box->imgChkbox = img;
  box->spriteOn = Sprite::BuiltIn("circle");
  box->spriteOff = Sprite::BuiltIn("ring");
  std::vector<bool> seen;
  box->OnValueChanged.Connect([&](bool v) { seen.push_back(v); });
  box->SetValue(true);
  box->SetValue(true);  // already on: no notification
  EXPECT_EQ(seen, std::vector<bool>{true});
  // With this flag on, setting the value it already has notifies too, so seen gains a second true.
  box->isCallChangeEventSameValue = true;
  box->SetValue(true);
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
  EXPECT_EQ(img->sprite, box->spriteOn);
  // Gives the new canvas and box a frame before the touch is aimed at the image's centre.
  Frame();
  Tap(img->rectTransform()->screenRect().center());
  EXPECT_FALSE(box->On);
  EXPECT_EQ(img->sprite, box->spriteOff);
}

TEST_F(Widgets, PressScalingGrowsAndReturnsUnlessNotInteractable) {
  Canvas* canvas = ui::CreateCanvas("Canvas");
  Button* b = ui::CreateButton(canvas->transform(), "B", "Go");
  ui::PlaceAt(b->GetComponent<RectTransform>(), {0.5f, 0.5f}, {0, 0}, {300, 120});
  auto* anim = b->gameObject()->AddComponent<ButtonPressScalingAnimation>();
  Frame();
  const glm::vec2 c = b->GetComponent<RectTransform>()->screenRect().center();
  Input::QueuePointer(PointerEventType::Down, -1, c);
  // 15 frames are 0.25 s, enough for the scaling to reach its end value of 1.1.
  e.RunFrames(15, 1 / 60.f);
  EXPECT_TRUE(anim->isDown);
  EXPECT_NEAR(b->transform()->localScale().x, 1.1f, 1e-4);
  // Leaving with the finger down puts it back.
  Input::QueuePointer(PointerEventType::Move, -1, {5, 5});
  e.RunFrames(15, 1 / 60.f);
  EXPECT_FALSE(anim->isDown);
  EXPECT_NEAR(b->transform()->localScale().x, 1.0f, 1e-4);
  // Ends the first touch away from the button, so the Down below begins a new press instead of
  // continuing this one.
  Input::QueuePointer(PointerEventType::Up, -1, {5, 5});
  Frame();
  b->interactable = false;
  Input::QueuePointer(PointerEventType::Down, -1, c);
  e.RunFrames(15, 1 / 60.f);
  EXPECT_NEAR(b->transform()->localScale().x, 1.0f, 1e-4);
}

TEST_F(Widgets, BlinkingPingPongsWhileActiveAndNeedsAGroup) {
  Canvas* canvas = ui::CreateCanvas("Canvas");
  RectTransform* rt = ui::CreateRect("Blink", canvas->transform());
  auto* group = rt->gameObject()->AddComponent<CanvasGroup>();
  auto* blink = rt->gameObject()->AddComponent<Blinking>();
  EXPECT_EQ(group->alpha, 1.0f);
  // Each half of the blink lasts 60 frames, one second: alpha falls from 1 to 0, then climbs back
  // in the next 60.
  e.RunFrames(60, 1 / 60.f);
  EXPECT_NEAR(group->alpha, 0.0f, 0.03f);
  e.RunFrames(60, 1 / 60.f);
  EXPECT_NEAR(group->alpha, 1.0f, 0.03f);
  rt->gameObject()->SetActive(false);
  // Deactivating the object must stop the animation, and activating it again starts over from full
  // alpha, wherever the blink had got to.
  EXPECT_FALSE(blink->animeID.IsActive());
  rt->gameObject()->SetActive(true);
  EXPECT_EQ(group->alpha, 1.0f);
  // Without a canvas group the component takes itself away.
  RectTransform* bare = ui::CreateRect("Bare", canvas->transform());
  bare->gameObject()->AddComponent<Blinking>();
  // The removal is checked after a frame, not straight after AddComponent.
  Frame();
  EXPECT_EQ(bare->gameObject()->GetComponent<Blinking>(), nullptr);
}

TEST_F(Widgets, MultiImageButtonTintsEveryGraphic) {
  Canvas* canvas = ui::CreateCanvas("Canvas");
  Image* bg = ui::CreateImage(canvas->transform(), "Btn", {1, 1, 1, 1});
  ui::PlaceAt(bg->rectTransform(), {0.5f, 0.5f}, {0, 0}, {300, 120});
  Image* icon = ui::CreateImage(bg->transform(), "Icon", {1, 1, 1, 1});
  Text* label = ui::CreateText(bg->transform(), "Label", "Go", 40);
  auto* b = bg->gameObject()->AddComponent<MultiImageButton>();
  // Without a fade the tint reaches its target at once, so one frame is enough to compare colours
  // exactly.
  b->colors.fadeDuration = 0;
  Frame();
  Input::QueuePointer(PointerEventType::Down, -1, bg->rectTransform()->screenRect().center());
  Frame();
  for (Graphic* g : {(Graphic*)bg, (Graphic*)icon, (Graphic*)label})
    EXPECT_EQ(g->tint, b->colors.pressedColor) << g->gameObject()->name;
  // The finger is still down here, so this also shows that the disabled colour wins over the
  // pressed one.
  b->interactable = false;
  Frame();
  EXPECT_EQ(icon->tint, b->colors.disabledColor);
}

TEST_F(Widgets, PivotAndAnchorChangesKeepTheRectangleInPlace) {
  Canvas* canvas = ui::CreateCanvas("Canvas");
  RectTransform* rt = ui::CreateRect("R", canvas->transform());
  // The anchors are apart, so the size is a share of the parent plus 60 x 40. Bringing them
  // together at the centre later removes that share, and the rectangle's own size has to take it
  // over to stay the same on screen.
  ui::Place(rt, {0.2f, 0.3f}, {0.4f, 0.5f}, {0.5f, 0.5f}, {15, -25}, {60, 40});
  Frame();
  const UIRect before = rt->screenRect();
  SetPivotKeepPosition(rt, {0, 1});
  EXPECT_EQ(rt->pivot, glm::vec2(0, 1));
  EXPECT_NEAR(rt->screenRect().x, before.x, 1e-3);
  EXPECT_NEAR(rt->screenRect().y, before.y, 1e-3);
  SetAnchorsKeepPosition(rt, {0.5f, 0.5f}, {0.5f, 0.5f});
  const UIRect after = rt->screenRect();
  EXPECT_NEAR(after.x, before.x, 1e-3);
  EXPECT_NEAR(after.y, before.y, 1e-3);
  EXPECT_NEAR(after.width, before.width, 1e-3);
  EXPECT_NEAR(after.height, before.height, 1e-3);
  // A rectangle without a rectangle parent is left alone.
  RectTransform* lone = GameObject::Create("lone")->AddComponent<RectTransform>();
  SetAnchorsKeepPosition(lone, {0, 0}, {1, 1});
  // Still the default centre anchors, not the requested 0 and 1: with no parent rectangle there is
  // nothing to convert the position against.
  EXPECT_EQ(lone->anchorMin, glm::vec2(0.5f, 0.5f));
}
