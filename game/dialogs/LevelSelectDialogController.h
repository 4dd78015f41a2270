#pragma once
// LevelSelectDialogController: the level-select dialog (scene "LevelSelect"). It shows one page
// of 100 levels as a scrolling grid of level buttons with the page's stars and strokes and the
// player's total score; picking an open level marks it as the level to play (flagGoGame and
// currentHoleNumber) and closes, and the opener starts the hole.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "game/dialogs/DialogScroll.h"
#include "game/core/GameServices.h"
#include "game/ui/DialogBaseController.h"

namespace engine {
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace kelvo {

class DataManager;
class LevelSelectCellButton;
class UiButton;
class UiText;

class LevelSelectDialogController : public DialogBaseController {
 public:
  GameServices services;  // the game\'s services, given when the dialog is opened
  static constexpr int32_t NumOfLevelsInPage = 100;
  static constexpr int32_t MaxStarsOneLevel = 3;

  int32_t maxPage = 0;
  bool isShown = false;
  bool isLv1Popup = false;
  engine::TweenHandle idButtonPopAnime;
  LevelSelectCellButton* lvCellLv1 = nullptr;

  engine::RectTransform* contentCell = nullptr;  // the grid's content
  engine::ScrollRect* rectScrollView = nullptr;
  // Builds one level button under the grid content (the scene's template).
  std::function<LevelSelectCellButton*(engine::RectTransform* content)> makeCell;
  glm::vec2 cellSize{180, 200};  // one grid step (button and its spacing)
  int32_t columns = 5;

  UiText* textTotalScore = nullptr;
  UiText* textLevelRange = nullptr;
  UiText* textStarsInPage = nullptr;
  UiText* textStrokesInPage = nullptr;
  UiText* textPrevPageRange = nullptr;
  UiText* textNextPageRange = nullptr;
  engine::GameObject* objPrevButton = nullptr;
  engine::GameObject* objNextButton = nullptr;
  UiButton* buttonPrev = nullptr;
  UiButton* buttonNext = nullptr;
  UiButton* buttonClose = nullptr;

  void DoStartDialog() override;
  void Draw() override;
  void DoDialogShown() override;
  void OnClickLevelCellButton(int32_t holeNumber);
  void OnClickPrevButton();
  void OnClickNextButton();
  void OnClickClose();

  // The level buttons of the page shown, first level first.
  const std::vector<LevelSelectCellButton*>& cells() const { return cells_; }
  // The button of a level on the page shown (nullptr when it is not there).
  LevelSelectCellButton* CellOf(int32_t holeNumber) const;
  // Where the grid is scrolled for the page just built.
  const DialogScroll& scroll() const { return scroll_; }

  // Texts as the header shows them.
  static std::string StarsText(int32_t stars, int32_t maxStars);
  static std::string TotalScoreText(int32_t totalScore4);
  static std::string RangeText(int32_t from, int32_t to);

  void Update() override;
  void OnDestroy() override;

 private:
  void BuildPage();
  void LayOut();
  void StartPulse();
  void StopPulse();
  void ChangePage(int32_t delta);
  std::vector<LevelSelectCellButton*> cells_;
  DialogScroll scroll_;
};

}  // namespace kelvo
