// The hole from scene start to a playable ball: header, world scene, waiting for the course,
// spawning, and the per-frame tick.
#include "game/play/GameController.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/time/Task.h"
#include "engine/time/Time.h"
#include "game/data/DataManager.h"
#include "game/physics/BallBase.h"
#include "game/physics/CourseBuilder.h"
#include "game/physics/FloorMerge.h"
#include "game/physics/HoleNumber.h"
#include "game/play/GameCamera.h"
#include "game/play/HoleCourse.h"
#include "game/play/HoleServices.h"
#include "game/play/HoleSetup.h"
#include "game/play/TextLabel.h"

#include <fmt/format.h>

namespace kelvo {
namespace {

GameController* g_current = nullptr;

void SetActive(const engine::Ref<engine::GameObject>& obj, bool on) {
  if (engine::GameObject* g = obj.Get()) g->SetActive(on);
}

void SetText(const engine::Ref<TextLabel>& label, std::string text) {
  if (TextLabel* t = label.Get()) t->SetText(std::move(text));
}

// Fills "{0}" in a localised format.
std::string FormatKey(const std::string& key, const std::string& value) {
  std::string f = hole_app::GetLocalizedStr(key);
  const auto at = f.find("{0}");
  if (at != std::string::npos) f.replace(at, 3, value);
  return f;
}

}  // namespace

GameController::GameController() = default;
GameController::~GameController() {
  if (g_current == this) g_current = nullptr;
}

GameController* GameController::Current() { return g_current; }
HoleOverrides GameController::nextHoleOverrides;

void GameController::Awake() {
  g_current = this;
  overrides_ = std::move(nextHoleOverrides);
  nextHoleOverrides = {};
  // A course given as data replaces the level's line: the builder does not build by itself.
  if (overrides_.course)
    if (CourseBuilder* b = courseBuilder.Get()) b->SetEnabled(false);
  // A new hole starts on the normal step even if the last one ended during a fast shot.
  engine::Time::SetFixedDeltaTime(hole_rules::kNormalFixedStep);
  // ... and on a fresh clock: its fixed steps, moving obstacles and chance draws count from
  // here, so the game, the simulator and the solver play a hole the same way for the same
  // shots, whatever ran before it in the process.
  engine::Engine::Current().ResetFixedStepPhase();
  if (CourseBuilder* b = courseBuilder.Get()) {
    b->toBuild = hole_data::CourseToBuildNow();
    b->holeClock.Start(engine::Time::timeAsDouble());
  }
}

// Scene start.
void GameController::Start() {
  DataManager* dm = hole_data::DM();
  hole_app::LoadWebConfig();
  hole_app::SetPhase(GamePhase::Game);
  HideAtSceneStart();

  thisGameNoTicket1SR = hole_data::HaveNoTicket();
  thisGameShotSupport = hole_data::HaveShotSupport();

  if (dm && dm->currentMissionID > 0) {
    missionData = hole_data::GetMissionData();
    SetText(textMissionInfo, hole_data::GetMissionCountInfo());
  }

  if (engine::GameObject* redo = rectRedoArea.Get()) {
    posXInitRedoArea = redo->transform()->localPosition().x;
    redo->SetActive(false);
  }
  SetActive(canvGpConfirm, false);
  SetActive(canvGpConfirmGold, false);

  SetHeader();
  ShowOrHideShotUI(false);
  ChooseWorldScene();

  if (dm && dm->isCourse) {
    LoadCourseScene();
  } else {
    if (overrides_.course)
      if (CourseBuilder* b = courseBuilder.Get()) overrides_.course->BuildUnder(*b);
    StartCoroutine(CourseWaitTask());
  }

  if (dm && !dm->isFirstGame) {
    dm->isFirstGame = true;
    hole_app::ReportFirstGame();
  }
  hole_app::PreloadAds();
}

void GameController::HideAtSceneStart() {
  for (auto* g : {&canvGpBallGet, &canvGpPause, &canvGpGameOver, &canvGpClear, &canvGp100LvClearMsg})
    SetActive(*g, false);
  for (auto& e : effectBlast) SetActive(e, false);
  for (auto& g : objsHiddenAtStart) SetActive(g, false);
}

void GameController::SetHeader() {
  DataManager* dm = hole_data::DM();
  if (!dm) return;
  // A tournament has its own caption; every other hole uses the level caption.
  auto showLabel = [](const engine::Ref<TextLabel>& label, bool on) {
    if (TextLabel* t = label.Get()) t->gameObject()->SetActive(on);
  };
  showLabel(textTournament, dm->isTournament);
  showLabel(textLevel, !dm->isTournament);
  if (dm->isTournament) {
    SetText(textTournament,
            FormatKey("TM_Number_Fmt", std::to_string(dm->GetTournamentPlayerData().tournamentNumber)));
  } else if (dm->isPastTM) {
    SetText(textLevel, FormatKey("TM_Number_Fmt", std::to_string(dm->pastTMNumber)));
  } else if (dm->isCourse) {
    SetText(textLevel, fmt::format("{}-{}", dm->currentCourseNumber, dm->currentCourseHoleNbr));
  } else {
    SetText(textLevel, FormatKey("Lv_X", std::to_string(dm->currentHoleNumber)));
  }

  dm->GetStarsStrokes(stars);
  if (overrides_.thresholds) stars = *overrides_.thresholds;
  isLevelsGame = false;
  for (auto* g : {&objTargetArea, &objTargetAreaTm, &objTargetAreaPastTm, &objTargetAreaMission})
    SetActive(*g, false);
  auto showTargets = [&] {
    SetActive(objTargetArea, true);
    for (size_t i = 0; i < textTargets.size() && i < stars.size(); ++i)
      SetText(textTargets[i], std::to_string(stars[i]));
  };
  if (dm->isTournament) {
    stars[3] = dm->tournamnetGameOverStrks;
    SetActive(objTargetAreaTm, true);
    SetText(textTmLimit, std::to_string(stars[3]));
  } else if (dm->isPastTM) {
    stars[3] = dm->pastTournamnetGameOverStrks;
    SetActive(objTargetAreaPastTm, true);
    SetText(textPastTmLimit, std::to_string(stars[3]));
  } else if (dm->currentMissionID > 0) {
    SetActive(objTargetAreaMission, true);
    SetText(textMissionTarget, std::to_string(missionData ? missionData->strks : 0));
    SetText(textMissionLimit, std::to_string(stars[3]));
  } else if (dm->isCourse) {
    dm->GetStarsStrokesForCourse(stars);
    showTargets();
  } else {
    isLevelsGame = true;
    showTargets();
  }
  SetupShotSupport();
}

void GameController::SetupShotSupport() {
  SetActive(objShotSupport, thisGameShotSupport);
  if (!thisGameShotSupport) {
    SetActive(objShotAdjustDispButton, false);
    SetActive(objShotSupportAdjust, false);
    return;
  }
  const bool open = hole_data::DM() && hole_data::DM()->onOffShotAdjust;
  SetActive(objShotSupportAdjust, open);
  SetActive(objShotAdjustDispButton, !open);
  DrawShotSupportDir(0.0f);
  DrawShotSupportPower(0.0f);
  SetPowerRangeSegment();
}

// World scene: the scenery of the hole, loaded beside the game scene.
void GameController::ChooseWorldScene() {
  DataManager* dm = hole_data::DM();
  if (!dm) return;
  if (dm->isCourse) {
    hole_app::UnloadScene(hole_app::CurrentLoadedWorldSceneName());
    return;
  }
  const bool eco = dm->flagEnergySaving;
  std::string wanted;
  if (dm->isTournament) {
    wanted = eco ? hole_app::GetWorldSceneNameEcoWithWorldIndex(dm->worldIndexTournamentHole)
                 : hole_app::GetWorldSceneNameWithWorldIndex(dm->worldIndexTournamentHole);
  } else if (dm->isPastTM) {
    wanted = eco ? hole_app::GetWorldSceneNameEcoWithWorldIndex(dm->worldIndexPastTournamentHole)
                 : hole_app::GetWorldSceneNameWithWorldIndex(dm->worldIndexPastTournamentHole);
  } else if (overrides_.worldIndex) {
    wanted = eco ? hole_app::GetWorldSceneNameEcoWithWorldIndex(*overrides_.worldIndex)
                 : hole_app::GetWorldSceneNameWithWorldIndex(*overrides_.worldIndex);
  } else {
    if (dm->currentHoleNumber == 0) return;
    wanted = eco ? hole_app::GetWorldSceneNameEco(dm->currentHoleNumber)
                 : hole_app::GetWorldSceneName(dm->currentHoleNumber);
  }
  hole_setup::ShowWorldScene(*this, wanted, loadedWorldName, "hole");
}

// Course-wait task: the builder creates the course after the scene starts, so poll for its
// camera and hole-number sign once per frame, with no time limit.
engine::Task GameController::CourseWaitTask() {
  co_await engine::NextFrame();
  CourseBuilder* builder = courseBuilder.Get();
  while (true) {
    if (builder && builder->buildFailed) {
      // A tournament or past-tournament line that builds nothing: the player is told, and the
      // message's button leaves the hole (a tournament's back on its screen); nothing of the
      // tournament record has changed.
      KLOG_ERROR("hole", "the tournament hole's course data builds nothing");
      hole_app::FadeInScreen();
      ShowTournamentClosed(hole_app::GetLocalizedStr("Msg_TmHoleDamaged"));
      co_return;
    }
    if (!courseCamera) {
      // A pivot template without the camera component still serves as the overview.
      if (GameCamera* cam = hole_setup::FindCourseCamera(builder)) {
        courseCamera = cam;
        cam->SetGameController(this);
      }
    }
    if (!holeNumberSet_ && builder) {
      engine::GameObject* signObject = nullptr;
      if (HoleNumber* sign = hole_setup::FindHoleNumberSign(builder, &signObject)) {
        sign->SetHoleNumberText(hole_data::DM() ? hole_data::DM()->GetPoleHoleNumberString() : "");
        holeNumberSet_ = true;
      }
      if (signObject) objHoleNumber = signObject;
    }
    co_await engine::NextFrame();
    if (courseCamera && holeNumberSet_) break;
    KLOG_DEBUG("hole", "Loop ... courseCamera:{} holeNumber:{} isSetHoleNumber:{}",
               courseCamera ? "OK" : "null", builder ? builder->holeNumber : 0, holeNumberSet_);
    builder = courseBuilder.Get();
  }

  // The course is complete now: merge its static floor pieces so a ball rolls over their
  // joints without a knock. The merged floor sits under this controller, not under the
  // builder, whose children are the course's records.
  if (engine::GameObject* root = CourseRoot()) MergeFloorColliders(*root, gameObject());

  // Treasure box: open it for a locked reward ball, hide it otherwise.
  if (CourseBuilder* b = courseBuilder.Get()) {
    for (engine::Transform* child : b->transform()->children()) {
      engine::GameObject* g = child->gameObject();
      if (g->name.rfind("TreasureBox", 0) != 0) continue;
      treasureBox = g;
      DataManager* dm = hole_data::DM();
      const int reward = dm ? dm->GetBallNumberTresureBox(dm->currentHoleNumber) : 0;
      if (!(reward > 0 && dm->IsLockedBallNumber(reward))) g->SetActive(false);
      else result.ArmTreasureBox(g);
      break;
    }
  }
  ReadyForGame();
}

void GameController::ReadyForGame() {
  engine::GameObject* tee = engine::GameObject::FindWithTag("startpoint");
  if (!tee) {
    KLOG_ERROR("hole", "start point is not found");
    return;
  }
  objBallStartPoint = tee;
  InitHoleInfo();
  SpawnBall();
  SetActive(objBallSelectButton, !(missionData && missionData->ball > 0));
  if (GameCamera* cam = ballCamera.Get()) {
    std::vector<engine::GameObject*> list;
    if (CourseBuilder* b = courseBuilder.Get()) list = b->listCourseObjects;
    cam->SetCourseObjectListAndHoleNumberObject(list, objHoleNumber.Get());
    cam->SetGameController(this);
  }
  DataManager* dm = hole_data::DM();
  if (dm && dm->currentHoleNumber == 1 && dm->GetOpenFlagAndStars(0) < 0) ShowHelp();
  hole_app::FadeInScreen();
  hole_data::DeleteShotLog();
  if (dm) dm->CountUpRetry(0);
  TournamentHoleReady();
  hole_app::HideBanner();
  if (!(dm && dm->flagRec)) hole_app::StartGameMusic();
  if (dm && dm->flagRec) {
    engine::Ref<GameController> self(this);
    Invoke(0.3f, [self] {
      if (self) hole_app::StartRecording([] { KLOG_DEBUG("hole", "recording preview available"); });
    });
  }
}

void GameController::ShowHelp() {
  // The help dialog is a scene of its own, shown over the hole when it exists in this build.
  if (!exits.OpenDialogScene("Help", std::nullopt))
    KLOG_INFO("hole", "first play of level 1: the help dialog is not available");
}

void GameController::InitHoleInfo() {
  currentStrokes = 0;
  RedrawStrokes();
}

void GameController::RedrawStrokes() { SetText(textStrokes, std::to_string(currentStrokes)); }

engine::Transform* GameController::BallParent() const {
  if (engine::GameObject* info = currentHoleInfo.Get()) return info->transform();
  if (CourseBuilder* b = courseBuilder.Get()) return b->transform();
  return nullptr;
}

engine::GameObject* GameController::CourseRoot() const {
  if (engine::GameObject* info = currentHoleInfo.Get()) return info;
  if (CourseBuilder* b = courseBuilder.Get()) return b->gameObject();
  return nullptr;
}

void GameController::SpawnBall() {
  engine::GameObject* tee = objBallStartPoint.Get();
  if (!tee) return;
  DataManager* dm = hole_data::DM();
  const int number = dm ? dm->GetSelectedBallNumber() : 1;
  if (number < 1 || number > static_cast<int>(ballTemplates.size())) {
    KLOG_ERROR("hole", "no ball template for ball {}", number);
    return;
  }
  engine::GameObject* obj = engine::Prefabs::Instantiate(ballTemplates[number - 1], BallParent());
  if (!obj) {
    KLOG_ERROR("hole", "ball template '{}' could not be made", ballTemplates[number - 1]);
    return;
  }
  obj->transform()->SetPosition(tee->transform()->position());
  obj->transform()->SetEulerAngles(tee->transform()->eulerAngles());
  BallBase* b = obj->GetComponent<BallBase>();
  ball = b;
  if (!b) {
    KLOG_ERROR("hole", "ball template '{}' has no BallBase", ballTemplates[number - 1]);
    return;
  }
  b->Initialize(this);
  if (dm && dm->isCourse) HighlightBallForCourse(*obj);
  if (GameCamera* cam = ballCamera.Get()) cam->SetBall(b, tee->transform()->rotation());
  gameState = GameState::BallStopped;
  ChangeCamera(false);
  ShowOrHideShotUI(false);
  engine::Ref<GameController> self(this);
  engine::Ref<engine::GameObject> teeRef(tee);
  Invoke(0.0f, [self, teeRef] {
    if (GameController* gc = self.Get()) gc->InitShotUI(teeRef.Get());
  });
  idShowShotUI_ = Invoke(0.2f, [self] {
    if (GameController* gc = self.Get()) gc->ShowOrHideShotUI(true);
  });
}

void GameController::DeleteBalls() {
  for (engine::GameObject* g : engine::GameObject::FindGameObjectsWithTag("ball")) engine::Object::Destroy(g);
  ball.Reset();
}

// Per-frame tick: the accurate-step check while a shot is fast, and the rotate buttons.
void GameController::Update() {
  if (gameState == GameState::BallMoving) {
    if (BallBase* b = ball.Get(); b && b->isMoving) {
      const float step = engine::Time::fixedDeltaTime();
      const float next = hole_rules::FixedStepWhileMoving(step, glm::length(b->GetBallVelocity()));
      if (next != step) engine::Time::SetFixedDeltaTime(next);
    }
  }
  if (isCameraRotating) {
    const float dt = engine::Time::deltaTime();
    if (cameraRotateValue > -40.0f && cameraRotateValue < 40.0f)
      cameraRotateValue += dt * (isCourseCamera ? -cameraRotateSpeed : cameraRotateSpeed) * 3.0f;
    GameCamera* cam = isCourseCamera ? courseCamera.Get() : ballCamera.Get();
    if (cam) cam->SetRotateAngle(cameraRotateValue);
  }
}

void GameController::OnDestroy() {
  for (const engine::TimerHandle& h : {idDelayGameOverSE_, idDelayRedoArea_, idShowShotUI_, idClearUI_})
    h.Cancel();
  if (g_current == this) g_current = nullptr;
}

float GameController::BallCameraYaw() const {
  GameCamera* cam = ballCamera.Get();
  return cam ? cam->Yaw() : 0.0f;
}

void GameController::SetBallCameraYaw(float degrees) {
  GameCamera* cam = ballCamera.Get();
  if (!cam) return;
  glm::vec3 e = cam->transform()->localEulerAngles();
  e.y = degrees;
  cam->transform()->SetLocalEulerAngles(e);
}

void GameController::PlaySE(const std::string& name) {
  hole_app::PlaySE(name);
  events.sound.Emit(name);
}

}  // namespace kelvo
