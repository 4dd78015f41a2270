/*
 * Builds the mission list, achievement and login bonus dialogs in code. Each builder gets its
 * controller and panel from DialogFrame, adds labels, buttons and panels under that panel, and
 * stores in the controller's fields the pointers it will need. Texts that depend on the player's
 * progress start blank and the state marks start hidden, so filling and showing them is left to
 * the controllers. Mission and login day cells are made here as fixed sets, while achievement
 * cells come later through the stored makeCell function. RegisterProgressScenes has to run before
 * one of these scenes is loaded by name.
 */
#include "game/scenes/ProgressScenes.h"

#include <fmt/format.h>

#include "game/dialogs/AchievementDialogController.h"
#include "engine/render/Texture.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIBuilder.h"
#include "game/scenes/DialogParts.h"
#include "game/dialogs/LoginBonusDialogController.h"
#include "game/dialogs/MissionListDialogController.h"

namespace kelvo {

using namespace dialog_parts;

namespace {

const glm::vec4 kTeal{0.1f, 0.62f, 0.62f, 1};
const glm::vec4 kCardBack{0.9f, 0.93f, 0.98f, 1};
const glm::vec4 kClaim{0.93f, 0.3f, 0.45f, 1};

// A gold ticket card with its notches and tear line.
engine::GameObject* TicketMark(engine::GameObject* parent, glm::vec2 anchor, glm::vec2 pos, float width) {
  // The whole mark scales with width: 100 gives a 100 x 70 ticket. The notches and the tear line
  // are children of the card, so they tilt with it.
  engine::GameObject* card = MakePanel(parent, "Ticket", kGold, "rounded");
  PlaceAt(card, anchor, pos, {width, width * 0.7f});
  card->transform()->SetLocalEulerAngles({0, 0, 10});
  for (float x : {0.0f, 1.0f}) {
    engine::GameObject* notch = MakePanel(card, "Notch", kCardBack, "circle");
    // The offset is half the notch's own width, pointing outward. At width 100 the notch is 18
    // across and moves 9 to the left at the left side, 9 to the right at the right side. It is a
    // disc painted in the card-back colour, not a real hole.
    PlaceAt(notch, {x, 0.5f}, {x < 0.5f ? -width * 0.09f : width * 0.09f, 0}, {width * 0.18f, width * 0.18f});
  }
  engine::GameObject* tear = MakePanel(card, "Tear", {0.75f, 0.55f, 0.05f, 1});
  PlaceAt(tear, {0.62f, 0.5f}, {0, 0}, {width * 0.04f, width * 0.5f});
  return card;
}

// Makes a button, places it and outlines its caption. The caption is found by the child name
// "Text" that MakeButton gives it; under another name the button would still work but lose the
// outline.
UiButton* ColouredButton(engine::GameObject* parent, const char* name, const char* key, int size, glm::vec4 color,
                         glm::vec2 anchor, glm::vec2 pos, glm::vec2 box) {
  UiButton* b = MakeButton(parent, name, key, size, color);
  PlaceAt(b->gameObject(), anchor, pos, box);
  if (engine::Transform* t = b->transform()->Find("Text")) Outline(t->gameObject()->GetComponent<UiText>(), 2.5f);
  return b;
}

}  // namespace

// ---- mission list ------------------------------------------------------------------------------

void BuildMissionListScene(engine::Scene& /*scene*/) {
  // DialogFrame fills this pointer, and what follows is parented to it, so the frame has to be
  // made first.
  engine::GameObject* panel = nullptr;
  const glm::vec2 size{1000, 1400};
  auto* dlg = DialogFrame<MissionListDialogController>("MissionListDialog", size, "MissionList_Title", &panel);
  dlg->spriteAtlasBallThumbs = BallThumb;

  // Under the band: today's count and the refresh button.
  dlg->textCount = Label(panel, "Count", "", 44, kInk, {0.0f, 1.0f}, {50, -170}, {400, 70});
  Align(dlg->textCount, engine::TextAnchor::MiddleLeft);
  dlg->buttonRefresh = ColouredButton(panel, "RefreshButton", "MissionList_Refresh", 36, kTeal, {1.0f, 1.0f},
                                      {-40, -160}, {400, 90});
  // Starts hidden, so the button appears only once it is switched on.
  dlg->buttonRefresh->gameObject()->SetActive(false);

  const float cellH = 300.0f;
  for (int i = 0; i < MissionListDialogController::NumOfCells; ++i) {
    MissionListDialogController::Cell c;
    engine::GameObject* root = MakePanel(panel, fmt::format("Mission{}", i + 1), kWhite, "rounded");
    // The cells hang from the panel's top edge and step down by their height plus a gap of 24:
    // cell 0 is at -280, cell 1 at -604, cell 2 at -928. A change of cellH moves the later cells
    // with it.
    PlaceAt(root, {0.5f, 1.0f}, {0, -280 - i * (cellH + 24)}, {920, cellH});
    c.root = root;
    engine::GameObject* disc = MakePanel(root, "Disc", kCardBack, "circle");
    PlaceAt(disc, {0.0f, 0.5f}, {30, 0}, {210, 210});
    // The ball is 186 across in a disc of 210, which leaves a rim of 12 around it. It keeps its
    // aspect so that a thumbnail which is not square is not distorted, and it takes no touches.
    engine::Image* ball = engine::ui::CreateImage(disc->transform(), "Ball", kWhite, "circle");
    engine::ui::PlaceAt(ball->rectTransform(), {0.5f, 0.5f}, {0, 0}, {186, 186});
    ball->preserveAspect = true;
    ball->raycastTarget = false;
    c.imgBall = ball;
    // Shares the centre of the disc with the ball picture. Both are handed over in the cell, so
    // whichever one applies to the mission can be shown.
    c.textAnyBall = Label(disc, "AnyBall", "MissionList_AnyBallShort", 34, kMuted, {0.5f, 0.5f}, {0, 0}, {190, 120});
    c.textAnyBall->resizeTextForBestFit = true;
    c.textNumber = Label(root, "Number", "", 28, kMuted, {0.0f, 1.0f}, {270, -22}, {300, 44}, "NotoSansRegular");
    Align(c.textNumber, engine::TextAnchor::MiddleLeft);
    c.textLevel = Label(root, "Level", "", 64, kHeader, {0.0f, 1.0f}, {270, -64}, {360, 84});
    Align(c.textLevel, engine::TextAnchor::MiddleLeft);
    c.textStrokes = Label(root, "Strokes", "", 36, kInk, {0.0f, 1.0f}, {270, -150}, {400, 56});
    Align(c.textStrokes, engine::TextAnchor::MiddleLeft);
    c.textStrokes->resizeTextForBestFit = true;
    c.textBall = Label(root, "BallNote", "", 30, kMuted, {0.0f, 1.0f}, {270, -210}, {400, 50}, "NotoSansRegular");
    Align(c.textBall, engine::TextAnchor::MiddleLeft);
    c.textBall->resizeTextForBestFit = true;
    // The reward on the right, above the play button.
    TicketMark(root, {1.0f, 1.0f}, {-200, -34}, 80);
    // Aligned to the left so that the number stays next to the ticket however many digits it has.
    c.textReward = Label(root, "Reward", "", 48, kInk, {1.0f, 1.0f}, {-30, -40}, {130, 70});
    Align(c.textReward, engine::TextAnchor::MiddleLeft);
    c.buttonPlay = ColouredButton(root, "PlayButton", "MissionList_Play", 44, kOrange, {1.0f, 0.0f}, {-30, 30},
                                  {240, 120});
    // The stamp takes the corner and the width of the play button, so the two are alternatives:
    // the stamp starts hidden while the button starts visible.
    engine::GameObject* cleared = MakePanel(root, "Cleared", kGreen, "rounded");
    PlaceAt(cleared, {1.0f, 0.0f}, {-30, 36}, {240, 108});
    cleared->transform()->SetLocalEulerAngles({0, 0, -8});
    UiText* clearedText = Label(cleared, "Text", "MissionList_Cleared", 44, kWhite, {0.5f, 0.5f}, {0, 0}, {230, 100});
    Outline(clearedText, 2.5f);
    c.objCleared = cleared;
    cleared->SetActive(false);
    root->SetActive(false);
    // The cell is stored as a copy, so its fields must be complete by now; a pointer set in c
    // after this would not reach the dialog. The root is hidden too, and a mission shows only
    // after its root is activated.
    dlg->cells.push_back(c);
  }
  dlg->textNotice = Label(panel, "Notice", "", 36, kMuted, {0.5f, 0.0f}, {0, 50}, {880, 140}, "NotoSansRegular");
  // Wrapping is a setting of the engine text on the same object, not of UiText, hence the lookup.
  // It lets a long notice break into lines within its 880 wide box.
  if (auto* t = dlg->textNotice->GetComponent<engine::Text>()) t->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
}

// ---- achievements ------------------------------------------------------------------------------

namespace {

// Makes one achievement cell under the scroll content and returns the pointers to its changing
// parts. It is created at the top of the content with no vertical offset, so the caller has to
// move it to its row.
AchievementDialogController::Cell MakeAchievementCell(engine::RectTransform* content) {
  AchievementDialogController::Cell c;
  engine::Image* base = engine::ui::CreateImage(content->transform(), "AchievementCell", kWhite, "rounded");
  engine::ui::PlaceAt(base->rectTransform(), {0.5f, 1}, {0, 0}, {900, 200});
  // Sliced drawing keeps the rounded corners at their own size while the middle stretches to 900 x
  // 200.
  base->type = engine::ImageType::Sliced;
  engine::GameObject* g = base->gameObject();
  c.root = g;
  c.textName = Label(g, "Name", "", 40, kInk, {0.0f, 1.0f}, {30, -16}, {400, 60});
  Align(c.textName, engine::TextAnchor::MiddleLeft);
  c.textName->resizeTextForBestFit = true;
  c.textStep = Label(g, "Step", "", 28, kMuted, {0.0f, 1.0f}, {430, -20}, {180, 50}, "NotoSansRegular");
  Align(c.textStep, engine::TextAnchor::MiddleRight);
  c.textStep->resizeTextForBestFit = true;
  engine::GameObject* track = MakePanel(g, "BarTrack", kCardBack, "rounded");
  PlaceAt(track, {0.0f, 0.0f}, {30, 74}, {640, 40});
  engine::Image* bar = engine::ui::CreateImage(track->transform(), "Bar", kGreen, "");
  engine::ui::PlaceAt(bar->rectTransform(), {0.5f, 0.5f}, {0, 0}, {640, 40});
  // The bar covers the whole track and is revealed from the side by fillAmount, so progress is a
  // fraction from 0 to 1: 3 of 4 steps would be 0.75, showing 480 of the 640 units. The width of
  // the rectangle stays as it is.
  bar->type = engine::ImageType::Filled;
  bar->fillMethod = engine::FillMethod::Horizontal;
  bar->fillAmount = 0.0f;
  bar->raycastTarget = false;
  c.imgBar = bar;
  c.textProgress = Label(g, "Progress", "", 30, kMuted, {0.0f, 0.0f}, {30, 14}, {640, 50}, "NotoSansRegular");
  Align(c.textProgress, engine::TextAnchor::MiddleLeft);
  TicketMark(g, {1.0f, 1.0f}, {-190, -24}, 64);
  c.textReward = Label(g, "Reward", "", 40, kInk, {1.0f, 1.0f}, {-24, -22}, {120, 60});
  Align(c.textReward, engine::TextAnchor::MiddleLeft);
  c.buttonClaim = ColouredButton(g, "ClaimButton", "Achievement_Claim", 38, kClaim, {1.0f, 0.0f}, {-24, 18},
                                 {200, 96});
  // The claim button and the "Complete" panel below both sit at the right side and both start
  // hidden, so a fresh cell shows neither until its state is known.
  c.buttonClaim->gameObject()->SetActive(false);
  engine::GameObject* done = MakePanel(g, "Complete", kGold, "rounded");
  PlaceAt(done, {1.0f, 0.5f}, {-24, 0}, {200, 110});
  UiText* doneText = Label(done, "Text", "", 64, kWhite, {0.5f, 0.5f}, {0, 0}, {190, 100});
  // The label has no string key and starts blank, so the tick is written directly.
  doneText->SetText("\u2713");
  Outline(doneText, 2.5f);
  c.objComplete = done;
  done->SetActive(false);
  return c;
}

}  // namespace

void BuildAchievementScene(engine::Scene& /*scene*/) {
  engine::GameObject* panel = nullptr;
  const glm::vec2 size{1000, 1560};
  auto* dlg = DialogFrame<AchievementDialogController>("AchievementDialog", size, "Achievement_Title", &panel);
  // Filled by CaptionValueCard with the card it makes, so the ticket mark can be put on that card.
  engine::GameObject* tickets = nullptr;
  dlg->textTickets = CaptionValueCard(panel, "Tickets", "Achievement_Tickets", 32, {size.x - 60, 96}, {"Count", 48, 170},
                                      &tickets);
  TicketMark(tickets, {1.0f, 0.5f}, {-230, 0}, 70);
  engine::GameObject* area = MakeChild(panel, "ListArea");
  // The top margin of 280 keeps the scrolling list below the title and the ticket card.
  Stretch(area, 30, 30, 30, 280);
  dlg->contentCell = ScrollGrid(area, &dlg->rectScrollView);
  // One row is the 200 high cell of MakeAchievementCell plus a gap of 16. Change both together, or
  // rows overlap or drift apart.
  dlg->cellHeight = 216.0f;
  // Stored, not called: no achievement cell exists when this builder returns.
  dlg->makeCell = MakeAchievementCell;
}

// ---- login bonus -------------------------------------------------------------------------------

void BuildLoginBonusScene(engine::Scene& /*scene*/) {
  engine::GameObject* panel = nullptr;
  const glm::vec2 size{1000, 1240};
  auto* dlg = DialogFrame<LoginBonusDialogController>("LoginBonusDialog", size, "LoginBonus_Title", &panel);
  UiText* lead = Label(panel, "Lead", "LoginBonus_Lead", 36, kMuted, {0.5f, 1.0f}, {0, -170}, {900, 70},
                       "NotoSansRegular");
  lead->resizeTextForBestFit = true;
  for (int d = 1; d <= LoginBonusDialogController::kDays; ++d) {
    const bool last = d == LoginBonusDialogController::kDays;
    // Days 1-4 on the first row, 5-7 on the second; day 7 is wider.
    const int row = d <= 4 ? 0 : 1;
    const float w = last ? 430.0f : 200.0f;
    // Centres of the cells, measured from the middle of the panel. Days 1 to 4 fall at -345, -115,
    // 115 and 345, so cells 200 wide have gaps of 30. Day 7 is as wide as two cells and their gap,
    // 430, and centred at 230 it reaches from 15 to 445, right under days 3 and 4. Any day after 6
    // gets 230, so a larger kDays needs a new layout.
    const float x = row == 0 ? -345.0f + (d - 1) * 230.0f : (d == 5 ? -345.0f : d == 6 ? -115.0f : 230.0f);
    LoginBonusDialogController::DayCell c;
    engine::GameObject* cell = MakePanel(panel, fmt::format("Day{}", d), last ? glm::vec4{1.0f, 0.95f, 0.8f, 1} : kWhite,
                                         "rounded");
    // The rows are 320 apart for cells 290 high, which leaves 30 between them.
    PlaceAt(cell, {0.5f, 1.0f}, {x, -270.0f - row * 320.0f}, {w, 290});
    c.root = cell;
    UiText* day = Label(cell, "Day", "", 32, kHeader, {0.5f, 1.0f}, {0, -12}, {w - 10, 50});
    c.textDay = day;
    // Day 7: its tickets on the left, the gold ticket on the right.
    const float markX = last ? -100.0f : 0.0f;
    TicketMark(cell, {0.5f, 0.5f}, {markX, 4}, last ? 130.0f : 100.0f);
    c.textReward = Label(cell, "Reward", "", 44, kInk, {0.5f, 0.0f}, {markX, 14}, {last ? 200.0f : w - 10, 64});
    if (last) {
      engine::GameObject* gold = MakePanel(cell, "GoldTicket", kGold, "rounded");
      PlaceAt(gold, {0.5f, 0.5f}, {105, -12}, {190, 110});
      UiText* goldText = Label(gold, "Text", "Redo_GoldTicket", 30, kInk, {0.5f, 0.5f}, {0, 0}, {176, 96});
      goldText->resizeTextForBestFit = true;
      dlg->objGoldTicket = gold;
    }
    engine::GameObject* today = MakePanel(cell, "Today", kOrange, "roundedOutline");
    // Negative margins push the outline 8 units beyond the cell on each side, so it frames the
    // cell instead of covering its edge.
    Stretch(today, -8, -8, -8, -8);
    if (auto* img = today->GetComponent<engine::Image>()) img->borderScale = 1.6f;
    c.objToday = today;
    // Not placed afterwards, so it keeps the full stretch MakePanel gives it and dims the whole
    // cell behind the tick.
    engine::GameObject* got = MakePanel(cell, "Received", {0.1f, 0.13f, 0.22f, 0.55f}, "rounded");
    UiText* check = Label(got, "Check", "", 110, kGreen, {0.5f, 0.5f}, {0, 0}, {w, 160});
    check->SetText("\u2713");
    Outline(check, 3.0f, {1, 1, 1, 0.9f});
    c.objReceived = got;
    today->SetActive(false);
    got->SetActive(false);
    // Days count from 1 but the slots from 0, so day 1 goes to slot 0. The cell is copied, so this
    // comes after its last field is set.
    dlg->days[size_t(d - 1)] = c;
  }
  dlg->textMessage = Label(panel, "Message", "", 40, kInk, {0.5f, 0.0f}, {0, 200}, {900, 80});
  dlg->textMessage->resizeTextForBestFit = true;
  dlg->buttonReceive = ColouredButton(panel, "ReceiveButton", "LoginBonus_Receive", 52, kOrange, {0.5f, 0.0f},
                                      {0, 50}, {520, 130});
}

// Ties each scene name to its builder. Loading by name finds the builder through this table, so
// the constants in the header are the names to load with.
void RegisterProgressScenes() {
  engine::SceneManager::Register(kMissionListSceneName, BuildMissionListScene);
  engine::SceneManager::Register(kAchievementSceneName, BuildAchievementScene);
  engine::SceneManager::Register(kLoginBonusSceneName, BuildLoginBonusScene);
}

}  // namespace kelvo
