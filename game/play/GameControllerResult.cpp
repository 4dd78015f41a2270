// The hand-over to the result screens: the game-over screen when the limit is used up and the
// clear screen one second after cup-in. The screens' own sequences build on these.
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"

namespace kelvo {

void GameController::ShowGameOver() {
  hole_app::SetPhase(GamePhase::GameOver);
  hole_app::PreloadRectangle();
  gameOverShown_ = true;
  if (engine::GameObject* g = canvGpGameOver.Get()) g->SetActive(true);
  events.gameOver.Emit();
}

bool GameController::IsGameOverShown() const { return gameOverShown_; }

void GameController::ShowClearUI(int stars, bool isBestStrokes) {
  hole_app::SetPhase(GamePhase::GameResult);
  clearShown_ = true;
  if (engine::GameObject* g = canvGpClear.Get()) g->SetActive(true);
  events.clear.Emit(stars, isBestStrokes, bonusGagePlusValue);
}

}  // namespace kelvo
