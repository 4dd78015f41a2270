#pragma once
// The result screens drawn on the game screen: the clear screen with its timed sequence
// (caption, stars, strokes, best mark, mission or tournament result, bonus gauge, buttons,
// interstitial, rectangle advertisement), the ball reward dialog, the level-100 message and
// the double mission reward; also the redo panel with the ticket counter and the ticket
// confirmation. The controller announces the clear through its events; this component plays
// the sequence and sends the buttons back to the controller.
//
// Definitions by concern: ClearScreen.cpp (the sequence and the clear buttons),
// ClearScreenRewards.cpp (ball dialog, level-100 message, double reward),
// ClearScreenLayout.cpp (building the screens).
#include <string>
#include <vector>

#include "game/core/GameServices.h"
#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/time/TaskTypes.h"
#include "engine/tween/Tween.h"
#include "game/play/ClearScreenPlan.h"

namespace engine {
class Transform;
}

namespace kelvo {

class BonusGauge;
class DataManager;
class GameController;
class TextLabel;
class TicketButtonArea;
class UiGroup;

class ClearScreen : public engine::Component {
 public:
  GameServices services;  // the game's services, given by the screen's builder
  using GroupRef = engine::Ref<UiGroup>;
  using ObjRef = engine::Ref<engine::GameObject>;
  using TextRef = engine::Ref<TextLabel>;

  engine::Ref<GameController> controller;
  // ---- the clear screen (scene references)
  GroupRef canvGpClear;
  GroupRef canvGpClearBackdrop;  // dims the hole behind the clear screen
  GroupRef canvGpClearButtons;
  GroupRef canvGpClearText;
  ObjRef rectClearText;
  TextRef textClearLv;
  TextRef textClearStrokes;
  std::vector<ObjRef> rectClearStars;
  GroupRef canvStrokesArea;
  ObjRef rectBestText;
  ObjRef objRetryClearUI;
  ObjRef objNextClearUI;
  ObjRef rectNextButton;
  ObjRef rectClearShine;
  ObjRef objStarArea;
  // Mission result.
  ObjRef rectMissionRewardArea;
  GroupRef canvGpMissionRewardArea;
  TextRef textRewardNum;
  engine::Ref<TicketButtonArea> ticketButtonAreaForMissionClear;
  std::vector<ObjRef> objMissionFailedHideBG;
  ObjRef rectMissionFailedText;
  // Tournament result.
  ObjRef objClearTournament;
  TextRef textClearStrokesTm;
  TextRef textClearTotalStrokesTm;
  TextRef textClearTotalStrokesTmCapt;
  ObjRef objBestTm;
  TextRef textScoreSendMsgTm;
  ObjRef objLvTmClear;
  TextRef textLvTmClear;
  // Selection buttons.
  GroupRef canvGpMissionButton;
  GroupRef canvGpLevelSelectButton;
  GroupRef canvGpPastTMSelectButton;
  GroupRef canvGpTournamentButton;  // tournament: back to the tournament screen
  GroupRef canvGpHoleSelectButton;
  GroupRef canvGpTicketArea;
  // Ball reward dialog.
  GroupRef canvGpBallGet;
  GroupRef canvGpBallGetButtons;
  ObjRef objBallGet;               // the ball display (3D), shown with the dialog
  ObjRef tfBallGetBallPos;         // the display point the reward ball is placed under
  ObjRef rectBallGetWindow;        // where on the screen the ball is seen
  TextRef textBallGetTitle;
  // Level-100 message.
  GroupRef canvGp100LvClearMsg;
  ObjRef obj100LvGiftArea;
  ObjRef obj100LvThanks;
  // Double mission reward.
  ObjRef rectRwdButtonDoubleReward;
  engine::Ref<BonusGauge> bonusGauge;
  // Redo panel and ticket confirmation counters.
  TextRef textTicketsRedo;
  TextRef textConfirmBefore;

  // ---- flow state
  bool isNextButtonPopAnime = false;
  engine::TweenHandle idTweenGetBallSpin;
  engine::TweenHandle idRotClearShine;
  engine::TaskHandle idButtonPopAnime;
  GroupRef canvGpClearButtonsForEndInsteAds;
  int cntWriteReviewButtonClick = 0;

  // Seconds from the clear screen's opening to its second stage: the clear caption's
  // 0.1 s delay and 1 s bounce.
  static constexpr float kStageTwoAt = 1.1f;

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // Stage one: phase, texts, opacities, buttons by mode, the caption's bounce; stage two
  // starts when the bounce ends.
  void ShowClearUI(int earnStars, bool isBestStrokes, int bonusPoints);
  // Fades the group in after `delay`, makes it interactive, and starts the next button's
  // pulse when it is visible and due.
  void ShowClearButtons(float delay, UiGroup* canvGp);
  void StartNextButtonPopAnime();
  void StopNextButtonPopAnime();
  bool isNextButtonPulsing() const;
  void OnClickNext();
  void OnClickRetry();
  // Selection buttons (dialog scenes opened from the game screen).
  void OnClickLevelSelect();
  void OnClickHoleSelect();
  void OnClickMission();
  void OnClickPastTMSelect();
  void OnClickTournament();
  // The tournament block's message line (the answer to the score send).
  void SetTournamentScoreMessage(const std::string& text);

  // ---- ball rewards
  // The ball a clear earns: 1 the level's hole-in-one ball, 2 the ball of the star total
  // reached, 0 none (a ball already owned is no reward). `ball` and `border` tell which.
  static int BallRewardDue(const DataManager& dm, int strokes, int holeNumber, bool isCourse, int& ball, int& border);
  // Checks the rewards of this clear; with isShowDialog, shows the dialog of the one due.
  bool CheckHoleInOneOrStarsBonus(bool isShowDialog);
  // Unlocks the ball, saves, and shows the ball dialog. Type 0 is the treasure box (the
  // level's treasure ball), 1 the hole-in-one, 2 the star total `borderStars`.
  void ShowGetBallDialog(int flagType, int ballNumber, int borderStars);
  void OnClickCloseGetBallDialog();
  bool isBallDialogOpen() const { return ballDialogOpen_; }
  int lastBallDialogType = -1;
  int lastBallDialogBall = 0;

  // ---- level-100 message
  void ShowLv100ClearMsg();
  // The review button: 30 free tickets the first time ever; the first press on this screen
  // starts the store's review flow, later ones open the store page.
  void OnClickReviewButton();

  // ---- double mission reward (rewarded advertisement)
  void ShowDoubleRewardButton();
  void OnClickDoubleReward();
  void CallbackDoubleReward(bool rewarded);

  // ---- what the sequence did (observers, tests)
  const result_rules::ClearPlan& plan() const { return plan_; }
  bool stageTwoStarted() const { return stageTwo_; }
  bool interstitialRequested() const { return interstitialRequested_; }
  bool rectangleShown() const { return rectangleShown_; }
  bool sharePictureTaken() const { return sharePictureTaken_; }

 private:
  void ShowClearUIStageTwo();
  void StageTwoMission(float& t);
  void StageTwoTournament(float& t, bool past);
  void ShowSelectionButtons(float delay);
  void RequestInterstitial();
  void AfterSharePicture();
  // The share picture of the settled screen (the share area shows it 0.01 s later).
  void CaptureSharePicture();
  void PlaySE(const std::string& name);
  void HideBanner();
  void RemoveDisplayedBall();
  void HidePlayControls();
  engine::Task NextButtonPulse();

  result_rules::ResultMode mode_ = result_rules::ResultMode::Level;
  bool missionCleared_ = false;
  int earnStars_ = 0;
  bool isBestStrokes_ = false;
  int bonusPoints_ = 0;
  bool gaugeFull_ = false;
  result_rules::ClearPlan plan_;
  bool stageTwo_ = false;
  bool interstitialRequested_ = false;
  bool rectangleShown_ = false;
  bool sharePictureTaken_ = false;
  bool ballDialogOpen_ = false;
  bool doubleRewardPending_ = false;
  int missionReward_ = 0;
  float bestRestX_ = 0.0f;
  engine::TimerHandle idBannerAgain_;
};

// Builds the clear screen, the redo panel and the ticket confirmation under `root` and wires
// them to the controller (its `canvGpClear`, `rectRedoArea`, `canvGpConfirm`).
void BuildResultScreens(GameController* gc, engine::Transform* root);
// The clear screen, the bonus gauge and dialog, the ball dialog and the level-100 message;
// returns the screen's component (on `host`).
ClearScreen* BuildClearScreen(GameController* gc, engine::Transform* root, engine::GameObject* host);

}  // namespace kelvo
