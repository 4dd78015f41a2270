/*
 * Builds two dialogs in code: the tournament with its ranking, panels and confirmation, and the
 * grid of past tournaments. Small helpers make captions, buttons, lists and overlays, and the
 * builders store the resulting pointers in the dialog controller's fields. Repeated items, such as
 * ranking rows or gift cells, are not made here: the controller receives maker functions and the
 * content they belong in. Positions are fixed numbers that depend on each other, so moving one
 * block usually means moving its neighbours. The scene names must be registered through the last
 * function before a scene can be loaded by name.
 */
#include "game/scenes/TournamentScenes.h"

#include <fmt/format.h>

#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "game/dialogs/TMSelectDialogController.h"
#include "game/dialogs/TournamentDialogController.h"
#include "game/dialogs/TournamentRows.h"
#include "engine/render/Texture.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuilder.h"
#include "game/scenes/DialogParts.h"
#include "game/scenes/PagedGridParts.h"
#include "game/scenes/TicketMark.h"

namespace kelvo {

using namespace dialog_parts;

namespace {

// Colours local to these two scenes. kCard is the surface of cards, rows and cells, while kList is
// the darker tone behind the rows, so that the white rows stand out from their list.
const glm::vec4 kRed{0.93f, 0.3f, 0.32f, 1};
const glm::vec4 kCard{1, 1, 1, 1};
const glm::vec4 kList{0.88f, 0.9f, 0.95f, 1};

// Hands its argument back, so a label can be created, aligned and stored in a single expression.
// The label is dereferenced by the caller's next step in places, so a null must not be passed on.
UiText* Left(UiText* t) {
  Align(t, engine::TextAnchor::MiddleLeft);
  return t;
}
UiText* Right(UiText* t) {
  Align(t, engine::TextAnchor::MiddleRight);
  return t;
}

// Makes a button from a text key and places it, then tunes its caption. The caption is a child
// that may be absent, hence the check. The `true` asks for inactive children as well, which
// matters for buttons created under an overlay that Overlay has already switched off. Best fit
// lets a long translation shrink into the button instead of running over its edge.
UiButton* Button(engine::GameObject* parent, const char* name, const char* key, glm::vec4 color, glm::vec2 anchor,
                 glm::vec2 pos, glm::vec2 size, int font = 40) {
  UiButton* b = MakeButton(parent, name, key, font, color);
  PlaceAt(b->gameObject(), anchor, pos, size);
  if (UiText* t = b->GetComponentInChildren<UiText>(true)) {
    t->resizeTextForBestFit = true;
    Outline(t, 2.0f);
  }
  return b;
}

// A scrolling list under `area` whose rows are stacked from the top of its content.
engine::RectTransform* List(engine::GameObject* area, engine::ScrollRect** view) {
  // ScrollGrid fills in `view`, which is read on the next line, so the pointer to it must not be
  // null. The caller gets two things: the content to put rows in as the result, and the scroll
  // view through `view`.
  engine::RectTransform* content = ScrollGrid(area, view);
  if (auto* img = (*view)->GetComponent<engine::Image>()) img->color = kList;
  return content;
}

// A panel laid over the dialog below its title band, with a caption and a close button.
engine::GameObject* Overlay(engine::GameObject* panel, const char* name, const char* titleKey, UiButton** close,
                            UiText** titleOut = nullptr) {
  // The top inset of 156 leaves the dialog's title band uncovered, while the other sides keep a
  // rim of 16. Callers add their own parts to the returned object afterwards and must leave its
  // lower 134 units to the close button, which starts at 24 and is 110 high.
  engine::GameObject* o = MakePanel(panel, name, kPanel, "rounded");
  Stretch(o, 16, 16, 16, 156);
  UiText* title = Label(o, "Caption", titleKey, 48, kHeader, {0.5f, 1.0f}, {0, -14}, {900, 70});
  if (titleOut) *titleOut = title;
  *close = Button(o, "CloseButton", "Close", kRed, {0.5f, 0.0f}, {0, 24}, {420, 110}, 44);
  // Starts hidden. Everything a caller adds later is therefore built under an inactive parent, and
  // the controller has to switch the panel on to show it.
  o->SetActive(false);
  return o;
}

// Column captions of a ranking list.
void RankHeader(engine::GameObject* parent, glm::vec2 pos, float width, const char* third) {
  // The offsets repeat those of MakeRankRow: 16 for the rank, 140 for the name and -20 from the
  // right for the score. Change them together, or the captions no longer stand over their columns.
  engine::GameObject* h = MakeChild(parent, "ColumnHeader");
  PlaceAt(h, {0.5f, 1.0f}, pos, {width, 44});
  Left(Label(h, "Rank", "Tm_Rank", 26, kMuted, {0.0f, 0.5f}, {16, 0}, {120, 40}, "NotoSansRegular"));
  Left(Label(h, "Name", "Tm_Name", 26, kMuted, {0.0f, 0.5f}, {140, 0}, {400, 40}, "NotoSansRegular"));
  Right(Label(h, "Score", third, 26, kMuted, {1.0f, 0.5f}, {-20, 0}, {300, 40}, "NotoSansRegular"));
}

// Columns are laid out from both ends of the row. From the left, the rank ends at 16 + 116 = 132
// and the name starts at 140. From the right, the strokes take 20 to 250 and the points 250 to
// 370, so they meet without overlapping. Texts start empty and are filled by whoever asked for the
// row.
TournamentRankRow* MakeRankRow(engine::RectTransform* content) {
  engine::Image* base = engine::ui::CreateImage(content->transform(), "Row", kCard, "rounded");
  // A ranking row has nothing to press, so its background takes no pointer hits. The gift, season
  // and past tournament cells leave this setting alone because they are buttons.
  base->raycastTarget = false;
  engine::GameObject* g = base->gameObject();
  auto* row = g->AddComponent<TournamentRankRow>();
  row->imgBase = base;
  row->textRank = Left(Label(g, "Rank", "", 36, kInk, {0.0f, 0.5f}, {16, 0}, {116, 70}));
  row->textName = Left(Label(g, "Name", "", 32, kInk, {0.0f, 0.5f}, {140, 0}, {420, 70}, "NotoSansRegular"));
  row->textName->resizeTextForBestFit = true;
  row->textPoints = Right(Label(g, "Points", "", 26, kMuted, {1.0f, 0.5f}, {-250, 0}, {120, 60}, "NotoSansRegular"));
  row->textStrokes = Right(Label(g, "Strokes", "", 36, kInk, {1.0f, 0.5f}, {-20, 0}, {230, 70}));
  return row;
}

// Row of the season ranking. The points value and the medal counts share the right side: points
// cover 20 to 250 from the edge, and the first medal covers 200 to 280. A row can therefore show
// one or the other, not both, and this function leaves all of them active.
TournamentPointRankRow* MakePointRow(engine::RectTransform* content) {
  engine::Image* base = engine::ui::CreateImage(content->transform(), "Row", kCard, "rounded");
  base->raycastTarget = false;
  engine::GameObject* g = base->gameObject();
  auto* row = g->AddComponent<TournamentPointRankRow>();
  row->imgBase = base;
  row->textRank = Left(Label(g, "Rank", "", 36, kInk, {0.0f, 0.5f}, {16, 0}, {116, 70}));
  row->textName = Left(Label(g, "Name", "", 32, kInk, {0.0f, 0.5f}, {140, 0}, {420, 70}, "NotoSansRegular"));
  row->textName->resizeTextForBestFit = true;
  row->textPoints = Right(Label(g, "Points", "", 36, kInk, {1.0f, 0.5f}, {-20, 0}, {230, 70}));
  // The medals run from left to right, 90 apart: k = 0 lies at -200, k = 1 at -110 and k = 2 at
  // -20. The heading dots of the season panel use the same steps, so both loops have to change
  // together.
  for (int k = 0; k < 3; ++k)
    row->textMedals[k] = Label(g, fmt::format("Medal{}", k + 1).c_str(), "", 34, kInk, {1.0f, 0.5f},
                               {-20.0f - (2 - k) * 90.0f, 0}, {80, 70});
  return row;
}

// A gift cell is a button as a whole. The background serves as the graphic of the engine button,
// and UiButton is added to the same object after it; the season and past tournament cells keep
// this order too.
GiftCell* MakeGiftCell(engine::RectTransform* content) {
  engine::Image* base = engine::ui::CreateImage(content->transform(), "Gift", kCard, "rounded");
  engine::GameObject* g = base->gameObject();
  auto* b = g->AddComponent<engine::Button>();
  b->targetGraphic = base;
  auto* cell = g->AddComponent<GiftCell>();
  cell->button = g->AddComponent<UiButton>();
  cell->textNumber = Left(Label(g, "Number", "", 32, kInk, {0.0f, 0.5f}, {24, 22}, {420, 50}));
  cell->textPlace = Left(Label(g, "Place", "", 30, kMuted, {0.0f, 0.5f}, {24, -26}, {420, 46}, "NotoSansRegular"));
  // The last argument is the colour of the surface behind the mark, here the cell's own kCard. If
  // the cell's background changes, this has to follow.
  MakeTicketMark(g, "Icon", {1.0f, 0.5f}, {-220, 0}, {70, 80}, kCard);
  cell->textTickets = Right(Label(g, "Tickets", "", 44, kInk, {1.0f, 0.5f}, {-30, 0}, {180, 80}));
  return cell;
}

// One number in the strip of seasons. The same image is the button's target graphic and the cell's
// imgBase, so a change made through either field affects the same picture.
SeasonNumberButton* MakeSeasonButton(engine::RectTransform* content) {
  engine::Image* base = engine::ui::CreateImage(content->transform(), "Season", kList, "rounded");
  engine::GameObject* g = base->gameObject();
  auto* b = g->AddComponent<engine::Button>();
  b->targetGraphic = base;
  auto* s = g->AddComponent<SeasonNumberButton>();
  s->imgBase = base;
  s->button = g->AddComponent<UiButton>();
  s->textNumber = Label(g, "Number", "", 36, kInk, {0.5f, 0.5f}, {0, 0}, {130, 70});
  return s;
}

engine::Image* MakeBallThumb(engine::RectTransform* parent, int32_t ball, float size) {
  engine::Image* img = engine::ui::CreateImage(parent->transform(), fmt::format("Ball{}", ball), kWhite, "circle");
  img->raycastTarget = false;
  img->preserveAspect = true;
  if (auto s = BallThumb(fmt::format("ball_th_{:02d}", ball))) img->SetSprite(s);
  engine::ui::PlaceAt(img->rectTransform(), {0, 1}, {0, 0}, {size, size});
  return img;
}

// A captioned value of the player's own card.
UiText* OwnValue(engine::GameObject* card, const char* name, const char* key, float x) {
  // The caption's object name is built in a temporary string that lives until the end of this
  // statement, long enough for the call. The caption covers 66 to 106 from the card's top and the
  // value starts at 108. Only the value is returned, since the caption does not change with the
  // result.
  UiText* cap = Label(card, (std::string(name) + "Caption").c_str(), key, 26, kMuted, {0.0f, 1.0f}, {x, -66},
                      {180, 40}, "NotoSansRegular");
  cap->resizeTextForBestFit = true;
  return Label(card, name, "", 52, kHeader, {0.0f, 1.0f}, {x, -108}, {180, 70});
}

}  // namespace

// Assembles the whole tournament dialog once and leaves its data blank. The scene argument is not
// needed, because DialogFrame creates the root. Order counts in two ways: later children of the
// panel lie over earlier ones, and the hideAt lists can be filled only after the buttons they name
// exist.
void BuildTournamentScene(engine::Scene& /*scene*/) {
  engine::GameObject* panel = nullptr;
  const glm::vec2 size{1000, 1560};
  auto* dlg = DialogFrame<TournamentDialogController>("TournamentDialog", size, "Title_Tournament", &panel);
  // The makers are handed over as functions, since the number of rows, gifts, seasons and balls is
  // not known while the scene is built. rowHeight is the controller's figure for a row; the makers
  // set no height of their own for the ranking rows.
  dlg->makeRankRow = MakeRankRow;
  dlg->makePointRow = MakePointRow;
  dlg->makeGiftCell = MakeGiftCell;
  dlg->makeSeasonButton = MakeSeasonButton;
  dlg->makeBallThumb = MakeBallThumb;
  dlg->rowHeight = 92.0f;

  // Header: number, time, entries, season, information and the gift button.
  engine::GameObject* header = MakePanel(panel, "Header", kCard, "rounded");
  // The header takes 160 to 410 from the panel's top, and the ranking below starts at 420. Making
  // the header taller means raising the ranking's top inset as well.
  PlaceAt(header, {0.5f, 1.0f}, {0, -160}, {size.x - 60, 250});
  dlg->textTmNumber = Left(Label(header, "TmNumber", "", 58, kHeader, {0.0f, 1.0f}, {32, -12}, {640, 80}));
  dlg->textDate = Left(Label(header, "Date", "", 34, kOrange, {0.0f, 1.0f}, {32, -92}, {640, 50}));
  engine::GameObject* entries = MakeChild(header, "EntriesArea");
  PlaceAt(entries, {0.0f, 0.0f}, {32, 70}, {520, 50});
  Left(Label(entries, "Caption", "Tm_Entries", 28, kMuted, {0.0f, 0.5f}, {0, 0}, {220, 46}, "NotoSansRegular"));
  dlg->textEntries = Left(Label(entries, "Entries", "", 36, kInk, {0.0f, 0.5f}, {230, 0}, {280, 50}));
  dlg->objEntriesArea = entries;
  engine::GameObject* season = MakeChild(header, "SeasonArea");
  PlaceAt(season, {0.0f, 0.0f}, {32, 16}, {620, 50});
  Left(Label(season, "Caption", "Tm_Season", 28, kMuted, {0.0f, 0.5f}, {0, 0}, {220, 46}, "NotoSansRegular"));
  // The dashes are placeholders that show until the controller writes a season. Within the 620
  // wide area the number takes 230 to 310 and the range 320 to 610.
  dlg->textSeasonNumber = Left(Label(season, "SeasonNumber", "-", 36, kInk, {0.0f, 0.5f}, {230, 0}, {80, 50}));
  dlg->textSeasonRange = Left(Label(season, "SeasonRange", "[ - ]", 30, kMuted, {0.0f, 0.5f}, {320, 0}, {290, 50}));
  dlg->buttonInfo = Button(header, "InfoButton", "", kHeader, {1.0f, 1.0f}, {-20, -20}, {96, 96}, 56);
  if (auto* img = dlg->buttonInfo->GetComponent<engine::Image>()) img->SetSprite(engine::Sprite::BuiltIn("circle"));
  // The button was made with an empty key, so its caption is set directly: "i" is a symbol and
  // needs no translation.
  if (UiText* t = dlg->buttonInfo->GetComponentInChildren<UiText>(true)) t->SetText("i");
  dlg->buttonGift = Button(header, "GiftButton", "Tm_Gifts", kOrange, {1.0f, 0.0f}, {-20, 20}, {230, 100}, 40);

  // The ranking.
  engine::GameObject* ranking = MakeChild(panel, "Ranking");
  // Fills what the header and the own card leave free. The bottom inset of 646 clears the card,
  // which ends at 420 + 210 = 630, and the top inset of 420 clears the header.
  Stretch(ranking, 30, 646, 30, 420);
  RankHeader(ranking, {0, 0}, size.x - 60, "Tm_Score");
  engine::GameObject* listArea = MakeChild(ranking, "ListArea");
  // 46 units at the top make room for the column captions, which are 44 high, and 46 at the bottom
  // for the list limit note of the same height.
  Stretch(listArea, 0, 46, 0, 46);
  dlg->contentRank = List(listArea, &dlg->scrollRank);
  dlg->textListLimit = Label(ranking, "ListLimit", "", 26, kMuted, {0.5f, 0.0f}, {0, 0}, {900, 44}, "NotoSansRegular");
  // The connecting text, the error text and the loading cover are all left active here, so the
  // controller must decide which of them is seen.
  dlg->textConnecting = Label(panel, "Connecting", "Connecting", 40, kMuted, {0.5f, 0.5f}, {0, 180}, {900, 80});
  dlg->textError = Label(panel, "Error", "Tm_Error", 36, kRed, {0.5f, 0.5f}, {0, 100}, {900, 120});
  // The error is a whole sentence and may be long in some languages, so it wraps inside its 900
  // units instead of running out sideways.
  if (auto* t = dlg->textError->GetComponent<engine::Text>()) t->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
  // Made after the ranking and its messages but before the own card and the buttons, so it veils
  // the former and the latter lie over it. The top inset of 150 keeps the title band clear.
  dlg->objLoadingCover = MakePanel(panel, "LoadingCover", {1, 1, 1, 0.4f});
  Stretch(dlg->objLoadingCover, 0, 0, 0, 150);

  // The player's own result, the reset and the allowed balls.
  engine::GameObject* own = MakePanel(panel, "OwnCard", kCard, "rounded");
  PlaceAt(own, {0.5f, 0.0f}, {0, 420}, {size.x - 60, 210});
  Left(Label(own, "Caption", "Tm_YourResult", 30, kInk, {0.0f, 1.0f}, {24, -14}, {500, 46}));
  // Three values side by side, each 180 wide: they start at 16, 196 and 376 and end at 556. The
  // card is 940 wide and the reset button's left edge is at 940 - 186 - 190 = 564, so a fourth
  // value would not fit.
  dlg->textMyBest = OwnValue(own, "MyBest", "Tm_YourBest", 16);
  dlg->textMyBestTotal = OwnValue(own, "MyBestTotal", "Tm_BestTotal", 196);
  dlg->textMyTotal = OwnValue(own, "MyTotal", "Tm_Total", 376);
  dlg->buttonReset = Button(own, "ResetButton", "Tm_Reset", kOrange, {1.0f, 1.0f}, {-186, -24}, {190, 100}, 36);
  dlg->textReset = Label(own, "ResetCount", "", 28, kMuted, {1.0f, 0.0f}, {-186, 20}, {190, 50}, "NotoSansRegular");
  engine::GameObject* balls = MakeChild(own, "BallsArea");
  PlaceAt(balls, {1.0f, 0.5f}, {-20, -8}, {150, 190});
  Label(balls, "Caption", "Tm_Balls", 24, kMuted, {0.5f, 1.0f}, {0, 0}, {150, 36}, "NotoSansRegular");
  engine::GameObject* grid = MakeChild(balls, "Grid");
  PlaceAt(grid, {0.5f, 0.0f}, {0, 4}, {132, 132});
  // Only the empty 132 by 132 square is prepared. The controller puts the results of makeBallThumb
  // into it and has to pick a thumb size that suits their number.
  dlg->contentBalls = grid->GetComponent<engine::RectTransform>();
  dlg->objBallsArea = balls;

  // Buttons.
  dlg->buttonPrev = Button(panel, "PrevButton", "Tm_PrevResult", kHeader, {0.0f, 0.0f}, {40, 290}, {300, 110}, 36);
  dlg->buttonSeason = Button(panel, "SeasonButton", "Tm_SeasonRanking", kHeader, {0.5f, 0.0f}, {0, 290}, {300, 110}, 36);
  dlg->buttonAboutPt = Button(panel, "AboutPtButton", "Tm_PointRules", kHeader, {1.0f, 0.0f}, {-40, 290}, {300, 110}, 36);
  dlg->buttonTry = Button(panel, "TryButton", "Tm_Play", kGreen, {0.5f, 0.0f}, {0, 60}, {640, 200}, 80);

  // Information.
  dlg->objInfoPanel = Overlay(panel, "InfoPanel", "Tm_Info", &dlg->buttonInfoClose);
  dlg->textInfo = Label(dlg->objInfoPanel, "Text", "", 38, kInk, {0.5f, 1.0f}, {0, -110}, {880, 1000});
  if (auto* t = dlg->textInfo->GetComponent<engine::Text>()) {
    // The information is running text, so it wraps and starts at the upper left of its box.
    t->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    t->alignment = engine::TextAnchor::UpperLeft;
  }

  // Point rules.
  dlg->objAboutPtPanel = Overlay(panel, "AboutPtPanel", "Tm_PointRules", &dlg->buttonAboutPtClose);
  dlg->textAboutPt = Label(dlg->objAboutPtPanel, "Text", "", 36, kInk, {0.5f, 1.0f}, {0, -110}, {880, 1000});
  if (auto* t = dlg->textAboutPt->GetComponent<engine::Text>()) {
    t->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    t->alignment = engine::TextAnchor::UpperLeft;
  }

  // Previous result.
  dlg->objPrevPanel = Overlay(panel, "PrevPanel", "Tm_PrevResult", &dlg->buttonPrevClose);
  dlg->textPrevNumber = Label(dlg->objPrevPanel, "Number", "", 40, kInk, {0.5f, 1.0f}, {0, -84}, {880, 60});
  engine::GameObject* prevEntries = MakeChild(dlg->objPrevPanel, "Entries");
  // The upper part is stacked by hand: number from 84 to 144, entries from 146 to 196, column
  // captions from 200 to 244, and the list from 246. Shifting one line means shifting all those
  // below it.
  PlaceAt(prevEntries, {0.5f, 1.0f}, {0, -146}, {880, 50});
  Right(Label(prevEntries, "Caption", "Tm_Entries", 28, kMuted, {0.5f, 0.5f}, {-160, 0}, {300, 46}, "NotoSansRegular"));
  dlg->textPrevEntries = Left(Label(prevEntries, "Value", "---", 34, kInk, {0.5f, 0.5f}, {150, 0}, {260, 50}));
  RankHeader(dlg->objPrevPanel, {0, -200}, size.x - 92, "Tm_Score");
  engine::GameObject* prevArea = MakeChild(dlg->objPrevPanel, "ListArea");
  Stretch(prevArea, 14, 150, 14, 246);
  dlg->contentPrev = List(prevArea, &dlg->scrollPrev);
  dlg->textPrevMessage = Label(dlg->objPrevPanel, "Message", "", 36, kInk, {0.5f, 0.5f}, {0, 60}, {860, 200});
  if (auto* t = dlg->textPrevMessage->GetComponent<engine::Text>()) t->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
  // Objects for the controller to hide while this panel is open. The buttons are dereferenced
  // here, so the list has to come after their creation. The gift panel's list holds the play
  // button alone.
  dlg->hideAtPrev = {dlg->buttonTry->gameObject(), dlg->buttonGift->gameObject()};

  // Gifts.
  dlg->objGiftList = Overlay(panel, "GiftList", "Tm_Gifts", &dlg->buttonGiftClose);
  engine::GameObject* giftArea = MakeChild(dlg->objGiftList, "ListArea");
  // The bottom inset of 300 keeps the list above the total, whose top edge is at 226 + 60 = 286,
  // and above the collect and close buttons further down.
  Stretch(giftArea, 14, 300, 14, 100);
  engine::ScrollRect* giftView = nullptr;
  dlg->contentGift = List(giftArea, &giftView);
  engine::GameObject* giftTotal = MakeChild(dlg->objGiftList, "Total");
  PlaceAt(giftTotal, {0.5f, 0.0f}, {0, 226}, {880, 60});
  Right(Label(giftTotal, "Caption", "Tm_GiftTotal", 32, kMuted, {0.5f, 0.5f}, {-220, 0}, {420, 56}, "NotoSansRegular"));
  dlg->textGiftTotal = Left(Label(giftTotal, "Value", "", 44, kInk, {0.5f, 0.5f}, {140, 0}, {260, 60}));
  dlg->buttonGiftAll = Button(dlg->objGiftList, "CollectAll", "Tm_CollectAll", kGreen, {0.5f, 0.0f}, {0, 140}, {520, 90});
  // The veil is made after the list and the buttons so that it lies over them, and the error line
  // after the veil so that it stays readable. Both are left active for the controller to switch.
  dlg->objGiftLock = MakePanel(dlg->objGiftList, "Lock", {1, 1, 1, 0.5f});
  dlg->objGiftError = Label(dlg->objGiftList, "Error", "Tm_GiftError", 32, kRed, {0.5f, 0.0f}, {0, 94}, {880, 44})->gameObject();
  dlg->hideAtGift = {dlg->buttonTry->gameObject()};

  // Season results.
  dlg->objSeasonPanel = Overlay(panel, "SeasonPanel", "Tm_SeasonRanking", &dlg->buttonSeasonClose);
  engine::GameObject* strip = MakeChild(dlg->objSeasonPanel, "Seasons");
  PlaceAt(strip, {0.5f, 1.0f}, {0, -90}, {880, 100});
  {
    engine::ScrollRect* view = nullptr;
    engine::RectTransform* content = ScrollGrid(strip, &view);
    // ScrollGrid is meant for lists that run downwards, so the strip is switched to sideways
    // scrolling.
    view->horizontal = true;
    view->vertical = false;
    // Pins the content to the strip's left edge at full height. It begins as wide as the strip,
    // 880, and only the width has to grow when the season buttons need more room.
    engine::ui::Place(content, {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {880, 0});
    dlg->contentSeasonButtons = content;
    dlg->scrollSeasonButtons = view;
  }
  // RankHeader is not used here because the right column has two versions, points and medals. Each
  // is kept as an object of its own, so the controller can swap them along with the rows.
  engine::GameObject* seasonHead = MakeChild(dlg->objSeasonPanel, "Head");
  PlaceAt(seasonHead, {0.5f, 1.0f}, {0, -200}, {size.x - 92, 44});
  Left(Label(seasonHead, "Rank", "Tm_Rank", 26, kMuted, {0.0f, 0.5f}, {16, 0}, {120, 40}, "NotoSansRegular"));
  Left(Label(seasonHead, "Name", "Tm_Name", 26, kMuted, {0.0f, 0.5f}, {140, 0}, {400, 40}, "NotoSansRegular"));
  dlg->objPointsHeader = Right(Label(seasonHead, "Points", "Tm_Points", 26, kMuted, {1.0f, 0.5f}, {-20, 0}, {230, 40},
                                     "NotoSansRegular"))->gameObject();
  dlg->objMedalHeader = MakeChild(seasonHead, "Medals");
  PlaceAt(dlg->objMedalHeader, {1.0f, 0.5f}, {-20, 0}, {270, 44});
  const glm::vec4 medalColors[3] = {kGold, {0.75f, 0.77f, 0.82f, 1}, {0.8f, 0.5f, 0.25f, 1}};
  for (int k = 0; k < 3; ++k) {
    UiText* m = Label(dlg->objMedalHeader, fmt::format("Medal{}", k + 1).c_str(), "", 40, medalColors[k], {1.0f, 0.5f},
                      {-(2 - k) * 90.0f, 0}, {80, 44});
    // A filled dot in the medal's colour replaces a caption. With the group's own offset of -20
    // the dots lie at -200, -110 and -20 from the right, the offsets used by MakePointRow.
    m->SetText("\u25CF");
  }
  engine::GameObject* seasonArea = MakeChild(dlg->objSeasonPanel, "ListArea");
  Stretch(seasonArea, 14, 260, 14, 246);
  dlg->contentSeasonRows = List(seasonArea, &dlg->scrollSeasonRows);
  dlg->buttonPtsOrMedals = Button(dlg->objSeasonPanel, "PtsOrMedals", "", kHeader, {0.5f, 0.0f}, {0, 146}, {420, 96});
  // The button is made without a key and its caption is kept, so the controller can rewrite it
  // when the list changes between points and medals.
  dlg->textPtsOrMedals = dlg->buttonPtsOrMedals->GetComponentInChildren<UiText>(true);
  dlg->hideAtSeason = {dlg->buttonTry->gameObject(), dlg->buttonGift->gameObject()};

  // Reset confirmation: over everything, with its own dimmed background.
  engine::GameObject* confirm = MakePanel(panel, "Confirm", kShade);
  // Negative insets push the shade past the panel on all sides, from 1000 by 1560 to 1400 by 2360,
  // so that the surroundings of the dialog are dimmed too.
  Stretch(confirm, -200, -400, -200, -400);
  engine::GameObject* box = MakePanel(confirm, "Dialog", kCard, "rounded");
  PlaceAt(box, {0.5f, 0.5f}, {0, 0}, {820, 620});
  dlg->textConfirmMsg = Label(box, "Message", "", 40, kInk, {0.5f, 1.0f}, {0, -40}, {740, 220});
  if (auto* t = dlg->textConfirmMsg->GetComponent<engine::Text>()) t->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
  engine::GameObject* tk = MakeChild(box, "Tickets");
  PlaceAt(tk, {0.5f, 0.5f}, {0, -10}, {600, 90});
  MakeTicketMark(tk, "Icon", {0.0f, 0.5f}, {40, 0}, {90, 90}, kCard);
  dlg->textConfirmTickets = Label(tk, "Count", "", 56, kInk, {0.5f, 0.5f}, {40, 0}, {460, 90});
  dlg->buttonConfirmNo = Button(box, "NoButton", "Cancel", kMuted, {0.0f, 0.0f}, {50, 50}, {330, 130}, 44);
  dlg->buttonConfirmYes = Button(box, "YesButton", "Tm_Reset", kOrange, {1.0f, 0.0f}, {-50, 50}, {330, 130}, 44);
  dlg->objConfirm = confirm;
  dlg->objConfirmDialog = box;
  // The mark and the count form one object, so both vanish together when the message has no ticket
  // amount to show.
  dlg->hideObjNoTickets = {tk};
  confirm->SetActive(false);

  // The ticket count, shown while tickets are spent or received.
  engine::GameObject* tickets = MakePanel(panel, "TicketArea", {0.1f, 0.13f, 0.22f, 0.85f}, "rounded");
  PlaceAt(tickets, {0.0f, 1.0f}, {40, -34}, {220, 96});
  MakeTicketMark(tickets, "Icon", {0.0f, 0.5f}, {14, 0}, {70, 80}, {0.1f, 0.13f, 0.22f, 1.0f});
  dlg->textTickets = Left(Label(tickets, "Tickets", "", 40, kWhite, {0.0f, 0.5f}, {90, 0}, {120, 80}));
  dlg->objTicketArea = tickets;
}

// ---- past tournaments -----------------------------------------------------------------------------

namespace {

// One cell of the past tournament grid: star, number and best result on a pressable card. The star
// is set directly and not stored in the cell, so it looks the same on every cell; only the number
// and the best value change. The cell starts at the top left corner, and the grid is responsible
// for its final place.
PastTMSelectCellButton* MakePastCell(engine::RectTransform* content) {
  engine::Image* base = engine::ui::CreateImage(content->transform(), "PastTM", kCard, "rounded");
  engine::ui::PlaceAt(base->rectTransform(), {0, 1}, {0, 0}, {176, 196});
  engine::GameObject* g = base->gameObject();
  auto* b = g->AddComponent<engine::Button>();
  b->targetGraphic = base;
  auto* cell = g->AddComponent<PastTMSelectCellButton>();
  cell->button = g->AddComponent<UiButton>();
  UiText* mark = Label(g, "Mark", "", 30, kOrange, {0.5f, 1.0f}, {0, -10}, {170, 40});
  mark->SetText("★");
  cell->textNumber = Label(g, "Number", "", 54, kInk, {0.5f, 1.0f}, {0, -44}, {170, 70});
  engine::GameObject* best = MakePanel(g, "BestBand", {0.9f, 0.93f, 0.98f, 1}, "rounded");
  PlaceAt(best, {0.5f, 0.0f}, {0, 12}, {152, 44});
  Left(Label(best, "BestCaption", "LevelSelect_Best", 22, kMuted, {0.0f, 0.5f}, {12, 0}, {80, 40}, "NotoSansRegular"));
  cell->textBest = Right(Label(best, "BestValue", "", 28, kInk, {1.0f, 0.5f}, {-12, 0}, {60, 40}));
  return cell;
}

}  // namespace

// Same frame size as the tournament dialog, but the body is a paged grid whose cells come from
// MakePastCell. The controller receives the range text, the covers and the grid parts, and fills
// them after loading.
void BuildPastTMSelectScene(engine::Scene& /*scene*/) {
  engine::GameObject* panel = nullptr;
  const glm::vec2 size{1000, 1560};
  auto* dlg = DialogFrame<TMSelectDialogController>("PastTMSelectDialog", size, "Title_PastTM", &panel);
  engine::GameObject* header = MakePanel(panel, "Header", kCard, "rounded");
  PlaceAt(header, {0.5f, 1.0f}, {0, -164}, {size.x - 60, 150});
  // One line, made smaller where the language's caption is long.
  UiText* caption = Left(Label(header, "Caption", "PastTM_Caption", 28, kMuted, {0.0f, 1.0f}, {36, -16}, {880, 40},
                               "NotoSansRegular"));
  caption->resizeTextForBestFit = true;
  // Best fit may also enlarge a text, so its upper limit is set to the caption's own size and it
  // can only shrink.
  caption->resizeTextMaxSize = 28;
  dlg->textRange = Left(Label(header, "Range", "", 60, kHeader, {0.0f, 0.0f}, {36, 14}, {560, 80}));
  PagedGrid(panel, dlg, 330, MakePastCell);
  dlg->objConnectingCover = MakePanel(panel, "ConnectingCover", {1, 1, 1, 0.55f});
  Stretch(dlg->objConnectingCover, 0, 0, 0, 150);
  // The text is a child of the cover, so switching the cover off hides both. The error below
  // belongs to the panel and can be shown without the cover.
  dlg->textConnecting = Label(dlg->objConnectingCover, "Connecting", "Connecting", 44, kMuted, {0.5f, 0.5f}, {0, 0},
                              {900, 80});
  dlg->textError = Label(panel, "Error", "Tm_Error", 36, kRed, {0.5f, 0.5f}, {0, 0}, {900, 120});
  if (auto* t = dlg->textError->GetComponent<engine::Text>()) t->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
}

// Ties the names to the builders. Nothing is built here; a builder runs when its scene is loaded.
void RegisterTournamentScenes() {
  engine::SceneManager::Register(kTournamentSceneName, BuildTournamentScene);
  engine::SceneManager::Register(kPastTMSelectSceneName, BuildPastTMSelectScene);
}

}  // namespace kelvo
