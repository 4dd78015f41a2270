#pragma once
// AchievementDialogController: the achievement screen (scene "AchievementDialog"). One cell per
// achievement ladder shows its name, the step the player is on, the progress towards that
// step's target and its ticket reward; a reached step offers a claim button, which grants the
// tickets once, saves, and 0.35 s later shows the next step.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/dialogs/DialogScroll.h"
#include "game/core/GameServices.h"
#include "game/ui/DialogBaseController.h"

namespace engine {
class Image;
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace kelvo {

class AchievementManager;
class UiButton;
class UiText;

class AchievementDialogController : public DialogBaseController {
 public:
  GameServices services;  // the game\'s services, given when the dialog is opened
  static constexpr float kNextStepDelay = 0.35f;

  struct Cell {
    engine::GameObject* root = nullptr;
    UiText* textName = nullptr;
    UiText* textStep = nullptr;
    UiText* textProgress = nullptr;
    UiText* textReward = nullptr;
    engine::Image* imgBar = nullptr;  // filled horizontally by the progress
    UiButton* buttonClaim = nullptr;
    engine::GameObject* objComplete = nullptr;
    int32_t number = 0;
    int32_t step = 0;  // the step shown
    bool locked = false;  // a claim is being handled
  };
  // The achievement table; null: the application manager's.
  AchievementManager* achiveMng = nullptr;
  engine::RectTransform* contentCell = nullptr;
  engine::ScrollRect* rectScrollView = nullptr;
  float cellHeight = 220.0f;
  std::function<Cell(engine::RectTransform* content)> makeCell;
  UiText* textTickets = nullptr;
  UiButton* buttonClose = nullptr;

  void DoStartDialog() override;
  void Draw() override;
  void DoDialogShown() override { isShown_ = true; }
  void Update() override { scroll_.Tick(isShown_); }
  void OnClickClaim(int32_t number);
  void OnClickClose();

  std::vector<Cell>& cells() { return cells_; }
  Cell* CellOf(int32_t number);
  // The progress line under the bar: "12 / 30", "4000th / 3000th", "---" for no rank yet.
  static std::string ProgressText(int32_t number, int32_t value, int32_t endVal, const std::string& unit);

 private:
  AchievementManager* Manager() const;
  void DrawCell(Cell& c);
  void DrawTickets();
  std::vector<Cell> cells_;
  DialogScroll scroll_;
  bool isShown_ = false;
};

}  // namespace kelvo
