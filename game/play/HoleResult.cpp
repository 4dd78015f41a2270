/*
 * Runs the end-of-hole screens: game over, the hand-over to the clear screen, the mode's selection
 * button, the skip-level offer, the share picture and the treasure box. ShowGameOver starts the
 * longest path: it fades the screen in, then delayed calls request the picture and evaluate the
 * skip offer, and a click on that offer leads through a rewarded video to an unlocked hole and its
 * selection dialog. The phase set at the start of each result screen later decides which share
 * area receives the picture. Delayed callbacks reach the controller through a Ref and stop when it
 * is gone.
 */
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/data/DataManager.h"
#include "game/play/ClearScreen.h"
#include "game/play/ClearScreenPlan.h"
#include "game/play/GameController.h"
#include "game/play/GameOverScreen.h"
#include "game/play/HoleResult.h"
#include "game/play/HoleServices.h"
#include "game/play/ShareArea.h"
#include "game/play/TreasureBoxScript.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

namespace {

// A reference that is unset or whose object is gone is ignored, so screens without this part need
// no check at the call.
void SetActive(const engine::Ref<engine::GameObject>& g, bool on) {
  if (engine::GameObject* o = g.Get()) o->SetActive(on);
}

}  // namespace

HoleResult::HoleResult(GameController& gc) : gc_(gc) {}

// The game-over screen: the group and the selection button fade in, the caption drops in,
// then the share picture, the rectangle advertisement and the skip-level offer.
void HoleResult::ShowGameOver() {
  // Must be set before the delayed capture, because CaptureShareAndShow picks the share area from
  // the phase.
  hole_app::SetPhase(GamePhase::GameOver);
  hole_app::PreloadRectangle();
  gameOverShown_ = true;
  SetActive(gc_.objPauseButton, false);  // nothing left to pause
  gc_.HideRedoArea(false);  // under the screen it could not be pressed
  engine::GameObject* over = gc_.canvGpGameOver.Get();
  if (over) over->SetActive(true);
  // The group starts invisible and closed to input; the callback at the end of the 0.3 s fade
  // opens both it and its buttons, so a press cannot land on a half-shown screen.
  SetGroup(over, 0.0f, false);
  SetGroupInteractable(canvGpGameOverButtons.Get(), false);
  ShowSelectionButton(false);
  engine::Ref<GameController> self(&gc_);
  FadeGroup(over, 1.0f, 0.3f, false, &gc_, [self] {
    GameController* gc = self.Get();
    if (!gc) return;
    SetGroupInteractable(gc->canvGpGameOver.Get(), true);
    SetGroupInteractable(gc->result.canvGpGameOverButtons.Get(), true);
  });

  // The caption starts 1.3 of its height above its place and bounces down onto it.
  if (engine::GameObject* text = rectGameOverText.Get())
    if (auto* rt = text->GetComponent<engine::RectTransform>()) {
      const glm::vec2 rest = rt->anchoredPosition;
      const float from = 1.3f * rt->sizeDelta.y;
      rt->SetAnchoredPosition({rest.x, from});
      engine::Ref<engine::RectTransform> r(rt);
      engine::Tweens::Value(from, rest.y, 1.3f, [r, rest](float y) {
        if (engine::RectTransform* x = r.Get()) x->SetAnchoredPosition({rest.x, y});
      }, &gc_)
          .SetEase(engine::Ease::OutBounce)
          .SetDelay(0.1f);
    }

  // At 0.55 s the 0.3 s group fade is over, so the picture shows the screen at full opacity.
  gc_.Invoke(0.55f, [self] {
    if (GameController* gc = self.Get()) gc->result.CaptureShareAndShow();
  });
  // Follows the capture request by 0.01 s. The rectangle is held back while the ball dialog is
  // visible, but the skip offer is evaluated either way.
  gc_.Invoke(0.56f, [self] {
    GameController* gc = self.Get();
    if (!gc) return;
    engine::GameObject* ballGet = gc->canvGpBallGet.Get();
    if (!(ballGet && ballGet->activeInHierarchy())) hole_app::ShowRectangle();
    gc->result.EvaluateSkipLevel();
  });
  // Emitted within this call, ahead of the delayed steps above, so listeners must not expect the
  // picture or the skip button yet.
  gc_.events.gameOver.Emit();
}

bool HoleResult::IsGameOverShown() const { return gameOverShown_; }

void HoleResult::ShowClear(int stars, bool isBestStrokes) {
  hole_app::SetPhase(GamePhase::GameResult);
  clearShown_ = true;
  SetActive(gc_.objPauseButton, false);  // the hole is over: nothing to pause
  if (engine::GameObject* g = gc_.canvGpClear.Get()) g->SetActive(true);
  // The bonus value is read at this moment, so it has to be final before ShowClear is called.
  gc_.events.clear.Emit(stars, isBestStrokes, gc_.bonusGagePlusValue);
}

// ---- selection button of the game-over and pause screens -----------------------------------------

engine::GameObject* HoleResult::SelectionButtonForMode() const {
  // The order of the tests decides when several flags are set: a mission inside a course gets the
  // mission button, and a tournament gets none, whatever else is set. Without data the level
  // button is the fallback.
  DataManager* dm = hole_data::DM();
  if (!dm) return canvGpLevelSelectButton.Get();
  if (dm->isTournament) return nullptr;
  if (dm->isPastTM) return canvGpPastTMSelectButton.Get();
  if (dm->currentMissionID > 0) return canvGpMissionButton.Get();
  if (dm->isCourse) return canvGpHoleSelectButton.Get();
  return canvGpLevelSelectButton.Get();
}

// The button of this mode is shown at opacity 0, not yet interactive, and fades in over 0.3 s;
// the other three are hidden.
void HoleResult::ShowSelectionButton(bool realtime) {
  engine::GameObject* chosen = SelectionButtonForMode();
  for (const auto* ref : {&canvGpMissionButton, &canvGpLevelSelectButton, &canvGpPastTMSelectButton,
                          &canvGpHoleSelectButton})
    if (engine::GameObject* g = ref->Get(); g && g != chosen) g->SetActive(false);
  // In a tournament nothing is chosen, and the loop above has hidden all four buttons.
  if (!chosen) return;
  chosen->SetActive(true);
  SetGroup(chosen, 0.0f, false);
  engine::Ref<engine::GameObject> ref(chosen);
  // A fade left from an earlier showing would compete with the new one over the opacity, so it is
  // cancelled first.
  engine::Tweens::CancelAll(chosen);
  FadeGroup(chosen, 1.0f, 0.3f, realtime, chosen, [ref] { SetGroupInteractable(ref.Get(), true); });
}

// ---- skip level ------------------------------------------------------------------------------

bool HoleResult::EvaluateSkipLevel() {
  // Gathers the hole reached, the retries and the advertisement state for the rule in
  // result_rules, then makes the button match the answer. Course holes count within their own
  // course and keep retries under a course key; levels and missions read key 0. Without data there
  // is no offer.
  engine::GameObject* button = rectRwdButtonSkipLevel.Get();
  DataManager* dm = hole_data::DM();
  result_rules::SkipInputs in;
  if (dm) {
    in.isMission = dm->currentMissionID > 0;
    in.isCourse = dm->isCourse;
    if (in.isCourse) {
      in.currentHole = dm->currentCourseHoleNbr;
      in.maxOpenHole = dm->GetMaxOpenHoleNumberInCourse(dm->currentCourseNumber);
      in.holesInCourse = DataManager::NumOfHolesInCourse(dm->currentCourseNumber);
      in.retryCount = dm->GetRetryCount(dm->GetKeyNoForCourseMode());
    } else {
      in.currentHole = dm->currentHoleNumber;
      in.maxOpenHole = dm->GetMaxOpenHoleNumber();
      in.retryCount = dm->GetRetryCount(0);
    }
    in.rewardOn = dm->AdsRewardOn;
    in.rewardReady = hole_app::RewardAdReady();
  }
  const bool offered = dm && result_rules::IsSkipLevelOffered(in);
  // With no button on this screen the result is just the decision, with nothing to show or hide.
  if (!button) return offered;
  engine::Tweens::CancelAll(button);
  if (!offered) {
    button->SetActive(false);
    return false;
  }
  button->SetActive(true);
  // A click disables the button, so a new offer has to enable it again.
  if (auto* b = button->GetComponent<engine::Button>()) b->SetInteractable(true);
  button->transform()->SetLocalScale(glm::vec3(0.0f));
  // Grows from nothing to full size over 1 s in real time, so it also plays while game time is
  // stopped.
  engine::Tweens::Scale(button->transform(), glm::vec3(1.0f), 1.0f).SetEase(engine::Ease::OutBack).SetRealtime(true);
  return true;
}

// Looks at the button's own flag only; it can be true while a parent group is hidden.
bool HoleResult::IsSkipLevelShown() const {
  engine::GameObject* b = rectRwdButtonSkipLevel.Get();
  return b && b->activeSelf();
}

void HoleResult::OnClickSkipLevel() {
  engine::GameObject* button = rectRwdButtonSkipLevel.Get();
  gc_.PlaySE("ButtonOn");
  auto hide = [](engine::GameObject* b) {
    if (b) b->SetActive(false);
  };
  // Checked again at the click, since the video or the remote switch may have changed since the
  // button was shown. If so, the notice appears and the offer is withdrawn.
  if (!hole_app::RewardAdOffered()) {
    hole_app::ShowRewardAdNotReady();
    hide(button);
    return;
  }
  if (button)
    if (auto* b = button->GetComponent<engine::Button>()) b->SetInteractable(false);  // one request at a time
  engine::Ref<GameController> self(&gc_);
  // The callback may come long after the click, so it looks up the controller, button and data
  // afresh. The button goes away whether or not the video was watched to the end; only a reward
  // goes on to unlock.
  const bool started = hole_app::ShowRewardAd([self](bool rewarded) {
    GameController* gc = self.Get();
    if (!gc) return;
    if (engine::GameObject* b = gc->result.rectRwdButtonSkipLevel.Get()) b->SetActive(false);
    DataManager* dm = hole_data::DM();
    if (!rewarded || !dm) return;
    dm->PlusAndSaveKeyNumRewardedAdsUsed();
    if (dm->isCourse) {
      // Course holes are unlocked by number: skipping hole 3 opens hole 4. The save comes before
      // the selection dialog opens, so the unlock is already stored when the player chooses.
      dm->UnlockCourseHole(dm->currentCourseNumber, dm->currentCourseHoleNbr + 1);
      dm->SavePlayerData();
      KLOG_INFO("hole", "skip: course {} hole {} unlocked", dm->currentCourseNumber, dm->currentCourseHoleNbr + 1);
      gc->exits.OpenHoleSelect();
    } else {
      // Levels are unlocked by a zero-based index: on level 12 the value passed is 12, which is
      // level 13, the number logged below.
      dm->UnlockLevel(dm->currentHoleNumber);  // index of the next level
      dm->SavePlayerData();
      KLOG_INFO("hole", "skip: level {} unlocked", dm->currentHoleNumber + 1);
      gc->exits.OpenLevelSelect();
    }
  });
  // No video started, so the button disabled above is hidden instead of staying on screen dead.
  if (!started) {
    hole_app::ShowRewardAdNotReady();
    hide(button);
  }
}

// ---- share picture ---------------------------------------------------------------------------

void HoleResult::CaptureShareAndShow() {
  // Any phase other than GameResult uses the game-over area, so the phase must be set before this
  // call.
  ShareArea* area = hole_app::CurrentPhase() == GamePhase::GameResult ? rectShareArea.Get() : rectShareAreaGameOver.Get();
  if (!area) {
    KLOG_INFO("share", "this screen has no share area");
    return;
  }
  engine::Ref<GameController> self(&gc_);
  engine::Ref<ShareArea> target(area);
  // The target area is fixed now, not when the picture arrives, so a later phase change cannot
  // redirect it. The lambdas share ownership of the texture until it is handed over.
  ShareArea::CaptureTopOfScreen(gc_, [self, target](std::shared_ptr<engine::Texture> picture) {
    GameController* gc = self.Get();
    if (!gc) return;
    gc->Invoke(0.01f, [target, picture] {
      if (ShareArea* a = target.Get()) a->ShowPicture(picture);
    });
  });
}

// ---- treasure box ----------------------------------------------------------------------------

void HoleResult::ArmTreasureBox(engine::GameObject* box) {
  // A null box, or one without the script, is left alone.
  TreasureBoxScript* script = box ? box->GetComponent<TreasureBoxScript>() : nullptr;
  if (!script) return;
  engine::Ref<GameController> self(&gc_);
  // Assigning replaces the earlier callback, so arming the same box twice still opens one dialog.
  script->callbackOpen = [self] {
    GameController* gc = self.Get();
    if (!gc) return;
    // The clear screen is searched for when the box opens, so it need not exist when the box is
    // armed.
    if (ClearScreen* screen = engine::GameObject::FindObjectOfType<ClearScreen>()) {
      screen->ShowGetBallDialog(0, 0, 0);
    } else {
      KLOG_WARN("hole", "treasure box opened but no ball dialog on this screen");
    }
  };
}

}  // namespace kelvo
