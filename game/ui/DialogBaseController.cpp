/*
 * Moves a dialog through its states with two parallel tweens, one on the background's alpha and
 * one on the panel's scale, and tells the opener through stored callbacks. ShowDialog pops up only
 * if the component has started; otherwise Start does it. The end of the panel tween opens the
 * dialog and turns input on, while the end of the background tween closes it, and both check
 * state_ before acting. Subclasses fill in the content through DoStartDialog, Draw and
 * DoDialogShown.
 */
#include "game/ui/DialogBaseController.h"

#include "engine/core/Scene.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

void DialogBaseController::ShowDialog(std::function<void()> shown, std::function<void()> startHidden,
                                      std::function<void()> hidden) {
  callbackShown = std::move(shown);
  callbackStartHidden = std::move(startHidden);
  callbackHidden = std::move(hidden);
  if (isStarted) PopUp();
}

// Pops up even if ShowDialog has not been called; the callbacks are then empty and are skipped.
void DialogBaseController::Start() {
  isStarted = true;
  PopUp();
}

void DialogBaseController::OnDestroy() {
  bgTween_.Cancel();
  panelTween_.Cancel();
  overlayTween_.Cancel();
}

void DialogBaseController::PopUp() {
  SetUIRaycasterOnOff(false);
  bgTween_.Cancel();
  panelTween_.Cancel();
  state_ = State::PoppingUp;
  // Alpha and scale go to zero before the objects are activated, so the dialog does not flash at
  // full size.
  if (canvGpBG) canvGpBG->SetAlpha(0.0f);
  if (rectDialog) rectDialog->transform()->SetLocalScale(glm::vec3(0.0f));
  if (rectDialog) rectDialog->SetActive(true);
  if (canvGpBG) canvGpBG->gameObject()->SetActive(true);
  engine::Ref<DialogBaseController> self(this);
  if (canvGpBG) {
    engine::Ref<UiGroup> bg(canvGpBG);
    bgTween_ = engine::Tweens::Value(0.0f, 1.0f, timeShowBG, [bg](float a) {
                 if (auto* g = bg.Get()) g->SetAlpha(a);
               }, this).SetRealtime(true);
  }
  auto shownUp = [self] {
    DialogBaseController* d = self.Get();
    // HideDialog can have moved the state on to Closing; a late completion must not turn input
    // back on.
    if (!d || d->state_ != State::PoppingUp) return;
    d->state_ = State::Open;
    d->SetUIRaycasterOnOff(true);
    if (d->callbackShown) {
      auto cb = d->callbackShown;
      cb();
    }
    // The callback may have destroyed the dialog, so the Ref is checked again before d is used.
    if (self.Get()) d->DoDialogShown();
  };
  if (rectDialog) {
    panelTween_ = engine::Tweens::Scale(rectDialog->transform(), glm::vec3(1.0f), timeShowDialog)
                      .SetDelay(timeShowDialogDelay)
                      .SetEase(engine::Ease::OutBack)
                      .SetRealtime(true)
                      .OnComplete(shownUp);
  } else {
    // Without a panel the same total time passes, by default 0.15 + 0.4 = 0.55 s, before the
    // dialog counts as open.
    panelTween_ = engine::Tweens::DelayedCall(timeShowDialogDelay + timeShowDialog, shownUp, this).SetRealtime(true);
  }
  DoStartDialog();
  Draw();
}

void DialogBaseController::HideDialog() {
  // Hiding during the pop-up is accepted, while a repeated call during closing returns here, so
  // the hide callbacks are not run twice.
  if (state_ == State::Closing || state_ == State::Closed) return;
  SetUIRaycasterOnOff(false);
  // Set before the callback, so a HideDialog call made inside it returns at once.
  state_ = State::Closing;
  if (callbackStartHidden) {
    auto cb = callbackStartHidden;
    cb();
  }
  panelTween_.Cancel();
  bgTween_.Cancel();
  if (rectDialog)
    panelTween_ = engine::Tweens::Scale(rectDialog->transform(), glm::vec3(0.0f), timeHideDialog).SetRealtime(true);
  engine::Ref<DialogBaseController> self(this);
  auto hidden = [self] {
    DialogBaseController* d = self.Get();
    // A ShowDialog during the closing sets PoppingUp again, and this check then keeps the dialog
    // from being switched off.
    if (!d || d->state_ != State::Closing) return;
    d->state_ = State::Closed;
    if (d->rectDialog) d->rectDialog->SetActive(false);
    if (d->canvGpBG) d->canvGpBG->gameObject()->SetActive(false);
    if (d->callbackHidden) {
      auto cb = d->callbackHidden;
      cb();
    }
  };
  if (canvGpBG) {
    engine::Ref<UiGroup> bg(canvGpBG);
    // This tween decides when closing ends: by default 0.2 + 0.2 = 0.4 s, just after the panel's
    // 0.35 s. If the sum falls below timeHideDialog, the panel is deactivated before it has
    // finished shrinking.
    bgTween_ = engine::Tweens::Value(canvGpBG->alpha(), 0.0f, timeHideBG, [bg](float a) {
                 if (auto* g = bg.Get()) g->SetAlpha(a);
               }, this)
                   .SetDelay(timeHideBGDelay)
                   .SetRealtime(true)
                   .OnComplete(hidden);
  } else {
    bgTween_ = engine::Tweens::DelayedCall(timeHideBGDelay + timeHideBG, hidden, this).SetRealtime(true);
  }
}

void DialogBaseController::SetUIRaycasterOnOff(bool isOn) {
  if (graphicRaycaster) graphicRaycaster->SetEnabled(isOn);
}

bool DialogBaseController::IsInputOn() const {
  // The raycaster can also be switched off from outside while the dialog is open, so the state
  // alone is not enough.
  return state_ == State::Open && (!graphicRaycaster || graphicRaycaster->enabled());
}

void DialogBaseController::ShowOrHideObjectsAtUIOverlay(bool isShow) {
  UiGroup* group = rectDialog ? rectDialog->GetComponent<UiGroup>() : nullptr;
  if (!group) return;
  overlayTween_.Cancel();
  engine::Ref<UiGroup> g(group);
  // Activated before fading in; when hiding, the group stays active until the fade has ended.
  if (isShow) group->gameObject()->SetActive(true);
  auto b = engine::Tweens::Value(group->alpha(), isShow ? 1.0f : 0.0f, 0.6f, [g](float a) {
             if (auto* x = g.Get()) x->SetAlpha(a);
           }, group);
  b.SetRealtime(true);
  if (!isShow)
    b.OnComplete([g] {
      if (auto* x = g.Get()) x->gameObject()->SetActive(false);
    });
  overlayTween_ = b;
}

DialogBaseController* DialogBaseController::FindIn(engine::Scene* scene) {
  if (!scene) return nullptr;
  for (engine::GameObject* g : scene->GetRootGameObjects())
    if (auto* d = g->GetComponentInChildren<DialogBaseController>(true)) return d;
  return nullptr;
}

}  // namespace kelvo
