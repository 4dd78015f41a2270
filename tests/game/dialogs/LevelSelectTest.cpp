// The level select over the real title: pages and their header, the level buttons, choosing a
// level (the title then starts it) and the scroll to the current level.
#include "DialogsFixture.h"

namespace kelvo::test {
namespace {

// One page of the level select with its cleared levels and the texts expected for them. The page
// counts from 0 while the ranges shown count from 1, so page 4 is "401 - 500".
struct PageCase {
  const char* name;
  int32_t page;
  int32_t threeStarLevels;  // levels from the page's first on, cleared with 3 stars
  int32_t oneStarLevels;    // the levels after those, cleared with 1 star
  const char* levelRange;
  bool prevShown, nextShown;
  const char* prevRange;
  const char* nextRange;
  const char* stars;
};

class LevelSelectPages : public DialogsFixture, public ::testing::WithParamInterface<PageCase> {};

TEST_P(LevelSelectPages, HeaderPageButtonsAndSums) {
  const PageCase& c = GetParam();
  // Index of the page's first level, counted from 0 as ClearLevel takes it; the cells show it as
  // first + 1. Levels are opened up to the page's end, for page 9 up to 1000, so none on the page
  // is locked.
  const int32_t first = c.page * 100;
  OpenLevels(std::min(1000, first + 100));
  int32_t strokes = 0;
  for (int32_t i = 0; i < c.threeStarLevels; ++i) {
    // Strokes cycle through 2, 3 and 4, so the sum differs from a plain multiple of the count: 50
    // levels give 16 * 9 + 2 + 3 = 149.
    dm->ClearLevel(first + i, 3, 2 + i % 3);
    strokes += 2 + i % 3;
  }
  for (int32_t i = 0; i < c.oneStarLevels; ++i) {
    dm->ClearLevel(first + c.threeStarLevels + i, 1, 5);
    strokes += 5;
  }
  // Set before the dialog opens, because the dialog is expected to start on the page kept in the
  // player data.
  dm->playerData.currentLevelPage = c.page;
  OpenTitle();
  auto* d = OpenLevelSelect();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->maxPage, 10);
  EXPECT_EQ(Text(d->textLevelRange), c.levelRange);
  EXPECT_EQ(Shown(d->objPrevButton), c.prevShown);
  EXPECT_EQ(Shown(d->objNextButton), c.nextShown);
  // The text of a hidden button is not checked; those cases leave the range empty.
  if (c.prevShown) { EXPECT_EQ(Text(d->textPrevPageRange), c.prevRange); }
  if (c.nextShown) { EXPECT_EQ(Text(d->textNextPageRange), c.nextRange); }
  EXPECT_EQ(Text(d->textStarsInPage), c.stars);
  EXPECT_EQ(Text(d->textStrokesInPage), std::to_string(strokes));
  EXPECT_EQ(Text(d->textTotalScore), LevelSelectDialogController::TotalScoreText(dm->GetTotalScore4()));
  ASSERT_EQ(d->cells().size(), 100u);
  EXPECT_EQ(d->cells().front()->holeNumber, first + 1);
  EXPECT_EQ(d->cells().back()->holeNumber, first + 100);
}

// A page holds at most 300 stars. Three levels with 3 stars and two with 1 give 11, or 3.7%; 50
// with 3 stars give 150, or 50.0%. The full page is written "100%", without a decimal.
INSTANTIATE_TEST_SUITE_P(
    Pages, LevelSelectPages,
    ::testing::Values(PageCase{"FirstHalfTheStars", 0, 50, 0, "1 - 100", false, true, "", "101 - 200", "150 (50.0%)"},
                      PageCase{"FirstFewStars", 0, 3, 2, "1 - 100", false, true, "", "101 - 200", "11 (3.7%)"},
                      PageCase{"MiddleNoStars", 4, 0, 0, "401 - 500", true, true, "301 - 400", "501 - 600", "0 (0.0%)"},
                      PageCase{"LastAllStars", 9, 100, 0, "901 - 1000", true, false, "801 - 900", "", "300 (100%)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The score packs stars * 10000 plus a rest below 10000. The rest is printed as a plain number,
// neither padded nor trimmed: 300005 gives "30.5", not "30.0005", and 39990 keeps its last zero as
// "3.9990".
TEST(LevelSelectTexts, TotalScoreIsStarsDotTheRestInPlainDecimal) {
  EXPECT_EQ(LevelSelectDialogController::TotalScoreText(0), "0");
  EXPECT_EQ(LevelSelectDialogController::TotalScoreText(30 * 10000 + 5), "30.5");
  EXPECT_EQ(LevelSelectDialogController::TotalScoreText(3 * 10000 + 9990), "3.9990");
  EXPECT_EQ(LevelSelectDialogController::StarsText(299, 300), "299 (99.7%)");
}

TEST_F(DialogsFixture, LockedLevelsShowNothingAndCannotBePressedAnOpenOneIsPlayedFromTheTitle) {
  // Levels 1 to 4 are open and the first two are cleared, since ClearLevel counts from 0. That
  // makes level 3 open but unplayed and level 5 the first locked one.
  OpenLevels(4);
  dm->ClearLevel(0, 3, 2);
  dm->ClearLevel(1, 1, 6);
  OpenTitle();
  auto* d = OpenLevelSelect();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::Select);

  // Cleared, open and locked buttons.
  LevelSelectCellButton* cleared = d->CellOf(1);
  LevelSelectCellButton* open = d->CellOf(3);
  LevelSelectCellButton* locked = d->CellOf(5);
  ASSERT_TRUE(cleared && open && locked);
  EXPECT_EQ(Text(cleared->textBestValue), "2");
  // Counts the stars that are visible in the hierarchy, not the entries of imgStars, which also
  // holds the hidden ones.
  EXPECT_EQ(std::count_if(cleared->imgStars.begin(), cleared->imgStars.end(), Shown), 3);
  EXPECT_EQ(std::count_if(d->CellOf(2)->imgStars.begin(), d->CellOf(2)->imgStars.end(), Shown), 1);
  EXPECT_EQ(Text(open->textBestValue), "-");
  EXPECT_EQ(std::count_if(open->imgStars.begin(), open->imgStars.end(), Shown), 0);
  EXPECT_TRUE(locked->isLocked);
  EXPECT_EQ(Text(locked->textNumber), "5");
  EXPECT_FALSE(Shown(locked->textBestValue->gameObject()));
  EXPECT_EQ(std::count_if(locked->imgStars.begin(), locked->imgStars.end(), Shown), 0);

  // A locked level: nothing happens.
  EXPECT_FALSE(locked->button->Press());
  locked->OnClick();
  Seconds(0.5f);
  EXPECT_EQ(d->state(), DialogBaseController::State::Open);
  EXPECT_FALSE(dm->flagGoGame);

  // An open level: chosen, the dialog closes and the title starts that hole.
  ASSERT_TRUE(open->button->Press());
  // The press only raises the flag and sets the hole. The title acts on it once the dialog is
  // closing, and the flag must be down again after the game has loaded, or the start would still
  // be pending.
  EXPECT_TRUE(dm->flagGoGame);
  EXPECT_EQ(dm->currentHoleNumber, 3);
  ASSERT_TRUE(e.RunUntil([this] { return GameLoaded(); }, 3.0f));
  EXPECT_EQ(dm->currentHoleNumber, 3);
  EXPECT_FALSE(dm->flagGoGame);
  EXPECT_EQ(engine::SceneManager::GetSceneByName(kLevelSelectSceneName), nullptr);
}

TEST_F(DialogsFixture, ClosingChoosesNothingAndPageButtonsMoveAndSaveThePage) {
  OpenLevels(250);
  OpenTitle();
  auto* d = OpenLevelSelect();
  ASSERT_NE(d, nullptr);
  d->buttonPrev->Press();  // hidden on the first page: nothing
  EXPECT_EQ(dm->GetCurrentLevelPage(), 0);
  // Goes past the hidden button to the handler itself, which must not move the page below 0.
  d->OnClickPrevButton();
  EXPECT_EQ(dm->GetCurrentLevelPage(), 0);
  ASSERT_TRUE(d->buttonNext->Press());
  ASSERT_TRUE(d->buttonNext->Press());
  EXPECT_EQ(dm->GetCurrentLevelPage(), 2);
  EXPECT_EQ(Text(d->textLevelRange), "201 - 300");
  ASSERT_EQ(d->cells().size(), 100u);
  // On page 2 index 49 is level 200 + 49 + 1 = 250, the last open one, so the lock must begin
  // exactly at the next cell.
  EXPECT_EQ(d->cells()[49]->holeNumber, 250);
  EXPECT_FALSE(d->cells()[49]->isLocked);
  EXPECT_TRUE(d->cells()[50]->isLocked);
  // Saved: a fresh load of the record holds the page.
  dm->playerData.currentLevelPage = 0;
  dm->LoadPlayerData();
  EXPECT_EQ(dm->GetCurrentLevelPage(), 2);

  ASSERT_TRUE(d->buttonClose->Press());
  // Long enough for the dialog to close and unload, and for a level started by mistake to show up
  // as a loaded game.
  Seconds(1.0f);
  EXPECT_FALSE(GameLoaded());
  EXPECT_EQ(engine::SceneManager::GetSceneByName(kLevelSelectSceneName), nullptr);
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::Title);
  EXPECT_TRUE(title->IsInputOn());
}

TEST_F(DialogsFixture, OpensScrolledToTheHighestOpenLevelWithLevelOnePulsingOnlyBeforeItsClear) {
  OpenLevels(1);
  OpenTitle();
  auto* d = OpenLevelSelect();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isLv1Popup);
  EXPECT_FLOAT_EQ(d->scroll().targetY(), 0.0f);
  // The pulse grows and shrinks again, so the largest scale over 90 frames, one and a half
  // seconds, is kept instead of looking at a single frame.
  float biggest = 1.0f;
  for (int i = 0; i < 90; ++i) {
    e.Step(1 / 60.f);
    biggest = std::max(biggest, d->CellOf(1)->transform()->localScale().x);
  }
  EXPECT_GT(biggest, 1.05f);
  d->OnClickClose();
  Seconds(1.0f);

  // Second opening on the same title: level 1 is now cleared, so it must rest at scale 1, and
  // level 87 is far enough down to need a scroll.
  OpenLevels(87);
  dm->ClearLevel(0, 2, 4);
  dm->currentHoleNumber = 0;
  d = OpenLevelSelect();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->isLv1Popup);
  EXPECT_FLOAT_EQ(d->CellOf(1)->transform()->localScale().x, 1.0f);
  auto* target = d->CellOf(87)->gameObject()->GetComponent<engine::RectTransform>();
  auto* view = d->rectScrollView->gameObject()->GetComponent<engine::RectTransform>();
  // The cell's y is negative below the top of the content, so the minus sign turns it into a
  // distance. Taking off the view height and adding two cell heights brings the cell near the
  // lower edge, and the minimum stops the scroll at the end of the content.
  const float expected = std::min(-target->anchoredPosition.y - view->rect().height + 2 * target->rect().height,
                                  d->contentCell->rect().height - view->rect().height);
  // Makes sure the case really scrolls; with an expected 0 the checks below would pass on a list
  // that never moved.
  EXPECT_GT(expected, 0.0f);
  EXPECT_NEAR(d->scroll().targetY(), expected, 0.5f);
  EXPECT_NEAR(d->contentCell->anchoredPosition.y, expected, 0.5f);
  EXPECT_TRUE(d->rectScrollView->inertia) << "back on once shown";
}

}  // namespace
}  // namespace kelvo::test
