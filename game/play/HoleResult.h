#pragma once
// HoleResult: how a hole ends on screen. The game-over screen when the limit is used up (the
// caption drops in, then the share picture, the rectangle advertisement and the skip-level
// offer), the clear screen's hand-over after cup-in, the selection button that the game-over
// and pause screens show for the mode, the skip-level offer (a rewarded video unlocks the next
// hole), the share picture of the screen up, and the treasure box's ball. The hole's
// GameController owns one and calls it; it reads the hole's state through its controller.
#include "engine/base/Object.h"
#include "engine/core/GameObject.h"

namespace kelvo {

class GameController;
class ShareArea;

class HoleResult {
 public:
  explicit HoleResult(GameController& gc);
  HoleResult(const HoleResult&) = delete;
  HoleResult& operator=(const HoleResult&) = delete;

  // ---- the result screens' parts (set by their builders) ----
  engine::Ref<engine::GameObject> canvGpGameOverButtons;
  engine::Ref<engine::GameObject> rectGameOverText;
  // The selection buttons of the game-over and pause screens (one shown by mode).
  engine::Ref<engine::GameObject> canvGpMissionButton;
  engine::Ref<engine::GameObject> canvGpLevelSelectButton;
  engine::Ref<engine::GameObject> canvGpPastTMSelectButton;
  engine::Ref<engine::GameObject> canvGpHoleSelectButton;
  engine::Ref<engine::GameObject> rectRwdButtonSkipLevel;
  // Share areas of the clear screen and of the game-over screen.
  engine::Ref<ShareArea> rectShareArea;
  engine::Ref<ShareArea> rectShareAreaGameOver;

  void ShowGameOver();
  bool IsGameOverShown() const;
  // The clear screen's group, and its start (the clear event carries the stars, the best flag
  // and the bonus points).
  void ShowClear(int earnStars, bool isBestStrokes);
  // The button of this mode fades in over 0.3 s (real time on the pause screen).
  void ShowSelectionButton(bool realtime);
  // Shows the skip-level button when it is offered now, hides it otherwise; true when shown.
  bool EvaluateSkipLevel();
  bool IsSkipLevelShown() const;
  void OnClickSkipLevel();
  // Captures the top of the screen at the end of this frame and shows it in the share area of
  // the current screen (clear screen in the result phase, game-over screen otherwise).
  void CaptureShareAndShow();
  // Sets the treasure box's open callback to the treasure ball dialog.
  void ArmTreasureBox(engine::GameObject* box);

 private:
  engine::GameObject* SelectionButtonForMode() const;
  GameController& gc_;
  bool gameOverShown_ = false;
  bool clearShown_ = false;
};

}  // namespace kelvo
