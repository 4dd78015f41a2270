// The scenes of the course select dialog ("CoursesDialog") and the ranking screen ("RankList").
#include <fmt/format.h>

#include "engine/core/Scene.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuilder.h"
#include "game/dialogs/CourseButtonItemCell.h"
#include "game/dialogs/CoursesDialogController.h"
#include "game/scenes/DialogParts.h"
#include "game/scenes/DialogScenes.h"
#include "game/dialogs/RankingtDialogController.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

using namespace dialog_parts;

namespace {

// Marks built on a course card. At 40 units apart they take 200 of the 220 units their row is
// wide, so a sixth would not fit.
constexpr int kMaxDifficultyMarks = 5;

// The pressable white card with a button on it.
engine::GameObject* PressableCard(engine::RectTransform* content, const char* name, glm::vec2 size, UiButton** out) {
  engine::Image* base = engine::ui::CreateImage(content->transform(), name, kWhite, "rounded");
  engine::ui::PlaceAt(base->rectTransform(), {0.5f, 1}, {0, 0}, size);
  // Slicing keeps the rounded corners at their own size while the middle stretches to the card's
  // width.
  base->type = engine::ImageType::Sliced;
  engine::GameObject* g = base->gameObject();
  auto* b = g->AddComponent<engine::Button>();
  b->targetGraphic = base;
  *out = g->AddComponent<UiButton>();
  return g;
}

// Builds one course card with its values left blank; the cell's fields point at the labels for the
// dialog to fill in. The texts are placed by hand, so a change of the card's width of 900 means
// checking the columns against each other.
CourseButtonItemCell* MakeCourseCard(engine::RectTransform* content) {
  UiButton* button = nullptr;
  engine::GameObject* g = PressableCard(content, "CourseCard", {900, 184}, &button);
  auto* cell = g->AddComponent<CourseButtonItemCell>();
  cell->button = button;
  // Placed by the anchor's corner.
  engine::GameObject* disc = MakePanel(g, "NumberDisc", kHeader, "circle");
  // The disc covers 28 to 152 from the card's left edge, which leaves 24 units before the name at
  // 176.
  PlaceAt(disc, {0.0f, 0.5f}, {28, 0}, {124, 124});
  cell->textNumber = Label(disc, "Number", "", 64, kWhite, {0.5f, 0.5f}, {0, 2}, {110, 100});
  cell->textName = Label(g, "Name", "", 44, kInk, {0.0f, 1.0f}, {176, -24}, {400, 66});
  Align(cell->textName, engine::TextAnchor::MiddleLeft);
  // The largest size equals the label's own, so best fit can shrink a long course name but not
  // enlarge a short one.
  cell->textName->resizeTextForBestFit = true;
  cell->textName->resizeTextMaxSize = 44;
  // Difficulty: a caption and up to five marks, of which the course's first ones show.
  UiText* diffCap = Label(g, "DifficultyCaption", "Courses_Difficulty", 24, kMuted, {0.0f, 0.0f}, {176, 32},
                          {170, 44}, "NotoSansRegular");
  Align(diffCap, engine::TextAnchor::MiddleLeft);
  diffCap->resizeTextForBestFit = true;
  diffCap->resizeTextMaxSize = 24;
  engine::GameObject* marks = MakeChild(g, "Difficulty");
  PlaceAt(marks, {0.0f, 0.0f}, {352, 32}, {220, 44});
  for (int i = 0; i < kMaxDifficultyMarks; ++i) {
    UiText* m = Label(marks, fmt::format("Mark{}", i + 1).c_str(), "", 34, kOrange, {0.0f, 0.5f}, {40.0f * i, 0},
                      {40, 44});
    // The symbol is written directly and the label gets an empty key, because a diamond needs no
    // translation.
    m->SetText("\u25C6");
  }
  // The cell receives the parent of the marks and reaches them as its children, so other objects
  // should not be put under it.
  cell->objDifficulty = marks;
  // The numbers at the right: holes, stars, strokes.
  auto stat = [&](const char* name, const char* key, float y, UiText** out) {
    // Measured from the right edge, the value covers 26 to 192 and the caption 196 to 316. The
    // caption thus begins at 584 from the left, just past the name, which ends at 576.
    UiText* cap = Label(g, (std::string(name) + "Caption").c_str(), key, 24, kMuted, {1.0f, 0.5f}, {-196, y},
                        {120, 40}, "NotoSansRegular");
    Align(cap, engine::TextAnchor::MiddleRight);
    cap->resizeTextForBestFit = true;
    cap->resizeTextMaxSize = 24;
    *out = Label(g, name, "", 32, kInk, {1.0f, 0.5f}, {-26, y}, {166, 44});
    Align(*out, engine::TextAnchor::MiddleRight);
  };
  // Steps of 52 with labels 44 high leave 8 units between the three lines.
  stat("Holes", "Courses_Holes", 52, &cell->textHoles);
  stat("Stars", "Courses_Stars", 0, &cell->textStars);
  stat("Strokes", "LevelSelect_Strokes", -52, &cell->textStrokes);
  return cell;
}

// Builds one blank ranking row. Across its 900 units the rank takes 16 to 166, the name 186 to 616
// and the score 622 to 872, so a wider column would run into its neighbour.
RankRow* MakeRankRow(engine::RectTransform* content) {
  engine::Image* base = engine::ui::CreateImage(content->transform(), "Row", kWhite, "rounded");
  engine::ui::PlaceAt(base->rectTransform(), {0.5f, 1}, {0, 0}, {900, 94});
  engine::GameObject* g = base->gameObject();
  auto* row = g->AddComponent<RankRow>();
  row->imgBase = base;
  row->textRank = Label(g, "Rank", "", 40, kInk, {0.0f, 0.5f}, {16, 0}, {150, 80});
  row->textName = Label(g, "Name", "", 36, kInk, {0.0f, 0.5f}, {186, 0}, {430, 80}, "NotoSansRegular");
  Align(row->textName, engine::TextAnchor::MiddleLeft);
  row->textName->resizeTextForBestFit = true;
  row->textName->resizeTextMaxSize = 36;
  row->textScore = Label(g, "Score", "", 38, kInk, {1.0f, 0.5f}, {-28, 0}, {250, 80});
  Align(row->textScore, engine::TextAnchor::MiddleRight);
  return row;
}

// Makes a button and places it in one step. The caption size is fixed at 40; a caller with a long
// caption turns on best fit afterwards, as the leaderboard button does.
UiButton* WideButton(engine::GameObject* parent, const char* name, const char* key, glm::vec2 anchor, glm::vec2 pos,
                     glm::vec2 size, glm::vec4 color) {
  UiButton* b = MakeButton(parent, name, key, 40, color);
  PlaceAt(b->gameObject(), anchor, pos, size);
  return b;
}

}  // namespace

// Lays out the course dialog and fills the controller's fields. No cards are made here: the
// controller gets the functions that make them, together with the containers they go into.
void BuildCoursesDialogScene(engine::Scene& /*scene*/) {
  engine::GameObject* panel = nullptr;
  const glm::vec2 size{1000, 1560};
  // DialogFrame also sets panel, which is null until then, so this has to come before anything is
  // placed on the panel.
  auto* dlg = DialogFrame<CoursesDialogController>("CoursesDialog", size, "Title_Courses", &panel);
  dlg->canvGpPanel = panel->GetComponent<UiGroup>();
  // The close button shows "x", or a back arrow in the holes view opened from the title.
  engine::GameObject* close = dlg->buttonClose->gameObject();
  if (engine::Transform* x = close->transform()->Find("X")) dlg->objCloseImage = x->gameObject();
  UiText* back = Label(close, "Back", "", 56, kWhite, {0.5f, 0.5f}, {-3, 2}, {90, 90});
  back->SetText("\u25C0");
  dlg->objBackImage = back->gameObject();
  // Both signs sit on the same button, so one must start hidden or they would be drawn over each
  // other.
  dlg->objBackImage->SetActive(false);

  // Header: course-mode rank, total score, the leaderboard button (placed by the anchor's corner).
  engine::GameObject* header = MakePanel(panel, "Header", kWhite, "rounded");
  // The header is 940 wide, a margin of 30 on both sides, and ends 364 below the panel's top; the
  // list area starts at 390.
  PlaceAt(header, {0.5f, 1.0f}, {0, -164}, {size.x - 60, 200});
  UiText* rankCap = Label(header, "RankCaption", "Title_RankCaption", 28, kMuted, {0.0f, 1.0f}, {40, -26}, {260, 44},
                          "NotoSansRegular");
  Align(rankCap, engine::TextAnchor::MiddleLeft);
  // Rank takes 40 to 300, the score 320 to 600 and the button 610 to 910 of the header's 940
  // units.
  dlg->textRank = Label(header, "Rank", "", 52, kHeader, {0.0f, 0.0f}, {40, 30}, {260, 90});
  Align(dlg->textRank, engine::TextAnchor::MiddleLeft);
  UiText* scoreCap = Label(header, "ScoreCaption", "Score", 28, kMuted, {0.0f, 1.0f}, {320, -26}, {280, 44},
                           "NotoSansRegular");
  Align(scoreCap, engine::TextAnchor::MiddleLeft);
  dlg->textTotalScore = Label(header, "TotalScore", "", 52, kHeader, {0.0f, 0.0f}, {320, 30}, {280, 90});
  Align(dlg->textTotalScore, engine::TextAnchor::MiddleLeft);
  dlg->buttonLB = WideButton(header, "LeaderboardButton", "Courses_Leaderboard", {1.0f, 0.5f}, {-30, 0}, {300, 120},
                             kOrange);
  if (UiText* t = dlg->buttonLB->gameObject()->GetComponentInChildren<UiText>()) {
    t->resizeTextForBestFit = true;
    // Below the 40 that WideButton sets, so even a short caption is drawn slightly smaller on this
    // narrower button.
    t->resizeTextMaxSize = 38;
  }

  // The list of courses, and the holes view over its lower part.
  engine::GameObject* area = MakeChild(panel, "ListArea");
  Stretch(area, 30, 30, 30, 390);
  dlg->contentCourses = ScrollGrid(area, &dlg->rectScrollView);
  dlg->makeCourseCell = MakeCourseCard;
  // The step from card to card: the cards are 184 high, so 16 units stay free between them. Keep
  // it above the size given in MakeCourseCard.
  dlg->courseCellHeight = 200.0f;
  engine::GameObject* holes = MakeChild(area, "HolesArea");
  // The holes begin 232 below the top of the list area, which leaves one course card of 184
  // visible above them.
  Stretch(holes, 20, 20, 20, 232);
  holes->SetActive(false);
  dlg->objHolesArea = holes;
  dlg->contentHoles = holes->GetComponent<engine::RectTransform>();
  dlg->makeHoleCell = MakeLevelCell;
  dlg->holeCellSize = {184, 208};
  dlg->holeColumns = 5;
}

// Lays out the ranking screen from top to bottom and hands its parts to the controller. Rows are
// made later through makeRow. Several parts share a place, such as the name button and its input
// field, so the controller has to switch them by their objects.
void BuildRankListScene(engine::Scene& /*scene*/) {
  engine::GameObject* panel = nullptr;
  const glm::vec2 size{1000, 1560};
  auto* dlg = DialogFrame<RankingtDialogController>("RankListDialog", size, "Title_Ranking", &panel);
  // Over the dialog that opened it (the course dialog).
  if (auto* canvas = dlg->gameObject()->GetComponent<engine::Canvas>()) canvas->sortingOrder = 520;

  engine::GameObject* heading = MakePanel(panel, "CourseHeading", kGreen, "rounded");
  PlaceAt(heading, {0.5f, 1.0f}, {0, -150}, {380, 58});
  Label(heading, "Text", "Rank_CourseHeading", 32, kWhite, {0.5f, 0.5f}, {0, 0}, {360, 52});
  dlg->objCourseHeading = heading;

  // The player's card: name (tap to edit) and total score. Placed by the anchor's corner.
  engine::GameObject* card = MakePanel(panel, "PlayerCard", kWhite, "rounded");
  // The vertical positions form a chain: the heading ends at 208, the card covers 222 to 462, the
  // notes 486 to 526, the buttons 566 to 662, and the list starts at 684. Making one taller means
  // moving those below it.
  PlaceAt(card, {0.5f, 1.0f}, {0, -222}, {size.x - 60, 240});
  UiText* nameCap = Label(card, "NameCaption", "Rank_Name", 26, kMuted, {0.0f, 1.0f}, {40, -22}, {300, 40},
                          "NotoSansRegular");
  Align(nameCap, engine::TextAnchor::MiddleLeft);
  UiButton* nameButton = MakeButton(card, "NameButton", "", 40, {0.9f, 0.93f, 0.98f, 1});
  PlaceAt(nameButton->gameObject(), {0.0f, 1.0f}, {30, -68}, {560, 92});
  // The button's own caption is switched off because the player's name has a separate label,
  // aligned left and shrinking to fit.
  if (auto* t = nameButton->gameObject()->transform()->Find("Text")) t->gameObject()->SetActive(false);
  dlg->buttonName = nameButton;
  dlg->textName = Label(nameButton->gameObject(), "Name", "", 40, kInk, {0.0f, 0.5f}, {24, 0}, {460, 76});
  Align(dlg->textName, engine::TextAnchor::MiddleLeft);
  dlg->textName->resizeTextForBestFit = true;
  // Over the name button, shown only while the name is edited.
  engine::InputField* input = engine::ui::CreateInputField(card->transform(), "NameInput", "");
  // The same corner, offset and size as the name button, so the field covers it exactly and the
  // name does not jump when editing starts.
  PlaceAt(input->gameObject(), {0.0f, 1.0f}, {30, -68}, {560, 92});
  // While the field has the keyboard it wears a blue frame round the light inside the name
  // button had, so the player sees where the typing goes.
  if (auto* img = input->GetComponent<engine::Image>()) {
    img->color = kHeader;
    img->SetSprite(engine::Sprite::BuiltIn("rounded"));
    img->type = engine::ImageType::Sliced;
  }
  engine::Image* inside = engine::ui::CreateImage(input->transform(), "Inside", kWhite, "rounded");
  // An inset of 5 on all sides lets the blue behind show as a frame 5 units wide.
  inside->rectTransform()->Stretch(5, 5, 5, 5);
  inside->type = engine::ImageType::Sliced;
  // Touches pass through the white area to the input field; otherwise it would catch taps meant
  // for the field.
  inside->raycastTarget = false;
  // Siblings are drawn in order, so the white area goes first; left last, it would hide the texts.
  inside->transform()->SetSiblingIndex(0);
  // The typed text is drawn by a game label, which has the fonts of every language.
  if (engine::Transform* plain = input->transform()->Find("Text")) plain->gameObject()->SetActive(false);
  UiText* typed = Label(input->gameObject(), "Typed", "", 40, kInk, {0.0f, 0.5f}, {24, 0}, {500, 76});
  Align(typed, engine::TextAnchor::MiddleLeft);
  if (auto* t = typed->GetComponent<engine::Text>()) {
    // A long name stays on one line while it is typed instead of wrapping out of the field.
    t->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    input->textComponent = t;
  }
  dlg->inputName = input;
  // Hidden at the start so that the name button beneath it can be seen and tapped.
  input->gameObject()->SetActive(false);
  UiText* note = Label(card, "NameNote", "Rank_NameNote", 24, kMuted, {0.0f, 0.0f}, {40, 18}, {860, 50},
                       "NotoSansRegular");
  Align(note, engine::TextAnchor::MiddleLeft);
  note->resizeTextForBestFit = true;
  note->resizeTextMaxSize = 24;
  dlg->objNameNote = note->gameObject();
  UiText* scoreCap = Label(card, "ScoreCaption", "Rank_YourScore", 26, kMuted, {1.0f, 1.0f}, {-40, -22}, {300, 40},
                           "NotoSansRegular");
  Align(scoreCap, engine::TextAnchor::MiddleRight);
  // The score reaches from 600 to 900 on the card and the name button ends at 590, so neither can
  // grow towards the other.
  dlg->textTotalScore = Label(card, "TotalScore", "", 52, kHeader, {1.0f, 1.0f}, {-40, -70}, {300, 88});
  Align(dlg->textTotalScore, engine::TextAnchor::MiddleRight);

  // This note and the next have the same position and size, so they would overlap if shown
  // together. Both objects go to the controller, which can then choose one.
  UiText* noteLevel = Label(panel, "NoteLevel", "Rank_NoteLevel", 24, kMuted, {0.5f, 1.0f}, {0, -486}, {900, 40},
                            "NotoSansRegular");
  noteLevel->resizeTextForBestFit = true;
  noteLevel->resizeTextMaxSize = 24;
  dlg->objNoteLevel = noteLevel->gameObject();
  UiText* noteCourse = Label(panel, "NoteCourse", "Rank_NoteCourse", 24, kMuted, {0.5f, 1.0f}, {0, -486}, {900, 40},
                             "NotoSansRegular");
  noteCourse->resizeTextForBestFit = true;
  noteCourse->resizeTextMaxSize = 24;
  dlg->objNoteCourse = noteCourse->gameObject();

  // Centres at -225 and 225 with a width of 430 leave 20 units between the two buttons.
  dlg->buttonTop100 = WideButton(panel, "Top100Button", "Rank_Top100", {0.5f, 1.0f}, {-225, -566}, {430, 96}, kOrange);
  dlg->buttonMyRank = WideButton(panel, "MyRankButton", "Rank_MyRank", {0.5f, 1.0f}, {225, -566}, {430, 96}, kOrange);
  dlg->imgTop100 = dlg->buttonTop100->GetComponent<engine::Image>();
  dlg->imgMyRank = dlg->buttonMyRank->GetComponent<engine::Image>();

  engine::GameObject* area = MakeChild(panel, "ListArea");
  Stretch(area, 30, 30, 30, 684);
  dlg->contentRows = ScrollGrid(area, &dlg->rectScrollView);
  dlg->makeRow = MakeRankRow;
  // Rows are 94 high, so a step of 100 leaves 6 units between them.
  dlg->rowHeight = 100.0f;
  UiText* connecting = Label(area, "Connecting", "Rank_Connecting", 40, kMuted, {0.5f, 0.5f}, {0, 0}, {800, 80});
  dlg->objConnecting = connecting->gameObject();
  UiText* error = Label(area, "Error", "Rank_Error", 36, {0.8f, 0.2f, 0.2f, 1}, {0.5f, 0.5f}, {0, 0}, {820, 200},
                        "NotoSansRegular");
  // Wrapping keeps a long error message inside its 820 units of width; the height of 200 leaves
  // room for several lines.
  if (auto* t = error->GetComponent<engine::Text>()) t->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
  dlg->objError = error->gameObject();
}

}  // namespace kelvo
