// Playing a stroke: the shot input, the records taken before the hit, the hit itself, the
// accurate physics step and the shot log.
#include "engine/base/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "game/data/DataManager.h"
#include "game/physics/BallBase.h"
#include "game/physics/obstacles/Obstacles.h"
#include "game/play/GameCamera.h"
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"
#include "game/play/UIShotController.h"

namespace kelvo {

// Plays one stroke and keeps what is needed to take it back. Shot() works only with the ball
// stopped and the ball camera on; it records obstacles, ball and camera before the hit, since
// afterwards they may have moved, then counts the stroke and sets BallMoving.
// RestoreMovableObjects() later looks up the recorded poses by the same keys. The shot input's
// visibility follows gameState and isCourseCamera, so both must be up to date before
// ShowOrHideShotUI() is called.
void GameController::Shot(float shotPower) {
  BallBase* b = ball.Get();
  if (gameState != GameState::BallStopped || isCourseCamera || !b) return;
  GameCamera* cam = ballCamera.Get();
  cntOBSeq = 0;
  RecordMovableObjects();

  // Stored raised by adjustYforOneMoreShot; LogShot() subtracts the same amount to log the real
  // spot. With an adjustment of 0.05, a ball at y 1.00 is stored as 1.05 and logged as 1.00.
  lastBallPosition = b->transform()->position() + glm::vec3(0.0f, adjustYforOneMoreShot, 0.0f);
  lastBallRotation = b->transform()->rotation();
  lastCameraAngle = cam ? cam->transform()->eulerAngles() : glm::vec3(0.0f);

  const glm::vec3 direction = cam ? cam->transform()->forward() : glm::vec3(0.0f, 0.0f, 1.0f);
  b->HitBall(direction, shotPower);

  PlaySE("BallHit");
  ++currentStrokes;
  RedrawStrokes();
  // ReDo() sets this flag, and the next stroke ends that state.
  if (DataManager* dm = hole_data::DM()) dm->isRedoOrRetry = false;
  if (engine::GameObject* select = objBallSelectButton.Get()) select->SetActive(false);

  ChangeFixedDeltaTimeForAccuratePhysics();
  gameState = GameState::BallMoving;
  ShowOrHideShotUI(false);

  // The redo panel: at once from the second stroke on, half a second after the first.
  if (currentStrokes > 1) {
    ShowRedoArea(true);
  } else {
    engine::Ref<GameController> self(this);
    // ShowRedoArea() tests its conditions when the timer fires, so switching to the course camera
    // within the half second keeps the panel from appearing.
    idDelayRedoArea_ = Invoke(0.5f, [self] {
      if (GameController* gc = self.Get()) gc->ShowRedoArea(true);
    });
  }

  events.shot.Emit(currentStrokes, BallCameraYaw(), shotPower);
  DataManager* dm = hole_data::DM();
  if (dm && dm->isTournament) {
    TournamentShot(shotPower);
    return;
  }
  if (dm && dm->isPastTM) return;  // past tournaments keep no shot log
  LogShot(shotPower);
}

void GameController::LogShot(float shotPower) {
  DataManager* dm = hole_data::DM();
  // The game record is inserted at the very first stroke. If that stroke is taken back and
  // replayed, currentStrokes is 1 again but redoCntThisGame is 1, so no second record is made.
  if (currentStrokes == 1 && redoCntThisGame == 0) {
    hole_data::InsertGameLog();
    if (dm) dm->SavePlayerData();
  }
  const glm::vec3 pos = lastBallPosition - glm::vec3(0.0f, adjustYforOneMoreShot, 0.0f);
  hole_data::InsertShotLog(redoCntThisGame, currentStrokes, pos, shotPower, BallCameraYaw());
}

void GameController::ChangeFixedDeltaTimeForAccuratePhysics() {
  engine::Time::SetFixedDeltaTime(hole_rules::kAccurateFixedStep);
}

// Movable obstacles: the pose of every rigid body on the movable layers, and the switch
// segments' positions in their cycles, at the moment of the stroke.
void GameController::RecordMovableObjects() {
  // Cleared before the root is checked, so that a later restore cannot pick up poses from an
  // earlier stroke.
  dicMobableObjLastPositions.clear();
  dicMobableObjLastAngles.clear();
  engine::GameObject* root = CourseRoot();
  if (!root) return;
  for (engine::Rigidbody* body : root->GetComponentsInChildren<engine::Rigidbody>(true)) {
    engine::GameObject* g = body->gameObject();
    // layerMovableObj is a bit mask: an object on layer 9 passes only if bit 9 (value 512) is set.
    // The course root is left out even when its layer matches.
    if (g == root || (layerMovableObj & (1u << g->layer)) == 0) continue;
    // The generation fills the high 32 bits and the index the low 32: generation 2 with index 5
    // gives 0x200000005. A new body that reuses an old index under another generation therefore
    // finds no match.
    const uint64_t key = (uint64_t(body->id().generation) << 32) | body->id().index;
    dicMobableObjLastPositions[key] = g->transform()->position();
    dicMobableObjLastAngles[key] = g->transform()->eulerAngles();
  }
  for (SwitchSegment* s : root->GetComponentsInChildren<SwitchSegment>(true)) s->SaveCounter();
}

void GameController::RestoreMovableObjects() {
  engine::GameObject* root = CourseRoot();
  if (!root) return;
  for (engine::Rigidbody* body : root->GetComponentsInChildren<engine::Rigidbody>(true)) {
    const uint64_t key = (uint64_t(body->id().generation) << 32) | body->id().index;
    auto pos = dicMobableObjLastPositions.find(key);
    // A body without a record, such as one created after the stroke, is left alone.
    if (pos == dicMobableObjLastPositions.end()) continue;
    engine::GameObject* g = body->gameObject();
    // The search includes inactive objects, so an obstacle switched off since the stroke comes
    // back.
    g->SetActive(true);
    // Speed gained since the stroke is removed; otherwise the obstacle would drift away from the
    // pose restored below.
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
    body->Sleep();
    g->transform()->SetPosition(pos->second);
    g->transform()->SetEulerAngles(dicMobableObjLastAngles[key]);
  }
  for (SwitchSegment* s : root->GetComponentsInChildren<SwitchSegment>(true)) s->ResetAngle();
}

void GameController::InitShotUI(engine::GameObject* objBallPoint) {
  engine::GameObject* input = uiShotCtrl.Get();
  if (!input) return;
  input->SetActive(true);
  // The input sits on the tee's screen point, as the ball camera sees it.
  GameCamera* cam = ballCamera.Get();
  engine::Camera* view = cam ? cam->GetComponentInChildren<engine::Camera>(true) : nullptr;
  if (objBallPoint && view) {
    const glm::vec3 s = view->WorldToScreenPoint(objBallPoint->transform()->position());
    input->transform()->SetPosition({s.x, s.y, 0.0f});
  }
  if (UIShotController* sc = shotController()) sc->SetGameController(this);
  // Left off after being placed; ShowOrHideShotUI() decides when it appears.
  input->SetActive(false);
}

void GameController::ShowOrHideShotUI(bool isOn) {
  engine::GameObject* input = uiShotCtrl.Get();
  if (!input) return;
  // A call with true is only a request: a moving ball or the course camera still keeps the input
  // off.
  const bool show = isOn && !isCourseCamera && gameState == GameState::BallStopped;
  input->SetActive(show);
  if (show) {
    DrawShotSupportDir(BallCameraYaw());
    DrawShotSupportPower(0.0f);
  }
}

bool GameController::IsShotInputShown() const {
  engine::GameObject* input = uiShotCtrl.Get();
  return input && input->activeSelf();
}

bool GameController::IsAcceptingShot() const {
  return gameState == GameState::BallStopped && !isCourseCamera && IsShotInputShown() && ball;
}

void GameController::ChangeCamera(bool toCourse) {
  // Set first because ShowOrHideShotUI() and ShowRedoArea() both read it; with the old value they
  // would refuse to show anything on the way back to the ball camera.
  isCourseCamera = toCourse;
  if (GameCamera* cam = ballCamera.Get()) cam->SetCameraEnable(!toCourse);
  if (GameCamera* cam = courseCamera.Get()) cam->SetCameraEnable(toCourse);
  ShowOrHideShotUI(!toCourse);
  if (engine::GameObject* far = objCameraFarButton.Get()) far->SetActive(!toCourse);
  if (engine::GameObject* near = objCameraNearButton.Get()) near->SetActive(toCourse);
  if (toCourse) HideRedoArea(false);
  else ShowRedoArea(false);
}

}  // namespace kelvo
