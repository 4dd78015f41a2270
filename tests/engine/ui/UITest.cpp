// Headless UI: layout, pointer events and widgets without a window.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIBuilder.h"
#include "engine/ui/UITweens.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
// Shared ground for the tests below: an engine with a 540 x 960 null renderer, an event system and
// one canvas. The canvas has a 1080 x 1920 reference, so one canvas unit is half a pixel here.
// Sizes passed to ui::Place are in units, while pointer positions and screenRect() are in pixels.
class UI : public ::testing::Test {
 protected:
  // Input and Screen hold static state that outlives a fixture, so both are reset before the
  // engine is built. Otherwise queued events or a simulated safe area from an earlier test could
  // reach this one.
  void SetUp() override {
    Input::Reset();
    Screen::ClearSimulatedSafeArea();
    e.AddSubsystem<NullRenderer>(540, 960);
    es = e.AddSubsystem<EventSystem>();
    canvas = ui::CreateCanvas("Canvas", 0, 0.0f);
  }
  void Frame() { e.Step(1 / 60.f); }
  // Queues the event and then steps one frame, because the event system delivers it during the
  // step. A check right after the call sees the result. Down, Move and Up share the id -1, so
  // together they form one pointer's gesture.
  void Down(glm::vec2 p) { Input::QueuePointer(PointerEventType::Down, -1, p), Frame(); }
  void Move(glm::vec2 p) { Input::QueuePointer(PointerEventType::Move, -1, p), Frame(); }
  void Up(glm::vec2 p) { Input::QueuePointer(PointerEventType::Up, -1, p), Frame(); }
  void Tap(glm::vec2 p) { Down(p), Up(p); }
  // Centre of a rectangle on the screen.
  static glm::vec2 Centre(RectTransform* rt) { return rt->screenRect().center(); }

  Engine e;
  EventSystem* es = nullptr;
  Canvas* canvas = nullptr;
};
}  // namespace

// The match value blends the width ratio and the height ratio as powers, not as an average. At
// 1080 x 2400 the ratios are 1 and 1.25, and a match of 0.5 gives sqrt(1.25) = 1.118, where an
// average would give 1.125.
TEST_F(UI, CanvasScalerMatchesWidthHeightOrBlend) {
  CanvasScaler s;
  struct Case {
    float w, h, match, scale;
  } cases[] = {{1080, 1920, 1, 1}, {540, 960, 0, 0.5f},   {1080, 2400, 0, 1},
               {1080, 2400, 1, 1.25f}, {1080, 2400, 0.5f, 1.118034f}};
  for (auto& c : cases) {
    s.matchWidthOrHeight = c.match;
    EXPECT_NEAR(s.ComputeScale(c.w, c.h), c.scale, 1e-5) << c.w << "x" << c.h << " match " << c.match;
  }
  // In this mode the screen size plays no part: 100 x 100 gives exactly the scale factor.
  s.uiScaleMode = ScaleMode::ConstantPixelSize;
  s.scaleFactor = 2;
  EXPECT_FLOAT_EQ(s.ComputeScale(100, 100), 2);
}

TEST_F(UI, AnchorsPivotAndSizePlaceRectanglesOnScreen) {
  // 540 x 960 screen, reference 1080 x 1920: canvas units are half a pixel.
  RectTransform* corner = ui::CreateRect("corner", canvas->transform());
  // Anchors and pivot are all at the top right, so the negative offset points inwards. In pixels
  // it is 10 and 20, the size is 100 x 50, and the rectangle's lower left corner lands at (430,
  // 890), measured from the bottom left of the screen.
  ui::Place(corner, {1, 1}, {1, 1}, {1, 1}, {-20, -40}, {200, 100});
  Frame();
  EXPECT_EQ(corner->screenRect(), (UIRect{540 - 10 - 100, 960 - 20 - 50, 100, 50}));

  RectTransform* band = ui::CreateRect("band", canvas->transform());
  // The arguments are left, bottom, right and top insets in canvas units. That leaves 1080 - 200 =
  // 880 by 1920 - 1720 = 200 units, or 440 x 100 pixels.
  band->Stretch(100, 0, 100, 1720);  // a 200-unit strip along the bottom, inset 100 left and right
  Frame();
  EXPECT_EQ(band->screenRect(), (UIRect{50, 0, 440, 100}));
  EXPECT_EQ(band->size(), glm::vec2(880, 200));

  // A child follows its parent; moving the Transform directly moves anchoredPosition.
  RectTransform* child = ui::CreateRect("child", band->transform());
  ui::PlaceAt(child, {0.5f, 0.5f}, {0, 0}, {100, 100});
  Frame();
  EXPECT_EQ(Centre(child), glm::vec2(270, 50));
  // The next frame's layout must take this move over into anchoredPosition and not overwrite it.
  // The 40 units are 20 pixels, so the centre goes from 270 to 290.
  child->transform()->SetLocalPosition(child->transform()->localPosition() + glm::vec3(40, 0, 0));
  Frame();
  EXPECT_EQ(child->anchoredPosition, glm::vec2(40, 0));
  EXPECT_EQ(Centre(child), glm::vec2(290, 50));

  // A resized screen re-lays everything out.
  Screen::SetSize(1080, 1920);
  Frame();
  // At 1080 x 1920 the scale is 1, so the same offsets and sizes now cover twice as many pixels.
  EXPECT_EQ(corner->screenRect(), (UIRect{1080 - 20 - 200, 1920 - 40 - 100, 200, 100}));
  Screen::SetSize(540, 960);
}

TEST_F(UI, ButtonClicksOnlyWhenReleasedOverItAndInteractable) {
  Button* b = ui::CreateButton(canvas->transform(), "OK", "OK");
  ui::PlaceAt(b->GetComponent<RectTransform>(), {0.5f, 0.5f}, {0, 0}, {400, 200});
  int clicks = 0;
  b->onClick.Connect([&] { ++clicks; });
  Frame();
  const glm::vec2 c = Centre(b->GetComponent<RectTransform>());
  Tap(c);
  EXPECT_EQ(clicks, 1);
  Down(c);
  EXPECT_EQ(b->currentSelectionState(), SelectionState::Pressed);
  // The button is 100 pixels high on screen, so 300 pixels above its centre is well outside it.
  Up(c + glm::vec2(0, 300));  // released elsewhere
  EXPECT_EQ(clicks, 1);
  b->interactable = false;
  Tap(c);
  EXPECT_EQ(clicks, 1);
  b->interactable = true;
  // A group that is not interactable disables everything below it.
  auto* g = b->gameObject()->AddComponent<CanvasGroup>();
  // The group sits on the button's own object, so its setting covers that object as well as its
  // children. The button's own flag is true again by now, which leaves the group as the one reason
  // for the lost click.
  g->interactable = false;
  Tap(c);
  EXPECT_EQ(clicks, 1);
  g->interactable = true;
  Tap(c);
  // Two clicks in total: taps made while the button was disabled are dropped, not kept for later.
  EXPECT_EQ(clicks, 2);
}

TEST_F(UI, GroupsThatDoNotBlockLetTouchesThroughToWhatIsBelow) {
  Button* below = ui::CreateButton(canvas->transform(), "Below", "");
  ui::PlaceAt(below->GetComponent<RectTransform>(), {0.5f, 0.5f}, {0, 0}, {400, 200});
  // Created after the button under the same parent, so it lies on top and the raycast meets it
  // first.
  Image* cover = ui::CreateImage(canvas->transform(), "Cover", {0, 0, 0, 0.5f});
  cover->rectTransform()->Stretch();
  int clicks = 0;
  below->onClick.Connect([&] { ++clicks; });
  Frame();
  const glm::vec2 c = Centre(below->GetComponent<RectTransform>());
  EXPECT_EQ(es->RaycastTop(c), cover->gameObject());
  Tap(c);
  EXPECT_EQ(clicks, 0);  // the cover catches it
  cover->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Tap(c);
  EXPECT_EQ(clicks, 1);
  // An inactive cover draws and blocks nothing either.
  cover->GetComponent<CanvasGroup>()->blocksRaycasts = true;
  // Blocking was switched on again just before, so the tap can reach the button only because the
  // cover is inactive.
  cover->gameObject()->SetActive(false);
  Tap(c);
  EXPECT_EQ(clicks, 2);
}

TEST_F(UI, TriggerSeesTheDragSequenceAfterTheThreshold) {
  // Zero alpha does not take an image out of raycasting, so a fully transparent one works as a
  // touch area.
  Image* area = ui::CreateImage(canvas->transform(), "TouchArea", {0, 0, 0, 0});
  area->rectTransform()->Stretch();
  auto* t = area->gameObject()->AddComponent<EventTrigger>();
  std::vector<std::string> log;
  t->onPointerDown.Connect([&](PointerEventData& d) { log.push_back("down " + std::to_string(int(d.position.y))); });
  t->onBeginDrag.Connect([&](PointerEventData&) { log.push_back("begin"); });
  t->onDrag.Connect([&](PointerEventData& d) { log.push_back("drag " + std::to_string(int(d.position.y))); });
  t->onEndDrag.Connect([&](PointerEventData&) { log.push_back("end"); });
  t->onPointerUp.Connect([&](PointerEventData&) { log.push_back("up"); });
  t->onPointerClick.Connect([&](PointerEventData&) { log.push_back("click"); });
  Frame();
  Down({270, 500});
  Move({270, 495});  // below the 10-pixel threshold: no drag yet
  // Now 50 pixels from the press, so the drag begins, and the same move also gives the first drag
  // event, at 450.
  Move({270, 450});
  Move({270, 400});
  Up({270, 400});
  // The click survives the drag because one object takes both the press and the drag. In the
  // scroll view test further down, the button takes the press and the ScrollRect the drag, and
  // there the click is cancelled. The end of the drag comes after up and click.
  const std::vector<std::string> want = {"down 500", "begin", "drag 450", "drag 400", "up", "click", "end"};
  EXPECT_EQ(log, want);
  // Several events in one frame keep their order.
  log.clear();
  // Both events wait in the queue for a single step. With no move between them there is no begin
  // or end in the log.
  Input::QueuePointer(PointerEventType::Down, -1, {100, 100});
  Input::QueuePointer(PointerEventType::Up, -1, {100, 100});
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"down 100", "up", "click"}));
}

TEST_F(UI, SliderFollowsPressAndDrag) {
  Slider* s = ui::CreateSlider(canvas->transform(), "Slider", 0, 1, 0.5f);
  RectTransform* rt = s->GetComponent<RectTransform>();
  ui::PlaceAt(rt, {0.5f, 0.5f}, {0, 0}, {800, 80});
  std::vector<float> seen;
  s->onValueChanged.Connect([&](float v) { seen.push_back(v); });
  Frame();
  const UIRect r = rt->screenRect();
  // A press sets the value at once, without a drag. The track is 400 pixels wide from x = 70, so
  // 0.75 is at x = 370.
  Down({r.x + r.width * 0.75f, r.center().y});
  EXPECT_NEAR(s->value(), 0.75f, 1e-4);
  Move({r.x + r.width * 0.25f, r.center().y});
  EXPECT_NEAR(s->value(), 0.25f, 1e-4);
  // The pointer is outside the slider, yet the drag goes on and the value is held at the minimum.
  Move({r.x - 100, r.center().y});
  EXPECT_EQ(s->value(), 0.0f);
  Up({r.x - 100, r.center().y});
  // One notification each for 0.75, 0.25 and 0. The release is at the last position, changes
  // nothing and so adds none.
  EXPECT_EQ(seen.size(), 3u);
  // The fill's anchors follow the value.
  EXPECT_EQ(s->fillRect->anchorMax.x, 0.0f);
  // Skips the callback but still moves the handle.
  s->SetValueWithoutNotify(0.5f);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(s->handleRect->anchorMin.x, 0.5f);
  s->wholeNumbers = true;
  s->maxValue = 10;
  s->SetValue(3.4f);
  EXPECT_EQ(s->value(), 3.0f);
}

TEST_F(UI, ScrollViewDragsKeepsMovingAndSpringsBack) {
  RectTransform* viewRt = ui::CreateRect("Scroll", canvas->transform());
  ui::PlaceAt(viewRt, {0.5f, 0.5f}, {0, 0}, {600, 800});
  viewRt->gameObject()->AddComponent<Image>()->color = {1, 1, 1, 0.1f};
  viewRt->gameObject()->AddComponent<RectMask2D>();
  RectTransform* content = ui::CreateRect("Content", viewRt->transform());
  // The content is as wide as the view and hangs from its top edge, so a larger anchoredPosition.y
  // scrolls further down. It can travel 3000 - 800 = 2200 units.
  ui::Place(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 3000});
  auto* sr = viewRt->gameObject()->AddComponent<ScrollRect>();
  sr->content = content;
  Frame();
  const glm::vec2 c = Centre(viewRt);
  // A quick upward flick: 150 pixels in three frames.
  Down(c);
  // This move passes the drag threshold and starts the drag. The content is measured from here, so
  // these first 50 pixels do not scroll it.
  Move(c + glm::vec2(0, 50));
  Move(c + glm::vec2(0, 100));
  Move(c + glm::vec2(0, 150));
  const float atRelease = content->anchoredPosition.y;
  EXPECT_NEAR(atRelease, 200, 1e-3);  // 100 px after the drag began = 200 canvas units
  Up(c + glm::vec2(0, 150));
  EXPECT_GT(sr->velocity.y, 0);
  e.RunFrames(30, 1 / 60.f);
  EXPECT_GT(content->anchoredPosition.y, atRelease + 50);  // inertia carried it on
  e.RunFrames(600, 1 / 60.f);
  // The comparison is exact: the slowing speed has to end at zero, not merely close to it.
  EXPECT_EQ(sr->velocity.y, 0);  // and it came to rest
  // Pulled past the top, it springs back inside.
  content->SetAnchoredPosition({0, -200});
  e.RunFrames(120, 1 / 60.f);
  EXPECT_NEAR(content->anchoredPosition.y, 0, 1.0);
  EXPECT_NEAR(sr->normalizedPosition().y, 1.0f, 1e-3);  // at the top end
  // Normalized y runs from 1 at the top to 0 at the bottom, so 0 means the full travel of 2200
  // units.
  sr->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(content->anchoredPosition.y, 2200, 1e-2);
}

TEST_F(UI, ClickInsideAScrollViewIsCancelledByScrolling) {
  RectTransform* viewRt = ui::CreateRect("Scroll", canvas->transform());
  viewRt->Stretch();
  viewRt->gameObject()->AddComponent<Image>()->color = {1, 1, 1, 0};
  RectTransform* content = ui::CreateRect("Content", viewRt->transform());
  ui::Place(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 4000});
  auto* sr = viewRt->gameObject()->AddComponent<ScrollRect>();
  sr->content = content;
  Button* b = ui::CreateButton(content->transform(), "Item", "Item");
  ui::Place(b->GetComponent<RectTransform>(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -100}, {0, 200});
  int clicks = 0;
  b->onClick.Connect([&] { ++clicks; });
  Frame();
  const glm::vec2 c = Centre(b->GetComponent<RectTransform>());
  Down(c);
  Move(c + glm::vec2(0, 30));
  Move(c + glm::vec2(0, 60));
  // The release is still over the button. The button followed the drag for 30 pixels, so its
  // centre is 30 pixels below the pointer, within its half height of 50. The missing click
  // therefore comes from the scroll taking over, not from letting go outside.
  Up(c + glm::vec2(0, 60));
  EXPECT_EQ(clicks, 0);
  EXPECT_GT(content->anchoredPosition.y, 50);
  // Five seconds let the inertia run out. The button has moved with the content, so its centre is
  // read again for the tap.
  e.RunFrames(300, 1 / 60.f);
  Tap(Centre(b->GetComponent<RectTransform>()));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UI, InputFieldTypesFiltersAndEnds) {
  InputField* f = ui::CreateInputField(canvas->transform(), "Code", "Enter code");
  ui::PlaceAt(f->GetComponent<RectTransform>(), {0.5f, 0.5f}, {0, 0}, {600, 100});
  f->contentType = InputContentType::IntegerNumber;
  f->characterLimit = 4;
  std::string ended;
  f->onEndEdit.Connect([&](const std::string& s) { ended = s; });
  Frame();
  Tap(Centre(f->GetComponent<RectTransform>()));
  EXPECT_TRUE(f->isFocused());
  // Characters are filtered before the limit counts them. The letter is dropped and 1234 fills the
  // four places, so the 5 that follows is refused. Counting the letter would have lost the 4.
  Input::QueueText("12a34");
  Input::QueueText("5");
  Frame();
  EXPECT_EQ(f->text(), "1234");
  Input::QueueKey(Key::Backspace, true);
  Frame();
  Input::QueueKey(Key::Backspace, false);
  Frame();
  EXPECT_EQ(f->text(), "123");
  Input::QueueKey(Key::Enter, true);
  Frame();
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(ended, "123");
  EXPECT_EQ(f->textComponent->text, "123");
  // Pressing elsewhere also ends an edit.
  Tap(Centre(f->GetComponent<RectTransform>()));
  EXPECT_TRUE(f->isFocused());
  // The field covers x 120 to 420 and y 455 to 505, so this press misses it.
  Tap({10, 10});
  EXPECT_FALSE(f->isFocused());
}

TEST_F(UI, TextWrapsAndMeasures) {
  Text* t = ui::CreateText(canvas->transform(), "Label", "Hole 12", 60);
  ui::PlaceAt(t->rectTransform(), {0.5f, 0.5f}, {0, 0}, {400, 400});
  Frame();
  const float w = t->preferredWidth();
  EXPECT_GT(w, 100);
  EXPECT_LT(w, 400);
  EXPECT_EQ(t->lineCount(), 1);
  // No frame runs between the new text and the line count, so the count must be worked out from
  // the current text when asked.
  t->text = "The quick brown fox jumps over the lazy dog";
  EXPECT_GE(t->lineCount(), 3);
  t->text = "ステージ クリア 次のホールへ進みましょう";
  EXPECT_GE(t->lineCount(), 2);
  ASSERT_TRUE(Font::Default());
  EXPECT_TRUE(Font::Default()->HasGlyph(U'ス'));  // from the CJK face behind Noto Sans
  t->text = "A\nB\nC";
  EXPECT_EQ(t->lineCount(), 3);
  UIMesh m;
  t->Populate(m);
  // One quad for each letter; the line breaks produce none.
  EXPECT_EQ(m.quads.size(), 3u);
  // The literal is split because a hex escape would take the b as another digit. The byte 0xff
  // cannot occur in UTF-8, so it becomes U+FFFD and decoding goes on with the next byte.
  EXPECT_EQ(DecodeUtf8("a\xff" "b"), (std::u32string{U'a', 0xfffd, U'b'}));
}

TEST_F(UI, ImageFillAndTweens) {
  Image* bar = ui::CreateImage(canvas->transform(), "Bar", {1, 0, 0, 1});
  ui::PlaceAt(bar->rectTransform(), {0.5f, 0.5f}, {0, 0}, {400, 40});
  bar->type = ImageType::Filled;
  bar->fillAmount = 0.25f;
  UIMesh m;
  bar->Populate(m);
  ASSERT_EQ(m.quads.size(), 1u);
  // Corners 0 and 2 are opposite each other. A quarter of 400 is 100, in canvas units, as Populate
  // does not apply the screen scale.
  EXPECT_FLOAT_EQ(m.quads[0].pos[2].x - m.quads[0].pos[0].x, 100);
  bar->fillMethod = FillMethod::Radial360;
  m.quads.clear();
  bar->Populate(m);
  EXPECT_GT(m.quads.size(), 4u);

  auto* group = bar->gameObject()->AddComponent<CanvasGroup>();
  UITweens::Alpha(group, 0, 0.5f);
  UITweens::AnchorPos(bar->rectTransform(), {100, 0}, 0.5f);
  // A quarter of a second is half of the tween, so alpha is about halfway from 1 to 0. The 30
  // frames after it pass the end, where the values must equal the targets exactly.
  e.RunFrames(15, 1 / 60.f);
  EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
  e.RunFrames(30, 1 / 60.f);
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_EQ(bar->rectTransform()->anchoredPosition, glm::vec2(100, 0));
  // Transform scale tweens work on UI objects too.
  Tweens::Scale(bar->transform(), {2, 2, 2}, 0.2f);
  e.RunFrames(20, 1 / 60.f);
  EXPECT_NEAR(bar->rectTransform()->screenRect().width, 400, 1e-3);  // 400 units * 0.5 px * 2
}

TEST_F(UI, OverlayListFollowsGroupsAndMasks) {
  Image* panel = ui::CreateImage(canvas->transform(), "Panel", {1, 1, 1, 1});
  panel->rectTransform()->Stretch(0, 0, 0, 0);
  panel->gameObject()->AddComponent<RectMask2D>();
  Image* inner = ui::CreateImage(panel->transform(), "Inner", {1, 0, 0, 1});
  ui::PlaceAt(inner->rectTransform(), {0.5f, 0.5f}, {0, 0}, {100, 100});
  OverlayDrawList list;
  es->BuildOverlay(list);
  // Two plain images at one quad each, with six indices per quad.
  EXPECT_EQ(list.indices.size(), 12u);
  ASSERT_FALSE(list.commands.empty());
  EXPECT_TRUE(list.commands.back().clip);
  panel->gameObject()->AddComponent<CanvasGroup>()->alpha = 0;
  list.Clear();
  es->BuildOverlay(list);
  // Zero alpha on the panel's group also hides the inner image, and hidden images add no geometry
  // at all instead of transparent quads.
  EXPECT_TRUE(list.indices.empty());
}
