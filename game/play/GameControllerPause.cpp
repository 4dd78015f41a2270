// The pause screen: the game clock stops (the screen's fades run on the real clock) and the
// hole continues exactly where it was on resume. Ignored once the ball is in the cup.
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/play/GameController.h"
#include "game/play/GameOverScreen.h"
#include "game/play/HoleServices.h"

namespace kelvo {

// Pausing and resuming form a matched pair built on paused_: pausing sets it, and resuming does
// nothing without it, so a repeated click has no effect. Pausing stops the clock, puts the redo
// panel away after noting whether it was up, and fades the screen in with its buttons dead until
// the fade ends. Resuming reverses this and also fades out whichever selection buttons are
// showing. The fade callbacks hold Refs and test them, because the object may be gone by the time
// a fade completes.
void GameController::OnClickPause() {
  if (gameState == GameState::BallInCup || paused_) return;
  PlaySE("ButtonOn");
  hole_app::SetPhase(GamePhase::GamePause);
  engine::Time::SetTimeScale(0.0f);
  paused_ = true;
  // The redo panel waits under the screen, out of sight, until resume.
  engine::GameObject* redo = rectRedoArea.Get();
  // Noted so that resume brings the panel back only if it was up; a missing panel counts as not
  // shown.
  redoShownBeforePause_ = redo && redo->activeSelf();
  if (redo) redo->SetActive(false);
  engine::GameObject* pause = canvGpPause.Get();
  if (pause) {
    engine::Tweens::CancelAll(pause);
    pause->SetActive(true);
  }
  SetGroup(pause, 0.0f, false);
  SetGroupInteractable(canvGpPauseButtons.Get(), false);
  result.ShowSelectionButton(true);
  engine::Ref<GameController> self(this);
  FadeGroup(pause, 1.0f, 0.3f, true, pause, [self] {
    GameController* gc = self.Get();
    // A resume during the 0.3 s fade clears paused_, so a late completion must not make the
    // buttons live again.
    if (!gc || !gc->paused_) return;
    SetGroupInteractable(gc->canvGpPause.Get(), true);
    SetGroupInteractable(gc->canvGpPauseButtons.Get(), true);
    gc->result.EvaluateSkipLevel();
    engine::GameObject* ballGet = gc->canvGpBallGet.Get();
    if (!(ballGet && ballGet->activeInHierarchy())) hole_app::ShowRectangle();
  });
}

void GameController::OnClickResume() {
  if (!paused_) return;
  hole_app::SetPhase(GamePhase::Game);
  engine::Time::SetTimeScale(1.0f);
  paused_ = false;
  if (engine::GameObject* redo = rectRedoArea.Get(); redo && redoShownBeforePause_) redo->SetActive(true);
  if (engine::GameObject* skip = result.rectRwdButtonSkipLevel.Get()) skip->SetActive(false);
  engine::GameObject* pause = canvGpPause.Get();
  SetGroupInteractable(canvGpPauseButtons.Get(), false);
  if (pause) engine::Tweens::CancelAll(pause);
  engine::Ref<engine::GameObject> pauseRef(pause);
  FadeGroup(pause, 0.0f, 0.3f, true, pause, [pauseRef] {
    if (engine::GameObject* p = pauseRef.Get()) p->SetActive(false);
  });
  for (const auto* ref : {&result.canvGpMissionButton, &result.canvGpLevelSelectButton,
                          &result.canvGpPastTMSelectButton, &result.canvGpHoleSelectButton}) {
    engine::GameObject* g = ref->Get();
    if (!g || !g->activeSelf()) continue;
    SetGroupInteractable(g, false);
    engine::Tweens::CancelAll(g);
    // Each fading button gets its own Ref, so the callback switches off that object and no other.
    engine::Ref<engine::GameObject> r(g);
    FadeGroup(g, 0.0f, 0.3f, true, g, [r] {
      if (engine::GameObject* x = r.Get()) x->SetActive(false);
    });
  }
  PlaySE("ButtonOn");
  hole_app::HideBanner();
  hole_app::PreloadRectangle();
}

}  // namespace kelvo
