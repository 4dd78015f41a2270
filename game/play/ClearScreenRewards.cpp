// ClearScreen: the ball reward dialog, the level-100 message and the double mission reward.
#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/physics/BallBase.h"
#include "game/play/ClearScreen.h"
#include "game/play/ClearScreenFx.h"
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"
#include "game/play/TicketButtonArea.h"

namespace kelvo {

using namespace clear_fx;

namespace {

// How far in front of the camera the reward ball is shown: a ball of the shipped size then
// fills about two thirds of the dialog's window.
constexpr float kBallDisplayDistance = 3.2f;

}  // namespace

// ScreenToWorldPoint takes the window's screen centre as x and y and the distance from the camera
// as z, so the ball lines up with the dialog's window. The point is worked out once from the
// camera's pose at the call. Without a main camera, a holder or a window rect the holder stays
// where it is.
void clear_fx::PlaceBallDisplay(engine::GameObject* holder, engine::GameObject* window) {
  engine::Camera* cam = engine::Camera::main();
  engine::RectTransform* rt = Rect(window);
  if (!cam || !holder || !rt) return;
  const glm::vec2 c = rt->screenRect().center();
  holder->transform()->SetPosition(cam->ScreenToWorldPoint({c.x, c.y, kBallDisplayDistance}));
}

namespace {

// The reward ball is only looked at: no gravity, no collisions, not a played ball (it must
// not touch the course, trip its zones or report to the controller).
void MakeDisplayOnly(engine::GameObject* ball) {
  // GameController::DeleteBalls destroys what it finds under the tag "ball"; untagged, the shown
  // ball is left out of that search.
  ball->tag = "Untagged";
  for (engine::Rigidbody* rb : ball->GetComponentsInChildren<engine::Rigidbody>(true)) {
    rb->SetUseGravity(false);
    // A kinematic body ignores forces and follows its parent, which lets the display point carry
    // and spin it.
    rb->SetIsKinematic(true);
  }
  for (engine::Collider* c : ball->GetComponentsInChildren<engine::Collider>(true)) c->SetEnabled(false);
  for (BallBase* b : ball->GetComponentsInChildren<BallBase>(true)) b->SetEnabled(false);
  // Held in the air before the camera, its shadow would land somewhere on the course.
  for (engine::MeshRenderer* r : ball->GetComponentsInChildren<engine::MeshRenderer>(true)) r->castShadows = false;
}

}  // namespace

// ---- ball rewards ------------------------------------------------------------------------------

int ClearScreen::BallRewardDue(const DataManager& dm, int strokes, int holeNumber, bool isCourse, int& ball,
                               int& border) {
  // Both outputs are zeroed first, so a result of 0 comes with ball 0 and border 0. The border is
  // filled for result 2 alone.
  ball = 0;
  border = 0;
  // The hole-in-one ball goes before the star ball. If hole 12 gives ball 7 and it is still
  // locked, one stroke returns 1 with ball 7; if ball 7 is already unlocked, the star check below
  // decides instead.
  if (strokes == 1 && !isCourse) {
    const int b = DataManager::GetBallNumberHoleInOne(holeNumber);
    if (b > 0 && dm.IsLockedBallNumber(b)) {
      ball = b;
      return 1;
    }
  }
  int limit = 0;
  const int b = dm.GetBallNumberStars(limit);
  if (b <= 0 || !dm.IsLockedBallNumber(b)) return 0;
  ball = b;
  border = limit;
  return 2;
}

// Returns whether a ball is due even when isShowDialog is false, so a caller can ask without
// giving it: the ball is added in ShowGetBallDialog, not here.
bool ClearScreen::CheckHoleInOneOrStarsBonus(bool isShowDialog) {
  GameController* gc = controller.Get();
  DataManager* dm = hole_data::DM();
  if (!gc || !dm) return false;
  int ball = 0, border = 0;
  const int type = BallRewardDue(*dm, gc->currentStrokes, dm->currentHoleNumber, dm->isCourse, ball, border);
  if (type == 0) return false;
  if (isShowDialog) ShowGetBallDialog(type, ball, border);
  return true;
}

void ClearScreen::RemoveDisplayedBall() {
  engine::GameObject* point = tfBallGetBallPos.Get();
  if (!point) return;
  // The children are copied into a local list, so the loop does not walk the parent's own list
  // while they are being destroyed.
  const std::vector<engine::Transform*> children = point->transform()->children();
  for (engine::Transform* child : children) engine::Object::Destroy(child->gameObject());
}

// Types 1 and 2 are the results of BallRewardDue; other values mean the treasure box, whose ball
// is looked up here and replaces the argument. The ball is added and saved before the dialog
// opens, so the reward does not wait for the fade or the close button.
void ClearScreen::ShowGetBallDialog(int flagType, int ballNumber, int borderStars) {
  DataManager* dm = hole_data::DM();
  GameController* gc = controller.Get();
  std::string title;
  if (flagType == 2) {
    title = hole_app::GetLocalizedStr("StarX_Bonus");
    // The three characters of the placeholder are swapped for the number: with borderStars 30,
    // "{0}" becomes "30". A text without the placeholder is shown as it is.
    if (const auto at = title.find("{0}"); at != std::string::npos) title.replace(at, 3, std::to_string(borderStars));
  } else if (flagType == 1) {
    title = hole_app::GetLocalizedStr("Hole-in-oneBonus");
  } else {
    title = hole_app::GetLocalizedStr("TreasureChestOpen");
    if (dm) ballNumber = DataManager::GetBallNumberTresureBox(dm->currentHoleNumber);
  }
  // Leaves before the data, the last-dialog fields or the screen are touched, so a missing entry
  // opens no empty dialog.
  if (ballNumber == 0) {
    KLOG_ERROR("hole", "No Ball Dictionary Data");
    return;
  }
  SetText(textBallGetTitle, title);
  if (dm) {
    dm->AddNewBall(ballNumber);
    dm->SavePlayerData();
  }
  lastBallDialogType = flagType;
  lastBallDialogBall = ballNumber;
  KLOG_INFO("hole", "ball {} earned (type {}, star border {})", ballNumber, flagType, borderStars);

  // The ball of that number, spinning at the display point.
  RemoveDisplayedBall();
  // An endless spin left from an earlier dialog would keep writing the same angles as the new one.
  idTweenGetBallSpin.Cancel();
  SetActive(objBallGet, true);
  if (engine::GameObject* point = tfBallGetBallPos.Get()) {
    // Ball numbers start at 1 and the templates at 0, so ball 3 uses ballTemplates[2]. A number
    // outside the list still opens the dialog, with the ball already earned but no model shown.
    const bool known = gc && ballNumber >= 1 && ballNumber <= static_cast<int>(gc->ballTemplates.size());
    if (engine::GameObject* b = known ? engine::Prefabs::Instantiate(gc->ballTemplates[ballNumber - 1], point->transform())
                                      : nullptr) {
      b->transform()->SetLocalPosition(glm::vec3(0.0f));
      MakeDisplayOnly(b);
    } else {
      KLOG_WARN("hole", "no template to show ball {}", ballNumber);
    }
    engine::Transform* tf = point->transform();
    // One turn takes 5 seconds, 72 degrees per second. Restart jumps from 360 back to 0, which is
    // the same pose, so the loop shows no seam. It runs until it is cancelled, as the close button
    // does.
    idTweenGetBallSpin =
        engine::Tweens::Value(0.0f, 360.0f, 5.0f, [tf](float y) { tf->SetLocalEulerAngles({0, y, 0}); }, point)
            .SetLoops(-1, engine::LoopType::Restart);
  }
  ballDialogOpen_ = true;
  PlaceBallDisplay(objBallGet.Get(), rectBallGetWindow.Get());

  // The clear screen steps back while the dialog shows the ball in front of it.
  for (const GroupRef* g : {&canvGpClear, &canvGpClearBackdrop})
    if (UiGroup* u = g->Get(); u && u->gameObject()->activeSelf()) Fade(u, u->alpha(), 0.0f, 0.3f, 0.0f);
  // The dialog starts transparent and its buttons locked; they are unlocked when the fade-in ends,
  // so a tap cannot close a half-shown dialog.
  SetGroup(canvGpBallGet.Get(), true, 0.0f, true);
  SetGroup(canvGpBallGetButtons.Get(), true, 1.0f, false);
  // The callbacks run later, when the screen may be gone, so they go through a Ref and check it
  // rather than capture this.
  engine::Ref<ClearScreen> self(this);
  Fade(canvGpBallGet.Get(), 0.0f, 1.0f, 0.3f, 0.0f, [self] {
    ClearScreen* c = self.Get();
    if (!c) return;
    SetInteractive(c->canvGpBallGetButtons.Get(), true);
    c->HideBanner();
    // The banner may come back meanwhile: hidden once more.
    c->idBannerAgain_ = c->Invoke(1.0f, [self] {
      if (ClearScreen* c2 = self.Get()) c2->HideBanner();
    });
  });
}

void ClearScreen::OnClickCloseGetBallDialog() {
  PlaySE("ButtonBack");
  idTweenGetBallSpin.Cancel();
  // Locked before the fade-out starts, so a second tap cannot start another one.
  SetInteractive(canvGpBallGetButtons.Get(), false);
  if (GameController* gc = controller.Get()) SetActive(gc->treasureBox, false);
  for (const GroupRef* g : {&canvGpClear, &canvGpClearBackdrop})
    if (UiGroup* u = g->Get(); u && u->gameObject()->activeSelf()) Fade(u, u->alpha(), 1.0f, 0.3f, 0.0f);
  engine::Ref<ClearScreen> self(this);
  UiGroup* dialog = canvGpBallGet.Get();
  // The ball and the dialog object are removed after the fade, not at the tap, and ballDialogOpen_
  // stays true until then.
  Fade(dialog, dialog ? dialog->alpha() : 1.0f, 0.0f, 0.3f, 0.0f, [self] {
    ClearScreen* c = self.Get();
    if (!c) return;
    SetGroup(c->canvGpBallGet.Get(), false, 0.0f, false);
    c->RemoveDisplayedBall();
    SetActive(c->objBallGet, false);
    c->ballDialogOpen_ = false;
  });
}

// ---- level-100 message -------------------------------------------------------------------------

void ClearScreen::ShowLv100ClearMsg() {
  DataManager* dm = hole_data::DM();
  // Without player data the gift counts as not earned and the offer is shown.
  const bool earned = dm && dm->IsReviewGiftEarned();
  SetActive(obj100LvThanks, earned);
  SetActive(obj100LvGiftArea, !earned);
  SetGroup(canvGp100LvClearMsg.Get(), true, 0.0f, false);
  engine::Ref<ClearScreen> self(this);
  Fade(canvGp100LvClearMsg.Get(), 0.0f, 1.0f, 1.0f, 0.0f, [self] {
    if (ClearScreen* c = self.Get()) SetInteractive(c->canvGp100LvClearMsg.Get(), true);
  });
}

void ClearScreen::OnClickReviewButton() {
  PlaySE("ButtonOn");
  DataManager* dm = hole_data::DM();
  // The earned flag limits the 30 tickets to one grant, however often the button is pressed.
  // Tickets and flag are both set before the save, so one save covers them.
  if (dm && !dm->IsReviewGiftEarned()) {
    dm->AddTicketFree(30);
    dm->SetReviewGiftEarned();
    dm->SavePlayerData();
    // The message now thanks instead of offering the gift.
    SetActive(obj100LvThanks, true);
    SetActive(obj100LvGiftArea, false);
  }
  if (AppManager* app = services.app.Get()) {
    // The first press on this screen goes to the review prompt, later presses to the store. The
    // count rises even when there is no app object.
    if (cntWriteReviewButtonClick == 0) {
      app->CheckAndShowStoreReview();
    } else {
      app->OpenAppInStore("");
    }
  }
  ++cntWriteReviewButtonClick;
}

// ---- double mission reward ---------------------------------------------------------------------

void ClearScreen::ShowDoubleRewardButton() {
  if (!hole_app::RewardAdOffered()) return;
  engine::GameObject* b = rectRwdButtonDoubleReward.Get();
  if (!b) return;
  b->SetActive(true);
  // Shrunk to nothing before the tween, which then grows it to full size in half a second; OutBack
  // overshoots a little before settling.
  SetScale(b, 0.0f);
  engine::Tweens::Scale(b->transform(), glm::vec3(1.0f), 0.5f).SetEase(engine::Ease::OutBack);
}

void ClearScreen::OnClickDoubleReward() {
  if (doubleRewardPending_) return;
  PlaySE("ButtonOn");
  if (!hole_app::RewardAdReady()) {
    hole_app::ShowRewardAdNotReady();
    SetActive(rectRwdButtonDoubleReward, false);
    return;
  }
  // Set before the call: if the callback ran inside ShowRewardAd, setting it afterwards would undo
  // the callback's reset and block later taps.
  doubleRewardPending_ = true;
  engine::Ref<ClearScreen> self(this);
  const bool started = hole_app::ShowRewardAd([self](bool rewarded) {
    if (ClearScreen* c = self.Get()) c->CallbackDoubleReward(rewarded);
  });
  // With no ad running, the flag is cleared here instead of waiting for a callback.
  if (!started) {
    doubleRewardPending_ = false;
    hole_app::ShowRewardAdNotReady();
    SetActive(rectRwdButtonDoubleReward, false);
  }
}

// Adds missionReward_ once more rather than multiplying a balance: with a reward of 5, this call
// adds 5 tickets. The button goes away whether or not the ad was rewarded.
void ClearScreen::CallbackDoubleReward(bool rewarded) {
  doubleRewardPending_ = false;
  DataManager* dm = hole_data::DM();
  if (rewarded && dm) {
    dm->AddTicketFree(missionReward_);
    if (TicketButtonArea* counter = ticketButtonAreaForMissionClear.Get()) counter->PlayGainAnimation();
    dm->PlusAndSaveKeyNumRewardedAdsUsed();
    dm->SavePlayerData();
  }
  SetActive(rectRwdButtonDoubleReward, false);
}

}  // namespace kelvo
