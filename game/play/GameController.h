#pragma once
// GameController: the one controller of the "Game" scene. It prepares the hole (world scene,
// course, ball, cameras, header texts), runs the hole's GameState machine, counts strokes,
// records where the ball and the movable obstacles were before each shot (for out-of-bounds
// returns and redo), switches the physics step for accuracy, and on cup-in works out the
// stars, progress, mission and bonus points before handing over to the result screens.
// It lives exactly as long as its scene: every hole, retry and next hole reloads "Game".
#include "game/core/GameServices.h"
#include "engine/base/Object.h"
#include "engine/base/Signal.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/time/TaskTypes.h"
#include "engine/tween/Tween.h"
#include "game/base/GamePhase.h"
#include "game/data/MissionData.h"
#include "game/play/HoleExits.h"
#include "game/play/HoleResult.h"
#include "game/play/HoleRules.h"
#include "game/play/RedoRules.h"
#include "game/ui/PanelAnimation.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Rigidbody;
class Slider;
class Scene;
class Task;
}  // namespace engine

namespace kelvo {

class BallBase;
class CourseBuilder;
class GameCamera;
class ShareArea;
class UiGroup;
class HoleCourse;
class TextLabel;
class TicketButtonArea;
class CheckBox;
class UIShotController;

// What a hole reports to whoever watches it from outside (the simulator, bots, tests).
// Nothing in the game depends on these; they only observe.
struct HoleEvents {
  engine::Signal<int, float, float> shot;      // stroke, ball-camera yaw (degrees), power
  engine::Signal<glm::vec3> rest;              // ball at rest, its position
  engine::Signal<> outOfBounds;
  engine::Signal<> cupIn;
  engine::Signal<> gameOver;                   // the game-over screen opened
  engine::Signal<int, bool, int> clear;        // stars, best flag, bonus points (clear screen)
  engine::Signal<const std::string&> sound;    // every sound effect the controller plays
};

// What a tool or test asks to replace on the next hole built: the star row, the world
// scenery, or the course itself (a course given as data instead of the level's line).
struct HoleOverrides {
  std::optional<StrokeThresholds> thresholds;
  std::optional<int> worldIndex;
  std::shared_ptr<const HoleCourse> course;
};

class GameController : public engine::Component {
 public:
  GameServices services;  // the game's services, given by the screen's builder
  GameController();
  ~GameController() override;

  // The controller of the loaded game scene, or nullptr.
  static GameController* Current();
  // Taken (and cleared) by the next controller that wakes.
  static HoleOverrides nextHoleOverrides;

  // ---- state of one hole (declaration order of the design) ----
  float adjustYforOneMoreShot = 0.4f;
  uint32_t layerMovableObj = 0;  // layer mask of the movable obstacles
  GameState gameState = GameState::BallStopped;
  engine::Ref<engine::GameObject> objBallStartPoint;
  engine::Ref<engine::GameObject> objHoleNumber;
  engine::Ref<GameCamera> courseCamera;
  engine::Ref<BallBase> ball;
  engine::Ref<engine::GameObject> treasureBox;
  glm::vec3 lastBallPosition{0.0f};
  glm::quat lastBallRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 lastCameraAngle{0.0f};
  bool isCameraRotating = false;
  float cameraRotateValue = 0.0f;
  float cameraRotateSpeed = 0.0f;
  bool isCourseCamera = false;
  int32_t currentStrokes = 0;
  int32_t redoCntThisGame = 0;
  StrokeThresholds stars{0, 0, 0, 0};
  std::map<uint64_t, glm::vec3> dicMobableObjLastPositions;  // by rigid-body object id
  std::map<uint64_t, glm::vec3> dicMobableObjLastAngles;
  std::optional<MissionData> missionData;
  bool thisGameNoTicket1SR = false;
  bool thisGameShotSupport = false;
  int32_t bonusGagePlusValue = 0;
  engine::Ref<engine::GameObject> currentHoleInfo;  // course mode
  std::string sceneOfCourse;                        // course mode
  bool isLevelsGame = false;
  bool isHitInste = false;
  std::string loadedWorldName;
  int32_t cntOBSeq = 0;
  bool isShowLv100ClearMsg = false;

  // ---- scene references (set by the scene builder) ----
  std::vector<std::string> ballTemplates;  // template paths, index = ball number - 1
  std::vector<engine::Ref<engine::GameObject>> effectBlast;
  engine::Ref<GameCamera> ballCamera;
  engine::Ref<CourseBuilder> courseBuilder;
  engine::Ref<engine::GameObject> uiShotCtrl;  // the shot input; shown = active
  // Header and counters.
  engine::Ref<TextLabel> textLevel;
  engine::Ref<TextLabel> textTournament;
  engine::Ref<TextLabel> textStrokes;
  engine::Ref<TextLabel> textMissionInfo;
  std::vector<engine::Ref<TextLabel>> textTargets;  // the four thresholds
  engine::Ref<TextLabel> textTmLimit;
  engine::Ref<TextLabel> textPastTmLimit;
  engine::Ref<TextLabel> textMissionTarget;
  engine::Ref<TextLabel> textMissionLimit;
  engine::Ref<engine::GameObject> objTargetArea;
  engine::Ref<engine::GameObject> objTargetAreaTm;
  engine::Ref<engine::GameObject> objTargetAreaPastTm;
  engine::Ref<engine::GameObject> objTargetAreaMission;
  engine::Ref<engine::GameObject> objBallSelectButton;
  engine::Ref<engine::GameObject> objCameraFarButton;
  engine::Ref<engine::GameObject> objCameraNearButton;
  engine::Ref<engine::GameObject> objShotSupport;
  engine::Ref<engine::GameObject> objShotAdjustDispButton;
  engine::Ref<engine::GameObject> objShotSupportAdjust;
  // Groups hidden when the scene starts (ball reward, pause, game over, clear, ...).
  engine::Ref<engine::GameObject> canvGpBallGet;
  engine::Ref<engine::GameObject> canvGpPause;
  engine::Ref<engine::GameObject> canvGpGameOver;
  engine::Ref<engine::GameObject> canvGpClear;
  engine::Ref<engine::GameObject> rectRedoArea;
  engine::Ref<engine::GameObject> canvGpConfirm;
  engine::Ref<engine::GameObject> canvGp100LvClearMsg;
  std::vector<engine::Ref<engine::GameObject>> objsHiddenAtStart;
  float posXInitRedoArea = 0.0f;

  // ---- shot support and camera buttons ----
  engine::Ref<TextLabel> textShotSupportDirection;
  engine::Ref<TextLabel> textShotSupportPower;
  engine::Ref<engine::Slider> sliderSlightAdjustmentDirection;  // centre value 0.5
  std::vector<engine::Ref<engine::Button>> buttonsPowerRange;   // 0: no band, 1..5: the bands
  float heightPowerRangeOff = 72.0f;
  float heightPowerRangeOn = 104.0f;
  bool isTouchOffDirAdjustSlider = false;
  float prevDirAdjustSliderValue = 0.5f;
  static constexpr float CameraRotateAddSpeed = 8.0f;
  static constexpr float CameraRotateMaxValue = 40.0f;

  HoleEvents events;

  // ---- operations other parts call ----
  void Shot(float shotPower);
  void ReadyToShot();
  void OutOfCourse();
  void CupIn();
  bool IsBallStoppedStatus() const { return gameState == GameState::BallStopped; }
  int GetEarnStars() const;
  void ChangeFixedDeltaTimeForAccuratePhysics();
  void InitHoleInfo();
  void SpawnBall();
  void DeleteBalls();

  // Shot input (placing, showing, hiding).
  void InitShotUI(engine::GameObject* objBallPoint);
  void ShowOrHideShotUI(bool isOn);
  bool IsShotInputShown() const;
  // True when a stroke would be accepted now: ball stopped, ball camera, input shown.
  bool IsAcceptingShot() const;
  // Cameras.
  void ChangeCamera(bool toCourse);
  // The redo panel, offered after a stroke (slides in and out with the UI layer).
  void ShowRedoArea(bool withAnime);
  void HideRedoArea(bool withAnime);
  // The help dialog on the first play of level 1.
  void ShowHelp();
  void OnPointerDownCameraRotateButton(int dir);
  void OnPointerUpCameraRotateButton();
  void OnClickChangeCameraButton();
  // Shot support.
  void DrawShotSupportDir(float direction);
  void DrawShotSupportPower(float power);
  void OnClickShotAdjustDisp();
  void OnClickShotAdjustHide();
  void OnClickPowerRangeButton(int idx);
  void SetPowerRangeSegment();
  void OnValueChangedSlightAdjustmentOfDirection();
  void OnTouchOffSlightAdjustmentOfDirection();
  // The shot input's component, and whether a drag is setting a power now.
  UIShotController* shotController() const;
  bool IsSettingPower() const;
  // Obstacles.
  void RecordMovableObjects();
  void RestoreMovableObjects();
  // Returning the ball after out of bounds (and for redo).
  void ReturnBall();
  // How the hole ends on screen, and the ways out of it with the dialogs over it.
  HoleResult result{*this};
  HoleExits exits{*this};
  // Plays a sound effect and reports it to the observers.
  void PlaySE(const std::string& name);

  // ---- redo with tickets (GameControllerRedo.cpp) ----
  bool isGoldTicketValid = false;  // a running gold ticket makes redos free
  // What the last press of the redo button led to; the dialogs and the shop open from it.
  redo_rules::RedoAction lastRedoAction = redo_rules::RedoAction::Ignored;
  bool isInputBusy = false;  // a rotate button held or a drag in progress
  redo_rules::RedoAction OnClickReDoButton();
  // Takes the last stroke back; false when nothing happened (ball in the cup, no ticket).
  bool ReDo();
  // The dialogs' answers: start the gold ticket, or pay one ticket instead; confirm a paid redo.
  void OnClickGoldTicketYes();
  void OnClickGoldTicketUseNormal();
  void OnClickConfirmRedoYes(bool dontAskAgain);
  bool GoldDialogOffersNormalTicket() const;
  // The redo panel's marks and counter and the two dialogs (wired by BuildRedoPanel).
  TicketButtonArea* ticketButtonArea = nullptr;
  engine::Ref<engine::GameObject> objTextTicketUnlimited;  // a free first-shot redo
  engine::Ref<engine::GameObject> objGoldTicketUnused;     // an owned gold ticket not started
  engine::Ref<engine::GameObject> objGoldTicketArea;       // a running gold ticket
  engine::Ref<TextLabel> textGoldTicketRemainingTime;
  UiGroup* canvGpConfirmGroup = nullptr;  // on canvGpConfirm
  engine::Ref<engine::GameObject> rectConfirmDialog;
  UiGroup* canvGpConfirmButtons = nullptr;
  engine::Ref<CheckBox> checkBoxNoConfirm;  // "don't ask again"
  engine::Ref<engine::GameObject> canvGpConfirmGold;
  UiGroup* canvGpConfirmGoldGroup = nullptr;
  engine::Ref<engine::GameObject> rectConfirmGoldDialog;
  UiGroup* canvGpConfirmGoldButtons = nullptr;
  engine::Ref<engine::GameObject> objMsgNormalTicketUse;
  engine::Ref<engine::GameObject> objBtnNoButNormalTicketUse;
  bool CheckUnlimited1stShotRedo() const { return currentStrokes == 1 && thisGameNoTicket1SR; }
  void ShowConfirmUseTicketDialog();
  void HideConfirmUseTicketDialog();
  void OnClickConfirmUseTicketYes();
  void OnClickConfirmUseTicketNo();
  void OnValueChangedNoConfirmCheckBox(bool isOn);
  void ShowConfirmUseGoldTicketDialog();
  void HideConfirmUseGoldTicketDialog();
  void OnClickGoldTicketConfirmYes() { OnClickGoldTicketYes(); }
  void OnClickGoldTicketConfirmNoButNormalUse() { OnClickGoldTicketUseNormal(); }
  void OnClickGoldTicketConfirmCancel();
  // The shop from the redo panel: the screen's touches and overlay follow the shop.
  void ShowShop();
  bool isRedoDialogOpen() const { return confirmDialog_.isOpen() || goldDialog_.isOpen(); }
  // ---- pause (GameControllerPause.cpp) ----
  void OnClickPause();
  void OnClickResume();
  bool IsPaused() const { return paused_; }
  // ---- the pause screen and the buttons of the pause, game-over and clear screens ----
  engine::Ref<engine::GameObject> canvGpPauseButtons;
  engine::Ref<engine::GameObject> objPauseButton;
  void OnClickRetry() { exits.Retry(); }
  void OnClickQuit() { exits.Quit(); }
  void OnClickNext() { exits.Next(); }
  void OnClickBallSelect() { exits.OpenBallSelect(); }
  void OnClickMission() { exits.OpenMission(); }
  void OnClickLevelSelect() { exits.OpenLevelSelect(); }
  void OnClickPastTMSelect() { exits.OpenPastTMSelect(); }
  void OnClickHoleSelect() { exits.OpenHoleSelect(); }
  void OnClickSkipLevel() { result.OnClickSkipLevel(); }
  // What this hole was built with in place of its level data (tools, tests, the desktop game).
  const HoleOverrides& holeOverrides() const { return overrides_; }

  // ---- course mode and rankings (GameControllerCourse.cpp) ----
  // Sends the level board's or the course board's score when it beats the last one sent;
  // the clear screen calls it at the end of its first stage.
  void SendScoreToRanking();

  // The ball camera's local Y angle in degrees: the aim of the next stroke.
  float BallCameraYaw() const;
  void SetBallCameraYaw(float degrees);

  // ---- tournament and past-tournament play (GameControllerTournament.cpp) ----
  engine::Ref<engine::GameObject> objConnecting;  // covers the screen while a hole is fetched
  std::string tmScoreMessage;  // the clear screen's tournament message (the score send's answer)
  bool IsTournamentHole() const;
  // When the hole is ready: the open check, or the resend of an unsent best; a start counted.
  void TournamentHoleReady();
  void SendScoreForTournament();
  void SetTournamentScoreMessage(const std::string& text);
  // The server's message that the tournament is over; its button quits the hole.
  void ShowTournamentClosed(const std::string& message);
  void TournamentShot(float shotPower);
  void CloseTournamentShotLog();
  void CupInTournament();
  void CupInPastTournament();
  // Next on a cleared past tournament: the following one of the list, or the title.
  void NextPastTournament();

  // Values the cup-in worked out, kept for the result screens and for observers.
  int earnStars = 0;
  int prevStrokes = 0;
  bool isBestTm = false;
  bool isBestStrokesResult = false;

  // Component hooks.
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void HideAtSceneStart();
  void SetHeader();
  void SetupShotSupport();
  void ChooseWorldScene();
  engine::Task CourseWaitTask();
  void ReadyForGame();
  void ShowCupInEffect(int stars);
  void LoadCourseScene();
  void SetupCourseHole(engine::Scene* scene);
  void CourseSetupFailed(const std::string& why);
  void CupInCourseMode();
  static void HighlightBallForCourse(engine::GameObject& ballObj);
  static void SetActiveObj(const engine::Ref<engine::GameObject>& obj, bool on);
  void CupInLevelProgress(int maxOpenHoleNumber);
  void CupInReports();
  void LogShot(float shotPower);
  void RedrawStrokes();
  engine::GameObject* CourseRoot() const;
  engine::Transform* BallParent() const;
  void PlaceBall(const glm::vec3& position, const glm::quat& rotation);

  bool redoShownBeforePause_ = false;
  HoleOverrides overrides_;
  bool paused_ = false;
  engine::TimerHandle idDelayRedo_;
  InnerPanel confirmDialog_, goldDialog_;
  engine::TweenHandle redoSlide_;
  bool holeNumberSet_ = false;
  engine::TimerHandle idDelayGameOverSE_;
  engine::TimerHandle idDelayRedoArea_;
  engine::TimerHandle idShowShotUI_;
  engine::TimerHandle idClearUI_;
  bool tournamentClosedShown_ = false;
  engine::Task WaitPastTournamentHole();
};

}  // namespace kelvo
