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
#include "game/dialogs/BallSelectDialogController.h"
#include "game/dialogs/LevelSelectCellButton.h"
#include "game/dialogs/LevelSelectDialogController.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

namespace {

const glm::vec4 kWhite{1, 1, 1, 1};
const glm::vec4 kInk{0.1f, 0.12f, 0.2f, 1};
const glm::vec4 kMuted{0.42f, 0.46f, 0.56f, 1};
const glm::vec4 kShade{0.02f, 0.05f, 0.14f, 0.62f};
const glm::vec4 kPanel{0.95f, 0.96f, 0.99f, 1};
const glm::vec4 kHeader{0.13f, 0.42f, 0.86f, 1};
const glm::vec4 kGold{1.0f, 0.8f, 0.16f, 1};
const glm::vec4 kStarEmpty{0.82f, 0.85f, 0.9f, 1};
const glm::vec4 kOpenCell{1, 1, 1, 1};
const glm::vec4 kLockedCell{0.74f, 0.77f, 0.83f, 1};
const glm::vec4 kGreen{0.2f, 0.72f, 0.38f, 1};
const glm::vec4 kOrange{0.99f, 0.55f, 0.1f, 1};

void Outline(UiText* t, float width, glm::vec4 color = {0, 0, 0, 0.45f}) {
  if (auto* text = t->GetComponent<engine::Text>()) {
    text->outlineWidth = width;
    text->outlineColor = color;
  }
}

UiText* Label(engine::GameObject* parent, const char* name, const std::string& key, int size, glm::vec4 color,
              glm::vec2 anchor, glm::vec2 pos, glm::vec2 box, const char* font = "NotoSansBold") {
  UiText* t = MakeLabel(parent, name, key, size, font, color);
  PlaceAt(t->gameObject(), anchor, pos, box);
  return t;
}

void Align(UiText* t, engine::TextAnchor a) {
  if (auto* text = t->GetComponent<engine::Text>()) text->alignment = a;
}

// A drawn padlock: a ring for the shackle over a rounded body.
engine::GameObject* LockMark(engine::GameObject* parent, glm::vec2 pos, float size, glm::vec4 color) {
  engine::GameObject* lock = MakeChild(parent, "LockMark");
  PlaceAt(lock, {0.5f, 0.5f}, pos, {size, size});
  engine::GameObject* shackle = MakePanel(lock, "Shackle", color, "ring");
  PlaceAt(shackle, {0.5f, 0.5f}, {0, size * 0.2f}, {size * 0.62f, size * 0.7f});
  engine::GameObject* body = MakePanel(lock, "Body", color, "rounded");
  PlaceAt(body, {0.5f, 0.5f}, {0, -size * 0.16f}, {size * 0.86f, size * 0.62f});
  engine::GameObject* hole = MakePanel(body, "KeyHole", {1, 1, 1, 0.85f}, "circle");
  PlaceAt(hole, {0.5f, 0.5f}, {0, size * 0.04f}, {size * 0.16f, size * 0.16f});
  return lock;
}

// The dialog's frame: canvas, input receiver, dimmed background and the panel that pops up.
template <class Dialog>
Dialog* DialogFrame(const char* name, glm::vec2 panelSize, const char* titleKey, engine::GameObject** panelOut) {
  engine::Canvas* canvas = MakeCanvas(nullptr, name, 500);
  engine::GameObject* root = canvas->gameObject();
  auto* dlg = root->AddComponent<Dialog>();
  root->AddComponent<engine::CanvasGroup>();
  dlg->graphicRaycaster = root->AddComponent<UiRaycaster>();
  engine::GameObject* bg = MakePanel(root, "BG", kShade);
  bg->SetActive(false);
  dlg->canvGpBG = AddGroup(bg);
  engine::GameObject* panel = MakePanel(root, "Panel", kPanel, "rounded");
  PlaceAt(panel, {0.5f, 0.5f}, {0, 50}, panelSize);
  panel->SetActive(false);
  AddGroup(panel);
  dlg->rectDialog = panel;
  // The title band across the top of the panel (placed by its top edge).
  engine::GameObject* band = MakePanel(panel, "TitleBand", kHeader, "rounded");
  PlaceAt(band, {0.5f, 1.0f}, {0, -20}, {panelSize.x - 40, 124});
  UiText* title = Label(band, "Title", titleKey, 60, kWhite, {0.5f, 0.5f}, {0, 0}, {panelSize.x - 260, 110});
  Outline(title, 3.0f);
  // The round close button at the band's right end.
  UiButton* close = MakeButton(band, "CloseButton", "", 60, {0.93f, 0.3f, 0.32f, 1});
  PlaceAt(close->gameObject(), {1.0f, 0.5f}, {-16, 0}, {100, 100});
  if (auto* img = close->GetComponent<engine::Image>()) img->SetSprite(engine::Sprite::BuiltIn("circle"));
  UiText* x = Label(close->gameObject(), "X", "", 72, kWhite, {0.5f, 0.5f}, {0, 4}, {90, 90});
  x->SetText("\u00D7");
  dlg->buttonClose = close;
  *panelOut = panel;
  return dlg;
}

// A vertical scroll view over `area` with its grid content anchored at the top.
engine::RectTransform* ScrollGrid(engine::GameObject* area, engine::ScrollRect** viewOut) {
  engine::GameObject* view = MakePanel(area, "ScrollView", {0.88f, 0.9f, 0.95f, 1}, "rounded");
  view->AddComponent<engine::RectMask2D>();
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  engine::RectTransform* content = engine::ui::CreateRect("Content", view->transform());
  engine::ui::Place(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
  scroll->content = engine::Ref<engine::RectTransform>(content);
  scroll->movementType = engine::MovementType::Elastic;
  *viewOut = scroll;
  return content;
}

// ---- level select ------------------------------------------------------------------------------

LevelSelectCellButton* MakeLevelCell(engine::RectTransform* content) {
  engine::Image* base = engine::ui::CreateImage(content->transform(), "LevelCell", kOpenCell, "rounded");
  engine::ui::PlaceAt(base->rectTransform(), {0, 1}, {0, 0}, {176, 196});
  base->type = engine::ImageType::Sliced;
  engine::GameObject* g = base->gameObject();
  auto* b = g->AddComponent<engine::Button>();
  b->targetGraphic = base;
  auto* ub = g->AddComponent<UiButton>();
  auto* cell = g->AddComponent<LevelSelectCellButton>();
  cell->button = ub;
  cell->imgBase = base;
  cell->spriteBases = {engine::Sprite::BuiltIn("rounded"), engine::Sprite::BuiltIn("rounded")};
  cell->colorBases = {kOpenCell, kLockedCell};
  cell->textNumber = Label(g, "Number", "", 54, kInk, {0.5f, 1.0f}, {0, -10}, {170, 66});
  engine::GameObject* open = MakeChild(g, "OpenParts");
  engine::GameObject* stars = MakeChild(open, "Stars");
  PlaceAt(stars, {0.5f, 0.5f}, {0, -6}, {160, 48});
  for (int i = 0; i < LevelSelectDialogController::MaxStarsOneLevel; ++i) {
    const glm::vec2 pos{-48.0f + 48.0f * i, i == 1 ? 5.0f : -1.0f};
    UiText* slot = Label(stars, "Slot", "", 44, kStarEmpty, {0.5f, 0.5f}, pos, {50, 50});
    slot->SetText("\u2605");
    UiText* star = Label(stars, fmt::format("Star{}", i + 1).c_str(), "", 44, kGold, {0.5f, 0.5f}, pos, {50, 50});
    star->SetText("\u2605");
    Outline(star, 1.5f, {0.6f, 0.4f, 0.0f, 0.7f});
    cell->imgStars.push_back(star->gameObject());
  }
  engine::GameObject* best = MakePanel(open, "BestBand", {0.9f, 0.93f, 0.98f, 1}, "rounded");
  PlaceAt(best, {0.5f, 0.0f}, {0, 12}, {152, 44});
  cell->textBestCaption = Label(best, "BestCaption", "LevelSelect_Best", 22, kMuted, {0.0f, 0.5f}, {12, 0}, {80, 40},
                                "NotoSansRegular");
  Align(cell->textBestCaption, engine::TextAnchor::MiddleLeft);
  cell->textBestValue = Label(best, "BestValue", "", 28, kInk, {1.0f, 0.5f}, {-12, 0}, {60, 40});
  Align(cell->textBestValue, engine::TextAnchor::MiddleRight);
  cell->hideObjectsAtLocked.push_back(open);
  engine::GameObject* lock = LockMark(g, {0, -34}, 72, {0.45f, 0.49f, 0.58f, 1});
  cell->showObjectsAtLocked.push_back(lock);
  return cell;
}

UiButton* PageButton(engine::GameObject* parent, const char* name, const char* arrow, glm::vec2 anchor, glm::vec2 pos,
                     UiText** rangeOut) {
  UiButton* b = MakeButton(parent, name, "", 40, kOrange);
  PlaceAt(b->gameObject(), anchor, pos, {300, 110});
  UiText* a = Label(b->gameObject(), "Arrow", "", 44, kWhite, {anchor.x, 0.5f}, {anchor.x < 0.5f ? 40.f : -40.f, 2},
                    {60, 80});
  a->SetText(arrow);
  *rangeOut = Label(b->gameObject(), "Range", "", 34, kWhite, {0.5f, 0.5f}, {anchor.x < 0.5f ? 24.f : -24.f, 0},
                    {220, 80});
  Outline(*rangeOut, 2.0f);
  return b;
}

}  // namespace

void BuildLevelSelectScene(engine::Scene& /*scene*/) {
  engine::GameObject* panel = nullptr;
  const glm::vec2 size{1000, 1560};
  auto* dlg = DialogFrame<LevelSelectDialogController>("LevelSelectDialog", size, "LevelSelect_Title", &panel);

  // Header: the page's range, its stars and strokes, the total score.
  engine::GameObject* header = MakePanel(panel, "Header", kWhite, "rounded");
  PlaceAt(header, {0.5f, 1.0f}, {0, -164}, {size.x - 60, 210});
  UiText* lvCap = Label(header, "LevelCaption", "LevelSelect_Levels", 28, kMuted, {0.0f, 1.0f}, {36, -18}, {400, 40},
                        "NotoSansRegular");
  Align(lvCap, engine::TextAnchor::MiddleLeft);
  dlg->textLevelRange = Label(header, "LevelRange", "", 60, kHeader, {0.0f, 1.0f}, {36, -56}, {560, 80});
  Align(dlg->textLevelRange, engine::TextAnchor::MiddleLeft);
  UiText* starIcon = Label(header, "StarIcon", "", 44, kGold, {0.0f, 0.0f}, {30, 18}, {54, 56});
  starIcon->SetText("\u2605");
  Outline(starIcon, 1.5f, {0.6f, 0.4f, 0.0f, 0.7f});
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

  // The grid.
  engine::GameObject* area = MakeChild(panel, "GridArea");
  Stretch(area, 30, 170, 30, 400);
  dlg->contentCell = ScrollGrid(area, &dlg->rectScrollView);
  dlg->cellSize = {184, 208};
  dlg->columns = 5;
  dlg->makeCell = MakeLevelCell;

  // Page buttons under the grid.
  UiButton* prev = PageButton(panel, "PrevButton", "\u25C0", {0.0f, 0.0f}, {40, 34}, &dlg->textPrevPageRange);
  UiButton* next = PageButton(panel, "NextButton", "\u25B6", {1.0f, 0.0f}, {-40, 34}, &dlg->textNextPageRange);
  dlg->buttonPrev = prev;
  dlg->buttonNext = next;
  dlg->objPrevButton = prev->gameObject();
  dlg->objNextButton = next->gameObject();
}

// ---- ball select -------------------------------------------------------------------------------

namespace {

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
  Stretch(frame, -6, -6, -6, -6);
  if (auto* img = frame->GetComponent<engine::Image>()) img->borderScale = 1.4f;
  cell->objSelectFrame = frame;
  engine::GameObject* disc = MakePanel(g, "Disc", {0.9f, 0.93f, 0.98f, 1}, "circle");
  PlaceAt(disc, {0.5f, 1.0f}, {0, -22}, {186, 186});
  engine::Image* ball = engine::ui::CreateImage(disc->transform(), "Ball", kWhite, "circle");
  engine::ui::PlaceAt(ball->rectTransform(), {0.5f, 0.5f}, {0, 0}, {166, 166});
  ball->preserveAspect = true;
  ball->raycastTarget = false;
  cell->imgBall = ball;
  cell->textNumber = Label(g, "Number", "", 32, kMuted, {0.5f, 0.0f}, {0, 30}, {200, 50});
  cell->objLockOverlay = MakePanel(g, "LockOverlay", {0.1f, 0.13f, 0.22f, 0.64f}, "rounded");
  cell->objLockMark = LockMark(cell->objLockOverlay, {0, 40}, 84, {1, 1, 1, 0.95f});
  cell->textNote = Label(cell->objLockOverlay, "Note", "", 25, kWhite, {0.5f, 0.0f}, {0, 8}, {212, 96},
                         "NotoSansBold");
  Outline(cell->textNote, 2.0f);
  if (auto* t = cell->textNote->GetComponent<engine::Text>()) {
    t->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
  }
  cell->textNote->resizeTextForBestFit = true;
  engine::GameObject* restricted = MakePanel(cell->objLockOverlay, "RestrictedLabel", kOrange, "rounded");
  PlaceAt(restricted, {0.5f, 0.0f}, {0, 22}, {206, 66});
  Label(restricted, "Text", "BallSelect_Restricted", 28, kWhite, {0.5f, 0.5f}, {0, 0}, {196, 60});
  cell->objRestrictedLabel = restricted;
  return cell;
}

// The ball pictures, read once from the content folder's ball thumbnails.
std::shared_ptr<engine::Sprite> BallThumb(const std::string& name) {
  static std::map<std::string, std::shared_ptr<engine::Sprite>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  const std::filesystem::path file = engine::Folders::Get().content / "Balls" / "thumbs" / (name + ".png");
  std::shared_ptr<engine::Sprite> s;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) s = engine::Sprite::Load(file.string());
  cache[name] = s;
  return s;
}

}  // namespace

void BuildBallSelectScene(engine::Scene& /*scene*/) {
  engine::GameObject* panel = nullptr;
  const glm::vec2 size{1000, 1560};
  auto* dlg = DialogFrame<BallSelectDialogController>("BallSelectDialog", size, "BallSelect_Title", &panel);
  engine::GameObject* rateCard = MakePanel(panel, "RateCard", kWhite, "rounded");
  PlaceAt(rateCard, {0.5f, 1.0f}, {0, -164}, {size.x - 60, 104});
  UiText* rateCap = Label(rateCard, "RateCaption", "BallAcquisition", 36, kMuted, {0.0f, 0.5f}, {40, 0}, {500, 70},
                          "NotoSansRegular");
  Align(rateCap, engine::TextAnchor::MiddleLeft);
  dlg->textCorrectionRate = Label(rateCard, "Rate", "", 52, kHeader, {1.0f, 0.5f}, {-40, 0}, {320, 80});
  Align(dlg->textCorrectionRate, engine::TextAnchor::MiddleRight);
  engine::GameObject* area = MakeChild(panel, "GridArea");
  Stretch(area, 30, 30, 30, 290);
  dlg->contentCell = ScrollGrid(area, &dlg->rectScrollView);
  dlg->cellSize = {234, 326};
  dlg->columns = 4;
  dlg->makeCell = MakeBallCell;
  dlg->spriteAtlasBallThumbs = BallThumb;
}

void RegisterDialogScenes() {
  engine::SceneManager::Register(kLevelSelectSceneName, BuildLevelSelectScene);
  engine::SceneManager::Register(kBallSelectSceneName, BuildBallSelectScene);
}

}  // namespace kelvo
