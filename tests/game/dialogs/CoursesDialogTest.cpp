// The course select dialog over the real title: the course cards with their stars and strokes,
// the holes view with its locks, closing back to the list, a hole chosen (the title then starts
// course mode), and the course board's ranking opened over the dialog.
#include "DialogsFixture.h"
#include "game/dialogs/CourseButtonItemCell.h"
#include "game/dialogs/CoursesDialogController.h"
#include "game/dialogs/RankingtDialogController.h"

namespace kelvo::test {
namespace {

class CoursesDialog : public DialogsFixture {
 protected:
  CoursesDialogController* OpenCourses() {
    EXPECT_TRUE(title->buttonCourses->Press());
    return WaitOpen<CoursesDialogController>(kCoursesDialogSceneName);
  }
  static CourseButtonItemCell* Card(CoursesDialogController* d, int course) {
    for (CourseButtonItemCell* c : d->cells())
      if (c->courseNumber == course) return c;
    return nullptr;
  }
};

TEST_F(CoursesDialog, CardsShowEachCourseAndAHoleChosenStartsCourseMode) {
  for (int h = 1; h <= 9; ++h) dm->ClearCourseHole(1, h, 3, 2);
  for (int h = 1; h <= 3; ++h) dm->ClearCourseHole(2, h, 1, 5);
  dm->UnlockCourseHole(2, 4);
  OpenTitle();
  CoursesDialogController* d = OpenCourses();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::CoursesDialog);
  ASSERT_EQ(d->cells().size(), 5u);
  struct Row {
    int course;
    const char* stars;
    const char* strokes;
  };
  for (const Row& r : {Row{1, "27 (100%)", "18"}, Row{2, "3 (11.1%)", "15"}, Row{3, "0 (0.0%)", "0"}}) {
    CourseButtonItemCell* c = Card(d, r.course);
    ASSERT_NE(c, nullptr) << r.course;
    EXPECT_EQ(Text(c->textStars), r.stars) << r.course;
    EXPECT_EQ(Text(c->textStrokes), r.strokes) << r.course;
    EXPECT_EQ(Text(c->textHoles), "9");
    EXPECT_EQ(Text(c->textName), DataManager::GetCourseName(r.course));
  }
  // Course 3 shows three difficulty marks.
  int marks = 0;
  for (engine::Transform* m : Card(d, 3)->objDifficulty->transform()->children()) marks += m->gameObject()->activeSelf();
  EXPECT_EQ(marks, DataManager::GetCourseDifficulty(3));
  EXPECT_EQ(Text(d->textTotalScore), CoursesDialogController::TotalScoreText(dm->GetTotalScoreCourseMode()));
  EXPECT_EQ(Text(d->textRank), "---");  // no user id

  // Course 2's holes: 1 to 4 open, 5 to 9 locked; only its card stays, not pressable.
  ASSERT_TRUE(Card(d, 2)->button->Press());
  EXPECT_EQ(dm->selectedCourseNumber, 2);
  EXPECT_TRUE(Shown(d->objHolesArea));
  ASSERT_EQ(d->holeCells().size(), 9u);
  for (LevelSelectCellButton* h : d->holeCells()) EXPECT_EQ(h->isLocked, h->holeNumber > 4) << h->holeNumber;
  EXPECT_EQ(d->holeCells()[0]->stars, 1);
  EXPECT_FALSE(Shown(Card(d, 1)->gameObject()));
  EXPECT_FALSE(Card(d, 2)->button->interactable);
  EXPECT_TRUE(Shown(d->objBackImage));

  // Close from the title's holes view goes back to the list; a hole is chosen from there again.
  ASSERT_TRUE(d->buttonClose->Press());
  EXPECT_EQ(dm->selectedCourseNumber, 0);
  EXPECT_EQ(d->state(), DialogBaseController::State::Open);
  EXPECT_FALSE(Shown(d->objHolesArea));
  EXPECT_TRUE(Shown(Card(d, 1)->gameObject()));
  ASSERT_TRUE(Card(d, 2)->button->Press());
  Seconds(0.1f);
  ASSERT_TRUE(d->holeCells()[3]->button->Press());
  EXPECT_TRUE(dm->flagGoGame);
  EXPECT_EQ(dm->currentCourseNumber, 2);
  EXPECT_EQ(dm->currentCourseHoleNbr, 4);
  ASSERT_TRUE(e.RunUntil([this] { return GameLoaded(); }, 3.0f));
  EXPECT_TRUE(dm->isCourse);
  EXPECT_EQ(engine::SceneManager::GetSceneByName(kCoursesDialogSceneName), nullptr);
}

TEST_F(CoursesDialog, ANeverPlayedCourseHasOnlyHoleOneOpenAndTheBoardOpensOverTheDialog) {
  OpenTitle();
  CoursesDialogController* d = OpenCourses();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(Card(d, 5)->button->Press());
  for (LevelSelectCellButton* h : d->holeCells()) EXPECT_EQ(h->isLocked, h->holeNumber != 1) << h->holeNumber;

  ASSERT_TRUE(d->buttonLB->Press());
  EXPECT_TRUE(dm->isLBForCourse);
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::RankList);
  EXPECT_FALSE(d->IsInputOn());
  auto* board = WaitOpen<RankingtDialogController>(kRankListSceneName);
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->isForCourse);
  ASSERT_TRUE(board->buttonClose->Press());
  ASSERT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName(kRankListSceneName) == nullptr; }, 3.0f));
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::CoursesDialog);
  EXPECT_TRUE(d->IsInputOn());
  EXPECT_EQ(d->state(), DialogBaseController::State::Open);
}

}  // namespace
}  // namespace kelvo::test
