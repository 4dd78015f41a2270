// The pause screen: the game clock stops (its fades run on the real clock) and the hole
// continues exactly where it was on resume. Ignored once the ball is in the cup.
#include "engine/time/Time.h"
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"

namespace kelvo {

void GameController::OnClickPause() {
  if (gameState == GameState::BallInCup || paused_) return;
  PlaySE("ButtonOn");
  hole_app::SetPhase(GamePhase::GamePause);
  engine::Time::SetTimeScale(0.0f);
  paused_ = true;
  if (engine::GameObject* g = canvGpPause.Get()) g->SetActive(true);
  hole_app::PreloadRectangle();
}

void GameController::OnClickResume() {
  if (!paused_) return;
  hole_app::SetPhase(GamePhase::Game);
  engine::Time::SetTimeScale(1.0f);
  paused_ = false;
  if (engine::GameObject* g = canvGpPause.Get()) g->SetActive(false);
  PlaySE("ButtonOn");
  hole_app::HideBanner();
  hole_app::PreloadRectangle();
}

}  // namespace kelvo
