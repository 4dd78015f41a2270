/*
 * Builds the level select and ball select dialogs and registers the dialog scenes by name. Each
 * builder gets a framed panel and its controller from DialogFrame, adds the labels, and stores in
 * the controller whatever it has to update later. The cells are not built here: the controller
 * receives a cell-making function and the grid content to put them in. Captions carry a text key,
 * while labels with an empty key wait for a value.
 */
#include "game/scenes/DialogScenes.h"

#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "engine/core/Scene.h"
#include "engine/platform/Folders.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuilder.h"
#include "game/dialogs/BallSelectCellButton.h"
#include "game/scenes/DialogParts.h"
#include "game/scenes/PagedGridParts.h"
#include "game/dialogs/BallSelectDialogController.h"
#include "game/dialogs/LevelSelectCellButton.h"
#include "game/dialogs/LevelSelectDialogController.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

using namespace dialog_parts;

// Lays out the page summary above the paged grid. The controller already exists when the labels
// are made, so they are written straight into its fields.
void BuildLevelSelectScene(engine::Scene& /*scene*/) {
  engine::GameObject* panel = nullptr;
  const glm::vec2 size{1000, 1560};
  auto* dlg = DialogFrame<LevelSelectDialogController>("LevelSelectDialog", size, "LevelSelect_Title", &panel);

  // Header: the page's range, its stars and strokes, the total score.
  engine::GameObject* header = MakePanel(panel, "Header", kWhite, "rounded");
  // The header is 940 wide, 30 in from each side of the panel, and its 210 height ends 374 below
  // the panel's top, just above the 400 passed to the grid.
  PlaceAt(header, {0.5f, 1.0f}, {0, -164}, {size.x - 60, 210});
  UiText* lvCap = Label(header, "LevelCaption", "LevelSelect_Levels", 28, kMuted, {0.0f, 1.0f}, {36, -18}, {400, 40},
                        "NotoSansRegular");
  Align(lvCap, engine::TextAnchor::MiddleLeft);
  dlg->textLevelRange = Label(header, "LevelRange", "", 60, kHeader, {0.0f, 1.0f}, {36, -56}, {560, 80});
  Align(dlg->textLevelRange, engine::TextAnchor::MiddleLeft);
  UiText* starIcon = Label(header, "StarIcon", "", 44, kGold, {0.0f, 0.0f}, {30, 18}, {54, 56});
  starIcon->SetText("\u2605");
  Outline(starIcon, 1.5f, {0.6f, 0.4f, 0.0f, 0.7f});
  // The bottom row is packed by hand: icon 30 to 84, stars 88 to 338, caption 350 to 480, strokes
  // 492 to 612. The score card begins at 634, so widening one of these means moving its
  // neighbours.
  dlg->textStarsInPage = Label(header, "StarsInPage", "", 36, kInk, {0.0f, 0.0f}, {88, 18}, {250, 56});
  Align(dlg->textStarsInPage, engine::TextAnchor::MiddleLeft);
  UiText* strkCap = Label(header, "StrokesCaption", "LevelSelect_Strokes", 28, kMuted, {0.0f, 0.0f}, {350, 18},
                          {130, 56}, "NotoSansRegular");
  Align(strkCap, engine::TextAnchor::MiddleRight);
  dlg->textStrokesInPage = Label(header, "StrokesInPage", "", 36, kInk, {0.0f, 0.0f}, {492, 18}, {120, 56});
  Align(dlg->textStrokesInPage, engine::TextAnchor::MiddleLeft);
  engine::GameObject* score = MakePanel(header, "ScoreCard", {0.13f, 0.42f, 0.86f, 0.1f}, "rounded");
  PlaceAt(score, {1.0f, 0.5f}, {-16, 0}, {290, 178});
  Label(score, "ScoreCaption", "Score", 28, kMuted, {0.5f, 1.0f}, {0, -20}, {270, 44}, "NotoSansRegular");
  dlg->textTotalScore = Label(score, "TotalScore", "", 52, kHeader, {0.5f, 0.0f}, {0, 26}, {270, 80});

  // The grid and the page buttons under it.
  PagedGrid(panel, dlg, 400, MakeLevelCell);
}

// ---- ball select -------------------------------------------------------------------------------

namespace {

// Makes one ball cell with the parts for all its states at once: selection frame, picture, number
// and lock overlay. The cell component keeps pointers to them, so a state change only needs to
// switch parts on or off.
BallSelectCellButton* MakeBallCell(engine::RectTransform* content) {
  engine::Image* base = engine::ui::CreateImage(content->transform(), "BallCell", kWhite, "rounded");
  engine::ui::PlaceAt(base->rectTransform(), {0, 1}, {0, 0}, {226, 312});
  engine::GameObject* g = base->gameObject();
  auto* b = g->AddComponent<engine::Button>();
  b->targetGraphic = base;
  auto* ub = g->AddComponent<UiButton>();
  auto* cell = g->AddComponent<BallSelectCellButton>();
  cell->button = ub;
  engine::GameObject* frame = MakePanel(g, "SelectFrame", kGreen, "roundedOutline");
  // Negative insets push the frame 6 beyond the cell on every side. The columns leave 8 between
  // cells, so it stays clear of the next cell.
  Stretch(frame, -6, -6, -6, -6);
  if (auto* img = frame->GetComponent<engine::Image>()) img->borderScale = 1.4f;
  cell->objSelectFrame = frame;
  engine::GameObject* disc = MakePanel(g, "Disc", {0.9f, 0.93f, 0.98f, 1}, "circle");
  PlaceAt(disc, {0.5f, 1.0f}, {0, -22}, {186, 186});
  engine::Image* ball = engine::ui::CreateImage(disc->transform(), "Ball", kWhite, "circle");
  engine::ui::PlaceAt(ball->rectTransform(), {0.5f, 0.5f}, {0, 0}, {166, 166});
  ball->preserveAspect = true;
  // The picture takes no touches itself, leaving them to the button on the cell.
  ball->raycastTarget = false;
  cell->imgBall = ball;
  cell->textNumber = Label(g, "Number", "", 32, kMuted, {0.5f, 0.0f}, {0, 30}, {200, 50});
  // Added after the disc and number so that it darkens them. The padlock, note and restricted
  // label are its children and disappear together with it.
  cell->objLockOverlay = MakePanel(g, "LockOverlay", {0.1f, 0.13f, 0.22f, 0.64f}, "rounded");
  cell->objLockMark = LockMark(cell->objLockOverlay, {0, 40}, 84, {1, 1, 1, 0.95f});
  cell->textNote = Label(cell->objLockOverlay, "Note", "", 25, kWhite, {0.5f, 0.0f}, {0, 8}, {212, 96},
                         "NotoSansBold");
  Outline(cell->textNote, 2.0f);
  // Wrapping lets a long translated note break into lines within its 212 by 96 box, and best fit
  // then shrinks the text if needed.
  if (auto* t = cell->textNote->GetComponent<engine::Text>()) {
    t->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
  }
  cell->textNote->resizeTextForBestFit = true;
  // Sits in the same spot as the note, 22 to 88 within the note's 8 to 104, and is drawn over it,
  // so the two are meant as alternatives.
  engine::GameObject* restricted = MakePanel(cell->objLockOverlay, "RestrictedLabel", kOrange, "rounded");
  PlaceAt(restricted, {0.5f, 0.0f}, {0, 22}, {206, 66});
  Label(restricted, "Text", "BallSelect_Restricted", 28, kWhite, {0.5f, 0.5f}, {0, 0}, {196, 60});
  cell->objRestrictedLabel = restricted;
  return cell;
}

}  // namespace

void BuildBallSelectScene(engine::Scene& /*scene*/) {
  engine::GameObject* panel = nullptr;
  const glm::vec2 size{1000, 1560};
  auto* dlg = DialogFrame<BallSelectDialogController>("BallSelectDialog", size, "BallSelect_Title", &panel);
  dlg->textCorrectionRate = CaptionValueCard(panel, "RateCard", "BallAcquisition", 36, {size.x - 60, 104}, {"Rate", 52, 320});
  engine::GameObject* area = MakeChild(panel, "GridArea");
  // The 290 at the top clears the rate card, which ends at 164 + 104 = 268, and leaves a gap of
  // 22.
  Stretch(area, 30, 30, 30, 290);
  dlg->contentCell = ScrollGrid(area, &dlg->rectScrollView);
  // Four columns of 234 take 936 of the 940 units between the side insets. A cell is 226 by 312,
  // which leaves gaps of 8 and 14, so cell size, column count and insets have to change together.
  dlg->cellSize = {234, 326};
  dlg->columns = 4;
  dlg->makeCell = MakeBallCell;
  // Passed as a function, so a thumbnail is loaded when a ball is first asked for and not while
  // the scene is built.
  dlg->spriteAtlasBallThumbs = BallThumb;
}

// Has to run before one of these scenes is opened by name.
void RegisterDialogScenes() {
  engine::SceneManager::Register(kLevelSelectSceneName, BuildLevelSelectScene);
  engine::SceneManager::Register(kBallSelectSceneName, BuildBallSelectScene);
  engine::SceneManager::Register(kCoursesDialogSceneName, BuildCoursesDialogScene);
  engine::SceneManager::Register(kRankListSceneName, BuildRankListScene);
}

}  // namespace kelvo
