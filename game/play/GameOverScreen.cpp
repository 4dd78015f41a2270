/*
 * Builds the pause panel, the game-over panel and the buttons they share, then stores the pieces
 * in fields of the controller and its result and exits parts, so that other code can show, fade
 * and freeze them. Clicks travel back through a checked reference to the controller. Opacity and
 * touch state go through the UiGroup of each part, so MakeGroup must have run on an object before
 * SetGroup or FadeGroup can change it. Both panels and the shared buttons start inactive. Creation
 * order under the root matters, because later siblings are drawn over earlier ones.
 */
#include "game/play/GameOverScreen.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIBuilder.h"
#include "game/ads/HousePromoPresenter.h"
#include "game/play/GameController.h"
#include "game/play/ShareArea.h"
#include "game/play/TextLabel.h"
#include "game/ui/CommonWidgets.h"
#include "game/ui/Theme.h"
#include "game/ui/UiGroup.h"

#include <functional>

namespace kelvo {

namespace {

using theme::kWhite;
using theme::kGold;
using theme::kGreen;
using theme::kSlate;
using theme::kRed;
using theme::kBlue;
using theme::kOrange;

// Where the parts shared by both screens sit (from the screen's centre).
// Everything stands above the rectangle advertisement's place at the bottom, which is clear of
// the banner strip (6:5, like 300 x 250).
constexpr float kSelectionY = -70.0f;
// With boxes centred on their positions, the selection button (130 high at -70) spans -135 to -5
// and the skip button (150 high) spans -300 to -150. The advertisement slot starts at -550 + 230 =
// -320, which leaves 20 units under the skip button. Check these sums when moving or resizing one
// of them.
constexpr float kSkipY = -225.0f;
constexpr glm::vec2 kAdSlotAt{0, -550};
constexpr glm::vec2 kAdSlotSize{552, 460};

TextLabel* Label(engine::Transform* parent, const char* name, const std::string& text, int size, glm::vec2 pos,
                 glm::vec2 box, glm::vec4 color) {
  TextLabel* l = CreateLabel(parent, name, text, {.size = size, .color = color, .outline = 3.0f});
  engine::ui::PlaceAt(l->rectTransform(), {0.5f, 0.5f}, pos, box);
  return l;
}

engine::Button* Button(engine::Transform* parent, const char* name, const char* text, glm::vec4 color, int size,
                       glm::vec2 pos, glm::vec2 box, std::function<void()> onClick) {
  engine::Button* b = engine::ui::CreateButton(parent, name, text, color, size);
  engine::ui::PlaceAt(b->GetComponent<engine::RectTransform>(), {0.5f, 0.5f}, pos, box);
  b->gameObject()->AddComponent<ButtonPressScalingAnimation>();
  b->onClick.Connect(std::move(onClick));
  return b;
}

// A full-screen dimmed panel with its group, hidden.
engine::GameObject* Screen(engine::Transform* root, const char* name, glm::vec4 dim) {
  engine::Image* bg = engine::ui::CreateImage(root, name, dim);
  bg->rectTransform()->Stretch();
  MakeGroup(bg->gameObject());
  // The panel is inactive and not merely transparent, so raising its group's opacity is not enough
  // to show it; the object must be activated too.
  bg->gameObject()->SetActive(false);
  return bg->gameObject();
}

// The rectangle advertisement's place on a screen, shown and hidden with it.
void AdSlot(engine::Transform* screen) {
  engine::ui::PlaceAt(engine::ui::CreateRect(kRectangleAdSlotName, screen), {0.5f, 0.5f}, kAdSlotAt, kAdSlotSize);
}

// The row has a group of its own, so its buttons can be faded or made untouchable separately from
// the panel behind them.
engine::GameObject* ButtonRow(engine::Transform* parent, const char* name, glm::vec2 pos, glm::vec2 box) {
  engine::RectTransform* r = engine::ui::CreateRect(name, parent);
  engine::ui::PlaceAt(r, {0.5f, 0.5f}, pos, box);
  MakeGroup(r->gameObject());
  return r->gameObject();
}

}  // namespace

// Can be called again on the same object: an existing UiGroup is returned and nothing is added
// twice. The CanvasGroup comes first, so it is already there when the UiGroup is added.
UiGroup* MakeGroup(engine::GameObject* g) {
  if (!g->GetComponent<engine::CanvasGroup>()) g->AddComponent<engine::CanvasGroup>();
  UiGroup* group = g->GetComponent<UiGroup>();
  return group ? group : g->AddComponent<UiGroup>();
}

// Null goes in and null comes out, which lets the setters below be called on a field that was
// never filled; they then do nothing.
UiGroup* GroupOf(engine::GameObject* g) { return g ? g->GetComponent<UiGroup>() : nullptr; }

void SetGroup(engine::GameObject* g, float alpha, bool interactable) {
  if (UiGroup* group = GroupOf(g)) {
    // The flag is stored before SetAlpha, the only call here that can pass it on.
    // SetGroupInteractable leaves the opacity alone and calls Sync instead.
    group->interactable = interactable;
    group->SetAlpha(alpha);
  }
}

void SetGroupInteractable(engine::GameObject* g, bool interactable) {
  if (UiGroup* group = GroupOf(g)) {
    group->interactable = interactable;
    group->Sync();
  }
}

engine::TweenHandle FadeGroup(engine::GameObject* g, float to, float seconds, bool realtime, engine::Object* owner,
                              std::function<void()> done) {
  UiGroup* group = GroupOf(g);
  // Without a group there is nothing to fade, but `done` still runs, before this function returns,
  // so a caller's sequence does not stall. The handle returned is then an empty one.
  if (!group) {
    if (done) done();
    return {};
  }
  // The tween runs on after this call and the group may be destroyed meanwhile, so each step looks
  // it up again instead of keeping a raw pointer.
  engine::Ref<UiGroup> ref(group);
  // Starting from the current opacity avoids a jump when one fade replaces another: a fade-in
  // stopped at 0.6 fades out from 0.6, still over the full `seconds`.
  auto tween = engine::Tweens::Value(group->alpha(), to, seconds, [ref](float a) {
    if (UiGroup* x = ref.Get()) x->SetAlpha(a);
  }, owner);
  // A fade on the game clock stands still while the time scale is zero, so parts faded during a
  // pause need the real clock.
  tween.SetRealtime(realtime);
  if (done) tween.OnComplete(std::move(done));
  return tween;
}

void BuildPauseAndGameOverScreens(GameController* gc, engine::Transform* root) {
  using engine::ui::PlaceAt;
  engine::Ref<GameController> ctrl(gc);
  // Turns a controller method into a click handler. The controller is looked up at each click, so
  // a click that comes after it is gone does nothing.
  auto call = [ctrl](void (GameController::*fn)()) {
    return [ctrl, fn] {
      if (GameController* g = ctrl.Get()) (g->*fn)();
    };
  };

  // The whole game screen: its touches go off while a dialog scene is open, and it is the
  // overlay hidden under such a dialog.
  UiGroup* screen = MakeGroup(root->gameObject());
  gc->exits.canvGpGameScreen = screen;
  // The list holds the root's own group, so hiding it under a dialog fades everything built below
  // the root in one go.
  gc->exits.canvGpsHideAtUIOverlay = {engine::Ref<UiGroup>(screen)};

  // Pause: the button under the header and the screen that stops the game clock.
  engine::Button* pauseButton = engine::ui::CreateButton(root, "PauseButton", "II", {0.12f, 0.16f, 0.28f, 0.85f}, 44);
  // Anchored to the top right corner: 90 units in from the right edge and 390 down from the top.
  PlaceAt(pauseButton->GetComponent<engine::RectTransform>(), {1, 1}, {-90, -390}, {120, 110});
  pauseButton->onClick.Connect(call(&GameController::OnClickPause));
  gc->objPauseButton = pauseButton->gameObject();
  // Drawn with the header, under every screen and dialog of the game screen.
  if (engine::Transform* header = root->Find("Header"))
    pauseButton->transform()->SetSiblingIndex(header->GetSiblingIndex() + 1);

  engine::GameObject* pause = Screen(root, "Pause", {0.02f, 0.03f, 0.08f, 0.8f});
  Label(pause->transform(), "TextPause", "PAUSE", 120, {0, 660}, {900, 170}, kWhite);
  // The row is centred at 320 and QUIT at -165 inside it, so QUIT's lower edge lies at 320 - 165 -
  // 65 = 90, well above the selection button's top at -5.
  engine::GameObject* pauseButtons = ButtonRow(pause->transform(), "PauseButtons", {0, 320}, {600, 520});
  Button(pauseButtons->transform(), "ResumeButton", "RESUME", kGreen, 56, {0, 170}, {560, 150},
         call(&GameController::OnClickResume));
  Button(pauseButtons->transform(), "RetryButton", "RETRY", kSlate, 48, {0, 0}, {560, 130},
         call(&GameController::OnClickRetry));
  Button(pauseButtons->transform(), "QuitButton", "QUIT", kRed, 48, {0, -165}, {560, 130},
         call(&GameController::OnClickQuit));
  AdSlot(pause->transform());
  gc->canvGpPause = pause;
  gc->canvGpPauseButtons = pauseButtons;

  // Game over: the caption drops in above the share picture; retry and quit below it.
  engine::GameObject* over = Screen(root, "GameOver", {0.06f, 0.02f, 0.05f, 0.8f});
  engine::RectTransform* captionArea = engine::ui::CreateRect("GameOverTextArea", over->transform());
  // The area holds the resting place and the caption sits at offset zero inside it, so moving the
  // caption back to zero always brings it home.
  PlaceAt(captionArea, {0.5f, 0.5f}, {0, 760}, {1000, 180});
  TextLabel* caption = Label(captionArea->transform(), "TextGameOver", "GAME OVER", 130, {0, 0}, {1000, 180},
                             {1.0f, 0.42f, 0.32f, 1});
  caption->outlineWidth = 4.0f;
  gc->result.rectGameOverText = caption->gameObject();
  ShareArea* share = BuildShareArea(over->transform(), "ShareAreaGameOver", {0, 660}, 230);
  // BuildShareArea is not passed the controller, so the services are handed over here.
  share->services = gc->services;
  gc->result.rectShareAreaGameOver = share;
  // The buttons are 270 wide at -145 and 145, which leaves a gap of 20 between them. Their lower
  // edge is at 70 - 65 = 5, just above the selection button's top at -5.
  engine::GameObject* overButtons = ButtonRow(over->transform(), "GameOverButtons", {0, 70}, {600, 140});
  Button(overButtons->transform(), "RetryButton", "RETRY", kGreen, 48, {-145, 0}, {270, 130},
         call(&GameController::OnClickRetry));
  Button(overButtons->transform(), "QuitButton", "QUIT", kSlate, 48, {145, 0}, {270, 130},
         call(&GameController::OnClickQuit));
  AdSlot(over->transform());
  gc->canvGpGameOver = over;
  gc->result.canvGpGameOverButtons = overButtons;

  // The selection buttons and the skip-level button, shared by both screens (one selection
  // button at a time, chosen by the play mode).
  auto selection = [&](const char* name, const char* text, void (GameController::*fn)()) {
    // The parent is the root and not a panel, because a child of one panel would vanish with it.
    // Being created after both panels, the button is drawn over whichever is open.
    engine::Button* b = Button(root, name, text, kBlue, 46, {0, kSelectionY}, {560, 130}, call(fn));
    MakeGroup(b->gameObject());
    b->gameObject()->SetActive(false);
    return b->gameObject();
  };
  gc->result.canvGpLevelSelectButton = selection("LevelSelectButton", "LEVELS", &GameController::OnClickLevelSelect);
  gc->result.canvGpHoleSelectButton = selection("HoleSelectButton", "HOLES", &GameController::OnClickHoleSelect);
  gc->result.canvGpMissionButton = selection("MissionButton", "MISSIONS", &GameController::OnClickMission);
  gc->result.canvGpPastTMSelectButton = selection("PastTMSelectButton", "PAST EVENTS", &GameController::OnClickPastTMSelect);

  // The button's own caption stays empty because two separate lines are placed on it below.
  engine::Button* skip = Button(root, "SkipLevelButton", "", kOrange, 48, {0, kSkipY}, {560, 150},
                                call(&GameController::OnClickSkipLevel));
  Label(skip->transform(), "Text", "SKIP LEVEL", 52, {0, 18}, {520, 70}, kWhite);
  Label(skip->transform(), "TextVideo", "\u25B6 WATCH A VIDEO", 30, {0, -38}, {520, 44}, {1.0f, 0.95f, 0.8f, 1});
  skip->gameObject()->SetActive(false);
  gc->result.rectRwdButtonSkipLevel = skip->gameObject();
  BuildShareSheet(share, root);  // over everything else
  // The loop reads the pointers out of the fields, so it must come after all five have been
  // filled; a field set later would not reach the list.
  for (auto* g : {&gc->result.canvGpLevelSelectButton, &gc->result.canvGpHoleSelectButton, &gc->result.canvGpMissionButton,
                  &gc->result.canvGpPastTMSelectButton, &gc->result.rectRwdButtonSkipLevel})
    gc->objsHiddenAtStart.push_back(*g);
}

}  // namespace kelvo
