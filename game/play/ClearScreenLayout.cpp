// Builds the clear screen and what opens over it (bonus gauge and dialog, ball dialog,
// level-100 message) on the 1080 x 1920 reference canvas, and wires it to ClearScreen.
#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIBuilder.h"
#include "game/ads/HousePromoPresenter.h"
#include "game/play/BonusGauge.h"
#include "game/play/ClearScreen.h"
#include "game/play/GameController.h"
#include "game/play/ShareArea.h"
#include "game/play/TextLabel.h"
#include "game/play/TicketButtonArea.h"
#include "game/ui/CommonWidgets.h"
#include "game/ui/Theme.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

namespace {

using engine::ui::Place;
using engine::ui::PlaceAt;

// The palette of the game screen's panels and buttons: the shared theme and a few of its own.
using theme::kWhite;
using theme::kGold;
using theme::kGreen;
using theme::kOrange;
using theme::kBlue;
using theme::kRed;
// Shared panel colour under a local name, so the clear panel, the bonus dialog and the ball
// dialog's title card change together when the theme does.
const glm::vec4 kPanel = theme::kPanelDark;
const glm::vec4 kOutline{1.0f, 0.84f, 0.25f, 0.55f};
// White at 8 percent opacity: it lightens whatever it lies on, so boxes using it take on the tint
// of the panel beneath instead of having a colour of their own.
const glm::vec4 kPanelLight{1, 1, 1, 0.08f};
const glm::vec4 kDim{0.02f, 0.03f, 0.08f, 0.72f};
const glm::vec4 kGrey{0.4f, 0.42f, 0.5f, 1};

// The clear panel sits high and a little under its design size, leaving the bottom of the
// screen above the banner strip to the rectangle advertisement (6:5, like 300 x 250). In
// canvas units from the screen's centre.
constexpr glm::vec2 kClearAt{0, 120};
// Applies to the panel and everything parented to it, so positions inside the panel are in design
// units. The 940 x 1080 panel covers about 733 x 842 canvas units, from y = -301 to 541. A child
// at y = -240 lands at 120 - 0.78 * 240, about -67.
constexpr float kClearScale = 0.78f;
// Slot centre in canvas units. With the slot's height of 460 it covers y = -780 to -320, about 19
// units under the panel's lower edge at -301. Moving or scaling the panel changes that gap, so
// check these constants together.
constexpr glm::vec2 kAdSlotAt{0, -550};
// Wanted size on the canvas, 552 / 460 = 1.2. The slot is a child of the scaled panel, so
// BuildPanel divides by kClearScale: the size becomes about 708 x 590 and the offset (0, -670)
// becomes about (0, -859), which the panel's scale then brings back to these values.
constexpr glm::vec2 kAdSlotSize{552, 460};

// Position and box are measured from the parent's centre, with y pointing up. The label is
// returned so that callers can set the outline or best-fit sizes, or store it where the text is
// filled in later.
TextLabel* Label(engine::Transform* parent, const char* name, const std::string& text, int size, glm::vec2 pos,
                 glm::vec2 box, glm::vec4 color, bool bold = true) {
  TextLabel* l = CreateLabel(parent, name, text, {.size = size, .color = color, .bold = bold});
  PlaceAt(l->rectTransform(), {0.5f, 0.5f}, pos, box);
  return l;
}

// A group whose opacity and touches the screen animates.
UiGroup* Group(engine::GameObject* g) {
  // The CanvasGroup is put in place before the UiGroup and reused if the object already has one.
  // The UiGroup itself is added without such a check, so call this once per object.
  if (!g->GetComponent<engine::CanvasGroup>()) g->AddComponent<engine::CanvasGroup>();
  return g->AddComponent<UiGroup>();
}

// The image's raycastTarget is left as created. Callers turn it off for panels that are mere
// decoration, so that these don't take presses.
engine::Image* Panel(engine::Transform* parent, const char* name, glm::vec4 color, glm::vec2 pos, glm::vec2 size) {
  engine::Image* p = engine::ui::CreateImage(parent, name, color, "rounded");
  PlaceAt(p->rectTransform(), {0.5f, 0.5f}, pos, size);
  return p;
}

// Common to the buttons of these screens: a centred box, the press animation and one click
// handler. The handler is a template parameter, so both the functions made by ScreenCall and plain
// lambdas can be forwarded into the signal without a conversion at the call.
template <class F>
engine::Button* Button(engine::Transform* parent, const char* name, const char* label, glm::vec4 color, int size,
                       glm::vec2 pos, glm::vec2 box, F&& onClick) {
  engine::Button* b = engine::ui::CreateButton(parent, name, label, color, size);
  PlaceAt(b->GetComponent<engine::RectTransform>(), {0.5f, 0.5f}, pos, box);
  b->gameObject()->AddComponent<ButtonPressScalingAnimation>();
  b->onClick.Connect(std::forward<F>(onClick));
  return b;
}

// A selection button in its own group (it fades in and turns interactive by itself).
UiGroup* SelectionButton(engine::Transform* parent, const char* name, const char* label, glm::vec4 color,
                         glm::vec2 pos, glm::vec2 box, std::function<void()> onClick) {
  // The group sits on the button's own object, so its opacity and touches change without affecting
  // neighbours. Only the group is returned; the button stays reachable through the group's object.
  engine::Button* b = Button(parent, name, label, color, 38, pos, box, std::move(onClick));
  return Group(b->gameObject());
}

// A thin gold edge around a panel.
void Outline(engine::Transform* panel) {
  // The edge is a child stretched to the panel's rectangle, so it follows the panel's size, scale
  // and fade. It covers the whole panel, hence raycastTarget is switched off below to keep it from
  // catching presses meant for the controls.
  engine::Image* edge = engine::ui::CreateImage(panel, "Outline", kOutline, "roundedOutline");
  edge->rectTransform()->Stretch();
  edge->raycastTarget = false;
}

// Sun rays behind the stars: thin triangles around the centre, pointing inward.
engine::GameObject* Shine(engine::Transform* parent) {
  // Everything hangs from this one small rectangle, so turning it turns all the rays about the
  // common centre. Its 10 x 10 size has no visible effect, since it carries no image.
  engine::RectTransform* shine = engine::ui::CreateRect("Shine", parent);
  PlaceAt(shine, {0.5f, 0.5f}, {0, 10}, {10, 10});
  constexpr int kRays = 16;
  for (int i = 0; i < kRays; ++i) {
    engine::RectTransform* arm = engine::ui::CreateRect(fmt::format("Ray{}", i), shine->transform());
    PlaceAt(arm, {0.5f, 0.5f}, {0, 0}, {10, 10});
    // The arm supplies the direction and the ray inside it the shape. With 16 rays the step is
    // 22.5 degrees, so ray 4 stands at 90 degrees.
    arm->transform()->SetLocalEulerAngles({0, 0, 360.0f / kRays * float(i)});
    engine::Image* ray = engine::ui::CreateImage(arm->transform(), "Ray", {1.0f, 0.92f, 0.6f, 0.09f}, "triangle");
    // The pivot is the middle of the ray's top edge and lies on the arm's centre, so the 70 x 300
    // ray first hangs downwards. The half turn on the next line swings it about that pivot: it
    // then reaches outwards, with its former top edge at the centre.
    Place(ray->rectTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1.0f}, {0, 0}, {70, 300});
    ray->transform()->SetLocalEulerAngles({0, 0, 180});
    ray->raycastTarget = false;
  }
  return shine->gameObject();
}

// Dims everything around a window; the window itself stays clear (the 3D ball shows there).
void DimAround(engine::Transform* parent, glm::vec2 centre, glm::vec2 size) {
  // Window edges measured from the parent's centre. For the ball dialog, centre (0, 100) and size
  // 560 x 560 give l = -280, r = 280, b = -180 and t = 380.
  const float l = centre.x - size.x / 2, r = centre.x + size.x / 2, b = centre.y - size.y / 2, t = centre.y + size.y / 2;
  struct Side {
    const char* name;
    glm::vec2 amin, amax, pivot, pos, delta;
  };
  // Each strip is anchored to the parent's outer edge and to its middle, so it still reaches the
  // screen's edge when the canvas is not exactly 1080 x 1920. The delta corrects the half-size
  // that the anchors span: on a height of 1920 the top strip is 960 - 380 = 580 high and starts at
  // y = 380. The side strips are only as tall as the window, so no two strips overlap and darken
  // twice.
  const Side sides[] = {
      {"DimTop", {0, 0.5f}, {1, 1}, {0.5f, 0}, {0, t}, {0, -t}},
      {"DimBottom", {0, 0}, {1, 0.5f}, {0.5f, 1}, {0, b}, {0, b}},
      {"DimLeft", {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {l, centre.y}, {l, size.y}},
      {"DimRight", {0.5f, 0.5f}, {1, 0.5f}, {0, 0.5f}, {r, centre.y}, {-r, size.y}},
  };
  for (const Side& s : sides) {
    // No sprite and no change to raycastTarget: the strips have straight edges that meet without
    // gaps, and they take the touches that would otherwise reach the clear screen below.
    engine::Image* d = engine::ui::CreateImage(parent, s.name, kDim);
    Place(d->rectTransform(), s.amin, s.amax, s.pivot, s.pos, s.delta);
  }
}

// A button action that calls `fn` on the clear screen while it exists.
struct ScreenCall {
  // Held as a Ref and looked up at each press, so a button that outlives the screen does nothing
  // instead of calling into a destroyed object.
  engine::Ref<ClearScreen> screen;
  // Turns a member function into a click handler. The Ref is copied into the lambda, so the
  // handler doesn't depend on the ScreenCall, which is a local of BuildClearScreen and is gone
  // when the buttons are pressed.
  std::function<void()> operator()(void (ClearScreen::*fn)()) const {
    return [s = screen, fn] {
      if (ClearScreen* c = s.Get()) (c->*fn)();
    };
  }
};

// The clear panel over a dimmed hole, its advertisement slot and its caption; returns the panel.
engine::Image* BuildPanel(ClearScreen* screen, engine::Transform* root) {
  // The backdrop is a sibling of the panel, not its parent, and has its own group. It therefore
  // fills the root unscaled and can fade independently of the panel.
  engine::Image* backdrop = engine::ui::CreateImage(root, "ClearBackdrop", {0.01f, 0.02f, 0.06f, 0.55f});
  backdrop->rectTransform()->Stretch();
  screen->canvGpClearBackdrop = Group(backdrop->gameObject());
  engine::Image* clear = Panel(root, "Clear", kPanel, kClearAt, {940, 1080});
  // Set on the panel's transform, so every child added below by the other builders is scaled with
  // it. Dialogs that must keep their own size are parented to the root instead.
  clear->transform()->SetLocalScale({kClearScale, kClearScale, 1});
  screen->canvGpClear = Group(clear->gameObject());
  engine::Transform* panel = clear->transform();
  Outline(panel);
  // The rectangle advertisement's place, shown and hidden with the panel.
  PlaceAt(engine::ui::CreateRect(kRectangleAdSlotName, panel), {0.5f, 0.5f}, (kAdSlotAt - kClearAt) / kClearScale,
          kAdSlotSize / kClearScale);
  // The band is separate from the caption and outside its group, so it stays in place while the
  // caption's opacity is animated.
  engine::Image* band = Panel(panel, "CaptionBand", {0.14f, 0.3f, 0.62f, 1}, {0, 450}, {880, 150});
  band->raycastTarget = false;

  TextLabel* caption = Label(panel, "TextClearLv", "", 92, {0, 450}, {860, 140}, kGold);
  caption->outlineWidth = 4.0f;
  // A long caption ("Tournament #12 CLEAR!") shrinks to stay on its band.
  caption->resizeTextForBestFit = true;
  // The upper limit equals the label's normal size, so short captions look unchanged. Longer ones
  // shrink as far as 48 to fit the 860 x 140 box.
  caption->resizeTextMaxSize = 92;
  caption->resizeTextMinSize = 48;
  screen->textClearLv = caption;
  screen->rectClearText = caption->gameObject();
  screen->canvGpClearText = Group(caption->gameObject());
  // Same place and box as the clear caption, so the two would overlap if shown together. Both are
  // handed to the screen, which can then switch between them.
  TextLabel* failed = Label(panel, "MissionFailedText", "MISSION FAILED", 84, {0, 450}, {860, 140}, kRed);
  failed->outlineWidth = 4.0f;
  screen->rectMissionFailedText = failed->gameObject();
  return clear;
}

// Stars with their empty slots and the rotating shine.
void BuildStars(ClearScreen* screen, engine::Transform* panel) {
  // One parent for the shine, slots and stars, stored as objStarArea so that the whole area can be
  // switched at once. The tournament result and the mission reward use the same part of the panel.
  engine::RectTransform* stars = engine::ui::CreateRect("Stars", panel);
  PlaceAt(stars, {0.5f, 0.5f}, {0, 245}, {760, 240});
  screen->rectClearShine = Shine(stars->transform());
  // The shine is registered a second time in this list, in addition to rectClearShine, so handling
  // the list also affects the rays.
  screen->objMissionFailedHideBG.emplace_back(screen->rectClearShine);
  const glm::vec2 starPos[3] = {{-250, -20}, {0, 25}, {250, -20}};
  const int starSize[3] = {190, 240, 190};
  // The faint slots are made in a loop of their own, before the gold stars, so that the stars lie
  // over them. The slots aren't stored on the screen: they stay visible as the empty places while
  // single stars are shown or animated.
  for (int i = 0; i < 3; ++i) {
    TextLabel* slot = Label(stars->transform(), fmt::format("Slot{}", i + 1).c_str(), "\u2605", starSize[i],
                            starPos[i], {260, 260}, {1, 1, 1, 0.14f});
    slot->outlineWidth = 0.0f;
  }
  for (int i = 0; i < 3; ++i) {
    TextLabel* s = Label(stars->transform(), fmt::format("Star{}", i + 1).c_str(), "\u2605", starSize[i], starPos[i],
                         {260, 260}, kGold);
    s->outlineWidth = 3.0f;
    s->outlineColor = {0.6f, 0.35f, 0.0f, 1};
    // Stored from left to right, so index 0 is the left star, 1 the larger middle one and 2 the
    // right one. Code that reveals stars by index relies on this order.
    screen->rectClearStars.emplace_back(s->gameObject());
  }
  screen->objStarArea = stars->gameObject();
}

// Tournament result, where the stars are on other holes.
void BuildTournamentResult(ClearScreen* screen, engine::Transform* panel) {
  // Centred at y = 245 like the star area, which it replaces, so the two must not be visible
  // together.
  engine::RectTransform* tm = engine::ui::CreateRect("Tournament", panel);
  PlaceAt(tm, {0.5f, 0.5f}, {0, 245}, {860, 260});
  screen->objClearTournament = tm->gameObject();
  engine::RectTransform* lvTm = engine::ui::CreateRect("LvTmClear", tm->transform());
  PlaceAt(lvTm, {0.5f, 0.5f}, {0, 105}, {800, 50});
  screen->objLvTmClear = lvTm->gameObject();
  screen->textLvTmClear = Label(lvTm->transform(), "TextLvTmClear", "", 36, {0, 0}, {800, 50}, kWhite, false);
  // The two boxes are 380 wide and centred at -200 and 200, which leaves a gap of 20 units between
  // them. The numbers start as "0" and are kept on the screen to be filled in.
  engine::Image* tmStrokesBg = Panel(tm->transform(), "StrokesBg", kPanelLight, {-200, -10}, {380, 170});
  tmStrokesBg->raycastTarget = false;
  Label(tmStrokesBg->transform(), "Caption", "STROKES", 34, {0, 50}, {360, 50}, kWhite, false);
  screen->textClearStrokesTm = Label(tmStrokesBg->transform(), "TextClearStrokesTm", "0", 84, {0, -20}, {360, 100}, kGold);
  engine::Image* tmTotalBg = Panel(tm->transform(), "TotalBg", kPanelLight, {200, -10}, {380, 170});
  tmTotalBg->raycastTarget = false;
  screen->textClearTotalStrokesTmCapt = Label(tmTotalBg->transform(), "TextClearTotalStrokesTmCapt", "TOTAL", 34,
                                              {0, 50}, {360, 50}, kWhite, false);
  screen->textClearTotalStrokesTm = Label(tmTotalBg->transform(), "TextClearTotalStrokesTm", "0", 84, {0, -20},
                                          {360, 100}, kGold);
  // On the strokes box's upper right corner, clear of its caption.
  engine::Image* bestTm = Panel(tm->transform(), "BestTm", kRed, {-40, 75}, {150, 54});
  bestTm->raycastTarget = false;
  Label(bestTm->transform(), "Text", "BEST!", 32, {0, 0}, {150, 54}, kWhite);
  screen->objBestTm = bestTm->gameObject();
  screen->textScoreSendMsgTm = Label(tm->transform(), "TextScoreSendMsgTm", "", 30, {0, -120}, {800, 44}, kWhite, false);
}

// Mission reward: the tickets won and the offer to double them.
void BuildMissionReward(ClearScreen* screen, engine::Transform* panel, const ScreenCall& call) {
  // Covers y = 195 to 355 of the panel, inside the space the stars take on other holes. The group
  // holds the caption, icon and count, so they fade as one.
  engine::RectTransform* reward = engine::ui::CreateRect("MissionRewardArea", panel);
  PlaceAt(reward, {0.5f, 0.5f}, {0, 275}, {600, 160});
  screen->rectMissionRewardArea = reward->gameObject();
  screen->canvGpMissionRewardArea = Group(reward->gameObject());
  engine::Image* rewardBg = Panel(reward->transform(), "Background", kPanelLight, {0, 0}, {600, 160});
  rewardBg->raycastTarget = false;
  Label(reward->transform(), "Caption", "MISSION CLEAR REWARD", 30, {0, 55}, {580, 44}, kWhite, false);
  engine::Image* ticketIcon = Panel(reward->transform(), "TicketIcon", kOrange, {-110, -20}, {130, 84});
  ticketIcon->raycastTarget = false;
  Label(ticketIcon->transform(), "Text", "TICKET", 24, {0, 0}, {130, 84}, kWhite);
  screen->textRewardNum = Label(reward->transform(), "TextRewardNum", "x 0", 80, {90, -20}, {260, 100}, kGold);
  // A child of the panel and not of the reward area, so it keeps its own visibility and doesn't
  // fade with the reward's group. Its top edge at y = 187 stays just below the reward box, which
  // ends at 195.
  engine::Button* twice = Button(panel, "DoubleRewardButton", "x2 TICKETS  \u25B6 VIDEO", kOrange, 38, {0, 145},
                                 {520, 84}, call(&ClearScreen::OnClickDoubleReward));
  screen->rectRwdButtonDoubleReward = twice->gameObject();
}

// Strokes and the best mark that slides in beside them.
void BuildStrokes(ClearScreen* screen, engine::Transform* panel) {
  // Box, caption, number and sticker share this group, so the strokes fade in together. The
  // sticker is also stored by itself, because it is moved separately.
  engine::RectTransform* strokes = engine::ui::CreateRect("StrokesArea", panel);
  PlaceAt(strokes, {0.5f, 0.5f}, {0, 30}, {860, 140});
  screen->canvStrokesArea = Group(strokes->gameObject());
  engine::Image* strokesBg = Panel(strokes->transform(), "Background", kPanelLight, {0, 0}, {560, 130});
  strokesBg->raycastTarget = false;
  Label(strokes->transform(), "CaptionStrokes", "STROKES", 44, {-100, 0}, {300, 80}, kWhite);
  screen->textClearStrokes = Label(strokes->transform(), "TextClearStrokes", "0", 104, {150, 0}, {200, 140}, kGold);
  // A sticker on the box's right end.
  engine::Image* best = Panel(strokes->transform(), "BestText", kRed, {300, 50}, {220, 76});
  // Tilted 8 degrees clockwise. An animation that sets this object's rotation has to keep the
  // angle, or the sticker straightens.
  best->transform()->SetLocalEulerAngles({0, 0, -8});
  best->raycastTarget = false;
  Label(best->transform(), "Text", "NEW BEST!", 34, {0, 0}, {220, 76}, kWhite);
  screen->rectBestText = best->gameObject();
}

// The clear buttons, the selection buttons and the ticket counter of a mission.
void BuildButtons(ClearScreen* screen, GameController* gc, engine::Transform* panel, const ScreenCall& call) {
  // Retry and next share the row's group, so they are revealed and made touchable together. Each
  // is 370 wide at -205 and 205, which leaves 40 units between them.
  engine::RectTransform* buttons = engine::ui::CreateRect("Buttons", panel);
  PlaceAt(buttons, {0.5f, 0.5f}, {0, -240}, {840, 150});
  screen->canvGpClearButtons = Group(buttons->gameObject());
  engine::Button* retry = Button(buttons->transform(), "RetryButton", "RETRY", kGrey, 50, {-205, 0}, {370, 136},
                                 call(&ClearScreen::OnClickRetry));
  engine::Button* next = Button(buttons->transform(), "NextButton", "NEXT", kGreen, 60, {205, 0}, {370, 136},
                                call(&ClearScreen::OnClickNext));
  screen->objRetryClearUI = retry->gameObject();
  screen->objNextClearUI = next->gameObject();
  // The same object as objNextClearUI under a second reference, so hiding or scaling it through
  // one shows through the other as well.
  screen->rectNextButton = next->gameObject();

  // Selection buttons and the ticket counter of a mission.
  const glm::vec2 selBox{330, 104};
  // The three selection buttons below share one place under the button row and differ in their
  // action, so only one may be visible at a time. Separate groups let the screen pick the one that
  // fits the hole.
  screen->canvGpLevelSelectButton = SelectionButton(panel, "LevelSelectButton", "LEVELS", kBlue, {0, -410}, selBox,
                                                    call(&ClearScreen::OnClickLevelSelect));
  screen->canvGpHoleSelectButton = SelectionButton(panel, "HoleSelectButton", "HOLES", kBlue, {0, -410}, selBox,
                                                   call(&ClearScreen::OnClickHoleSelect));
  screen->canvGpPastTMSelectButton = SelectionButton(panel, "PastTMSelectButton", "PAST EVENTS", kBlue, {0, -410},
                                                     selBox, call(&ClearScreen::OnClickPastTMSelect));
  // A tournament has no next hole: its place holds the way back to the tournament screen.
  screen->canvGpTournamentButton = SelectionButton(panel, "TournamentButton", "TOURNAMENT", kBlue, {205, -240},
                                                   {370, 136}, call(&ClearScreen::OnClickTournament));
  // On missions the clear buttons' row holds retry (failed) or the ticket counter (cleared)
  // on the left and the mission button on the right, where next is on other holes.
  screen->canvGpMissionButton = SelectionButton(panel, "MissionButton", "MISSIONS", kBlue, {205, -240}, {370, 136},
                                                call(&ClearScreen::OnClickMission));
  // Takes the exact place of the retry button: (-205, -240) in the panel equals (-205, 0) in the
  // row, whose centre is at (0, -240). If the row moves, this area and the two buttons at (205,
  // -240) must move too, as they aren't its children.
  engine::Image* ticketArea = Panel(panel, "TicketArea", kPanelLight, {-205, -240}, {370, 136});
  screen->canvGpTicketArea = Group(ticketArea->gameObject());
  engine::Image* ticketChip = Panel(ticketArea->transform(), "Icon", kOrange, {-90, 0}, {130, 84});
  ticketChip->raycastTarget = false;
  Label(ticketChip->transform(), "Text", "TICKET", 24, {0, 0}, {130, 84}, kWhite);
  TextLabel* ticketCount = Label(ticketArea->transform(), "TextTickets", "0", 64, {80, 0}, {180, 100}, kWhite);
  auto* counter = ticketArea->gameObject()->AddComponent<TicketButtonArea>();
  counter->services = gc->services;
  // The callback holds a Ref and checks it, because the counter component and the label are
  // separate objects and the label may be gone when a new text arrives.
  engine::Ref<TextLabel> countRef(ticketCount);
  counter->onTextChanged = [countRef](const std::string& t) {
    if (TextLabel* l = countRef.Get()) l->text = t;
  };
  screen->ticketButtonAreaForMissionClear = counter;
}

// The bonus gauge under the strokes, and its dialog over the clear screen.
void BuildBonusGauge(ClearScreen* screen, GameController* gc, engine::Transform* root, engine::Transform* panel,
                     engine::GameObject* host) {
  // Only the track and fill belong to the panel and scale with it. The dialog further down is a
  // child of the root, so it keeps its full size and doesn't fade with the panel's group.
  engine::Image* gaugeBg = engine::ui::CreateImage(panel, "BonusGauge", {0, 0, 0, 0.5f}, "rounded");
  PlaceAt(gaugeBg->rectTransform(), {0.5f, 0.5f}, {0, -90}, {720, 60});
  auto* gaugeGroup = Group(gaugeBg->gameObject());
  // A straight bar inside the rounded track: a filled rounded sprite would squash its ends.
  engine::Image* fill = engine::ui::CreateImage(gaugeBg->transform(), "Fill", {0.3f, 0.85f, 1.0f, 1});
  // Insets of 14 at the sides and 10 at top and bottom leave a bar of 692 x 40 in the 720 x 60
  // track, clear of its rounded ends.
  fill->rectTransform()->Stretch(14, 10, 14, 10);
  fill->type = engine::ImageType::Filled;
  fill->fillAmount = 0.0f;
  fill->raycastTarget = false;
  Label(gaugeBg->transform(), "Caption", "BONUS", 34, {0, 0}, {300, 50}, kWhite);
  engine::Image* dialog = Panel(root, "BonusDialog", kPanel, {0, 0}, {860, 640});
  auto* dialogGroup = Group(dialog->gameObject());
  Label(dialog->transform(), "TextTitle", "BONUS! +3 TICKETS", 60, {0, 220}, {800, 90}, kGold);
  engine::RectTransform* dialogTickets = engine::ui::CreateRect("TicketArea", dialog->transform());
  PlaceAt(dialogTickets, {0.5f, 0.5f}, {0, 90}, {400, 90});
  TextLabel* dialogCount = Label(dialogTickets->transform(), "TextTickets", "0", 64, {0, 0}, {400, 90}, kWhite);
  // A second counter, independent of the one in the mission's ticket area. Both take the same
  // services from the controller, and each writes to its own label.
  auto* dialogCounter = dialogTickets->gameObject()->AddComponent<TicketButtonArea>();
  dialogCounter->services = gc->services;
  engine::Ref<TextLabel> dialogCountRef(dialogCount);
  dialogCounter->onTextChanged = [dialogCountRef](const std::string& t) {
    if (TextLabel* l = dialogCountRef.Get()) l->text = t;
  };
  // The component lives on the host beside ClearScreen, not on the gauge's own panel objects. It
  // must exist before the dialog's buttons are made, since their handlers capture a Ref to it.
  auto* gauge = host->AddComponent<BonusGauge>();
  gauge->services = gc->services;
  engine::Ref<BonusGauge> gref(gauge);
  Button(dialog->transform(), "ClaimButton", "OK", kGreen, 48, {-190, -180}, {320, 120}, [gref] {
    if (BonusGauge* g = gref.Get()) g->OnClickNormalClaim();
  });
  engine::Button* gaugeTwice = Button(dialog->transform(), "DoubleButton", "x2 (VIDEO)", kOrange, 40, {190, -180},
                                      {320, 120}, [gref] {
                                        if (BonusGauge* g = gref.Get()) g->OnClickWatchToGetDouble();
                                      });
  // From here the gauge gets the parts it drives: its own group and fill, then the dialog's group,
  // counter and video button. The screen receives just the gauge component.
  gauge->canvGPGauge = gaugeGroup;
  gauge->imageGaugeFill = fill;
  gauge->canvGpBonusDialog = dialogGroup;
  gauge->ticketButtonArea = dialogCounter;
  gauge->rectRwdButtonDoubleBonus = gaugeTwice->transform();
  screen->bonusGauge = gauge;
}

// The level-100 message over the upper part of the clear screen (its buttons stay free).
engine::GameObject* BuildLevel100Message(ClearScreen* screen, engine::Transform* root, const ScreenCall& call) {
  // Scaled by 0.82 it is about 754 x 533 and covers y = 23 to 557 on the canvas. The clear
  // buttons' upper edge is at about -14 once the panel's scale is applied, so a taller or lower
  // message would start to cover them.
  engine::Image* lv100 = Panel(root, "Lv100ClearMsg", {0.1f, 0.17f, 0.38f, 1}, {0, 290}, {920, 650});
  lv100->transform()->SetLocalScale({0.82f, 0.82f, 1});
  screen->canvGp100LvClearMsg = Group(lv100->gameObject());
  Outline(lv100->transform());
  Label(lv100->transform(), "TextTitle", "LEVEL 100 CLEARED!", 70, {0, 250}, {880, 110}, kGold)->outlineWidth = 4.0f;
  Label(lv100->transform(), "TextBody", "Thank you for playing Kelvoshot!", 44, {0, 160}, {880, 70}, kWhite, false);
  // The gift offer and the thanks below have the same place and size and are two states of one
  // area. Each is stored on the screen, so one can be swapped for the other.
  engine::RectTransform* gift = engine::ui::CreateRect("GiftArea", lv100->transform());
  PlaceAt(gift, {0.5f, 0.5f}, {0, 20}, {880, 160});
  engine::Image* giftBg = Panel(gift->transform(), "Background", kPanelLight, {0, 0}, {820, 160});
  giftBg->raycastTarget = false;
  Label(gift->transform(), "TextGift", "Write a review and get", 40, {0, 36}, {800, 60}, kWhite, false);
  Label(gift->transform(), "TextGiftTickets", "30 FREE TICKETS!", 52, {0, -32}, {800, 70}, kGold);
  screen->obj100LvGiftArea = gift->gameObject();
  engine::RectTransform* thanks = engine::ui::CreateRect("Thanks", lv100->transform());
  PlaceAt(thanks, {0.5f, 0.5f}, {0, 20}, {880, 160});
  Label(thanks->transform(), "TextThanks", "Thanks for your review!", 48, {0, 30}, {800, 70}, kGold);
  Label(thanks->transform(), "TextMore", "900 more levels are waiting for you.", 38, {0, -34}, {800, 60}, kWhite, false);
  screen->obj100LvThanks = thanks->gameObject();
  Button(lv100->transform(), "ReviewButton", "WRITE A REVIEW", kOrange, 46, {0, -205}, {560, 120},
         call(&ClearScreen::OnClickReviewButton));
  return lv100->gameObject();
}

// The ball dialog: the reward ball is shown in 3D through a clear window.
engine::GameObject* BuildBallDialog(ClearScreen* screen, engine::Transform* root, const ScreenCall& call) {
  // Stretched over the root, so the dimming strips inside can reach the real screen edges. The
  // group on it fades the whole dialog at once.
  engine::RectTransform* ballGet = engine::ui::CreateRect("BallGet", root);
  ballGet->Stretch();
  screen->canvGpBallGet = Group(ballGet->gameObject());
  const glm::vec2 windowAt{0, 100}, windowSize{560, 560};
  DimAround(ballGet->transform(), windowAt, windowSize);
  engine::RectTransform* window = engine::ui::CreateRect("BallWindow", ballGet->transform());
  PlaceAt(window, {0.5f, 0.5f}, windowAt, windowSize);
  engine::Image* touch = engine::ui::CreateImage(window->transform(), "Touch", {0, 0, 0, 0});
  touch->rectTransform()->Stretch();  // the window takes touches like the dimmed rest
  engine::Image* frame = engine::ui::CreateImage(window->transform(), "Frame", kGold, "roundedOutline");
  // Negative insets push the frame 8 units outwards on each side, to 576 x 576, so the gold edge
  // surrounds the window instead of covering the ball.
  frame->rectTransform()->Stretch(-8, -8, -8, -8);
  frame->raycastTarget = false;
  // The rectangle the ball has to appear behind: clear_fx::PlaceBallDisplay takes a window like
  // this to position the 3D display point.
  screen->rectBallGetWindow = window->gameObject();
  engine::Image* titleCard = Panel(ballGet->transform(), "TitleCard", kPanel, {0, 520}, {900, 190});
  titleCard->raycastTarget = false;
  Label(titleCard->transform(), "Caption", "NEW BALL!", 38, {0, 50}, {860, 50}, kWhite, false);
  TextLabel* ballTitle = Label(titleCard->transform(), "TextBallGetTitle", "", 62, {0, -22}, {860, 90}, kGold);
  ballTitle->outlineWidth = 3.0f;
  screen->textBallGetTitle = ballTitle;
  engine::RectTransform* ballButtons = engine::ui::CreateRect("Buttons", ballGet->transform());
  PlaceAt(ballButtons, {0.5f, 0.5f}, {0, -330}, {600, 200});
  // A group inside the dialog's group, so the note and the OK button can be revealed later than
  // the ball and don't take presses until then.
  screen->canvGpBallGetButtons = Group(ballButtons->gameObject());
  Label(ballButtons->transform(), "TextNote", "Added to your ball collection", 40, {0, 70}, {800, 60}, kWhite, false);
  Button(ballButtons->transform(), "CloseButton", "OK", kGreen, 54, {0, -40}, {380, 130},
         call(&ClearScreen::OnClickCloseGetBallDialog));
  return ballGet->gameObject();
}

}  // namespace

// Adds the component first, because each builder stores its parts on it and the click handlers
// refer to it. The panel comes next, as the parent of most later parts. The builders hide nothing
// themselves, so choosing between parts that share a place is left to the screen. Needs a valid
// controller with its services already set, since they are copied here.
ClearScreen* BuildClearScreen(GameController* gc, engine::Transform* root, engine::GameObject* host) {
  auto* screen = host->AddComponent<ClearScreen>();
  screen->controller = gc;
  screen->services = gc->services;
  const ScreenCall call{screen};
  engine::Image* clear = BuildPanel(screen, root);
  engine::Transform* panel = clear->transform();
  BuildStars(screen, panel);
  BuildTournamentResult(screen, panel);
  BuildMissionReward(screen, panel, call);
  BuildStrokes(screen, panel);
  BuildButtons(screen, gc, panel, call);
  // The controller gets the panel's object, while the screen's member of the same name holds the
  // UiGroup on that object.
  gc->canvGpClear = clear->gameObject();
  // The share picture of the settled screen, above the panel.
  gc->result.rectShareArea = BuildShareArea(panel, "ShareArea", {0, 1040}, 210, root);
  // Must follow the line above, which creates the share area that receives the services.
  gc->result.rectShareArea->services = gc->services;
  BuildBonusGauge(screen, gc, root, panel, host);
  // Built after the bonus dialog and before the ball dialog. These are siblings under the root, so
  // the creation order decides which lies on top, and the ball dialog comes last.
  engine::GameObject* lv100 = BuildLevel100Message(screen, root, call);
  gc->canvGpBallGet = BuildBallDialog(screen, root, call);
  gc->canvGp100LvClearMsg = lv100;
  // Created without a parent, outside the canvas hierarchy, because the reward ball is a 3D object
  // and not a UI element. Hiding the dialog's UI therefore doesn't hide it, so the screen keeps
  // its own references to the holder and to the point inside it.
  engine::GameObject* display = engine::GameObject::Create("BallGetDisplay");
  engine::GameObject* point = engine::GameObject::Create("BallGetBallPos", display->transform());
  screen->objBallGet = display;
  screen->tfBallGetBallPos = point;
  return screen;
}

}  // namespace kelvo
