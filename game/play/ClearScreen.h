#pragma once
// The result screens drawn on the game screen: the clear screen (caption, stars popping in
// turn, strokes, retry and next), the redo panel with the ticket counter, and the ticket
// confirmation. The controller announces the clear through its events; this component plays
// the timed plan of the clear screen and sends the buttons back to the controller.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

namespace kelvo {

class BonusGauge;
class DataManager;
class GameController;
class TextLabel;

class ClearScreen : public engine::Component {
 public:
  engine::Ref<GameController> controller;
  engine::Ref<engine::GameObject> canvGpClear;
  engine::Ref<TextLabel> textClearLv;
  engine::Ref<TextLabel> textClearStrokes;
  std::vector<engine::Ref<engine::GameObject>> rectClearStars;
  engine::Ref<engine::GameObject> canvStrokesArea;
  engine::Ref<engine::GameObject> canvGpClearButtons;
  engine::Ref<engine::GameObject> objNextClearUI;
  engine::Ref<engine::GameObject> objRetryClearUI;
  engine::Ref<TextLabel> textTicketsRedo;
  engine::Ref<TextLabel> textConfirmBefore;
  engine::Ref<BonusGauge> bonusGauge;

  // Seconds from the clear screen's opening to its second stage (fade 0.3 s is under the
  // clear caption's 0.1 s delay and 1 s bounce).
  static constexpr float kStageTwoAt = 1.1f;

  void Start() override;
  void LateUpdate() override;
  void ShowClear(int earnStars, bool isBestStrokes, int bonusPoints);
  void OnClickNext();
  void OnClickRetry();
  // The level-100 message's review button: 30 free tickets the first time ever; the first
  // press on this screen starts the store's review flow, later ones open the store page.
  void OnClickReviewButton();
  int cntWriteReviewButtonClick = 0;

  // The ball a clear earns: 1 the level's hole-in-one ball, 2 the ball of the star total
  // reached, 0 none (a ball already owned is no reward). `ball` and `border` tell which.
  static int BallRewardDue(const DataManager& dm, int strokes, int holeNumber, bool isCourse, int& ball, int& border);
  // Unlocks the ball, saves, and shows the ball dialog. Type 0 is the treasure box.
  void ShowGetBallDialog(int flagType, int ballNumber, int borderStars);
  int lastBallDialogType = -1;
  int lastBallDialogBall = 0;

 private:
  int connection_ = 0;
  int redoConfirmShownFor_ = -1;
};

// Builds the clear screen, the redo panel and the ticket confirmation under `root` and wires
// them to the controller (its `canvGpClear`, `rectRedoArea`, `canvGpConfirm`).
void BuildResultScreens(GameController* gc, engine::Transform* root);

}  // namespace kelvo
