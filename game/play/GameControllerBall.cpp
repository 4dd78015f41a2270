// What the ball reports between strokes: at rest, out of bounds, and putting it back.
#include "engine/base/Log.h"
#include "game/physics/BallBase.h"
#include "game/play/GameCamera.h"
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"

namespace kelvo {

// Ball at rest.
void GameController::ReadyToShot() {
  if (gameState == GameState::BallInCup) {
    KLOG_DEBUG("hole", "already cup in");
    return;
  }
  gameState = GameState::BallStopped;
  CloseTournamentShotLog();
  if (GameCamera* cam = ballCamera.Get()) cam->HideCourseObjects();
  if (BallBase* b = ball.Get()) events.rest.Emit(b->transform()->position());

  if (currentStrokes < stars[3] || result.IsGameOverShown()) {
    ShowOrHideShotUI(true);
  } else {
    // The limit is used up: the screen now, its sound a moment later.
    engine::Ref<GameController> self(this);
    idDelayGameOverSE_ = Invoke(0.3f, [self] {
      if (GameController* gc = self.Get()) gc->PlaySE("GameOver");
    });
    result.ShowGameOver();
  }
}

// Out of bounds.
void GameController::OutOfCourse() {
  if (hole_app::CurrentPhase() == GamePhase::GameOver) {
    // The hole is already lost: quietly back to the tee, at rest.
    if (BallBase* b = ball.Get()) b->StopBall();
    if (engine::GameObject* tee = objBallStartPoint.Get()) {
      PlaceBall(tee->transform()->position(), tee->transform()->rotation());
      if (GameCamera* cam = ballCamera.Get()) cam->SetBall(ball.Get(), tee->transform()->rotation());
    }
    return;
  }
  CloseTournamentShotLog();
  if (cntOBSeq == 0) PlaySE("OB");
  ++cntOBSeq;
  events.outOfBounds.Emit();
  ReturnBall();
}

// Returning the ball after out of bounds, and for redo. The stroke that went out stays counted.
void GameController::ReturnBall() {
  gameState = GameState::BallStopped;
  BallBase* b = ball.Get();
  if (b) b->StopBall();
  engine::GameObject* tee = objBallStartPoint.Get();
  if (cntOBSeq > 1 && tee) {
    // Out again before a new stroke: the last position is not safe, so back to the tee.
    PlaceBall(tee->transform()->position(), tee->transform()->rotation());
    if (GameCamera* cam = ballCamera.Get()) cam->SetBall(b, tee->transform()->rotation());
  } else {
    PlaceBall(lastBallPosition, lastBallRotation);
    if (GameCamera* cam = ballCamera.Get()) cam->transform()->SetEulerAngles(lastCameraAngle);
  }
  ShowOrHideShotUI(false);
  if (currentStrokes < stars[3]) {
    if (b) b->DropBall();
  } else if (hole_app::CurrentPhase() != GamePhase::GameOver) {
    result.ShowGameOver();  // without its sound
  }
}

void GameController::PlaceBall(const glm::vec3& position, const glm::quat& rotation) {
  BallBase* b = ball.Get();
  if (!b) return;
  b->transform()->SetPosition(position);
  b->transform()->SetRotation(rotation);
}

}  // namespace kelvo
