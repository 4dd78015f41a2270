#pragma once
// CoursesDialogController: the course select dialog (scene "CoursesDialog"). Two views: the
// list of the five courses as cards (name, difficulty, holes, stars, strokes), and, once a
// course is picked, that course's hole buttons. Picking a hole marks it to be played
// (currentCourseNumber, currentCourseHoleNbr, flagGoGame) and closes; the opener starts it in
// course mode. The header shows the course-mode rank and total score, and its leaderboard
// button opens the course board's ranking ("RankList") over the dialog.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/time/TaskTypes.h"
#include "game/core/GameServices.h"
#include "game/ui/DialogBaseController.h"

namespace engine {
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace kelvo {

class CourseButtonItemCell;
class LevelSelectCellButton;
class UiButton;
class UiGroup;
class UiText;

class CoursesDialogController : public DialogBaseController {
 public:
  GameServices services;  // the game\'s services, given when the dialog is opened
  bool isShown = false;

  UiText* textRank = nullptr;
  UiText* textTotalScore = nullptr;
  UiButton* buttonLB = nullptr;
  UiButton* buttonClose = nullptr;
  engine::GameObject* objCloseImage = nullptr;  // "x" on the close button
  engine::GameObject* objBackImage = nullptr;   // the back arrow on the same button
  UiGroup* canvGpPanel = nullptr;               // the dialog's own panel, faded under the ranking
  // The course list: a scroll view with the cards stacked from the top.
  engine::ScrollRect* rectScrollView = nullptr;
  engine::RectTransform* contentCourses = nullptr;
  std::function<CourseButtonItemCell*(engine::RectTransform* content)> makeCourseCell;
  float courseCellHeight = 200.0f;
  // The holes view under the selected course's card.
  engine::GameObject* objHolesArea = nullptr;
  engine::RectTransform* contentHoles = nullptr;
  std::function<LevelSelectCellButton*(engine::RectTransform* content)> makeHoleCell;
  glm::vec2 holeCellSize{184, 208};
  int32_t holeColumns = 5;

  void DoStartDialog() override;
  void Draw() override;
  void DoDialogShown() override;
  void CallbackOnClicked(CourseButtonItemCell* cell);
  void CallbackOnHoleClicked(int32_t holeNumber);
  void OnClickClose();
  void OnClickLB();

  const std::vector<CourseButtonItemCell*>& cells() const { return cells_; }
  const std::vector<LevelSelectCellButton*>& holeCells() const { return holeCells_; }
  bool IsRankingOpen() const { return rankingOpen_; }

  // "{0} ({1}%)": the stars of a course of `holes` holes and their share of all its stars.
  static std::string StarsText(int32_t stars, int32_t holes);
  // The course-mode total score as thousandths: 45900 reads "45.900"; 0 reads "0.000".
  static std::string TotalScoreText(int32_t score);

  void OnDestroy() override;

 private:
  void RequestRank();
  void BuildCourseList();
  void SwitchView();
  void BuildHoleButtons();
  void LayOutCourses();
  void ScrollToTop();
  std::vector<CourseButtonItemCell*> cells_;
  std::vector<LevelSelectCellButton*> holeCells_;
  bool rankingOpen_ = false;
  int rankLoadedConnection_ = 0;
  engine::TimerHandle idScrollTop_;
};

}  // namespace kelvo
