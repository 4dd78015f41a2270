// Taking a stroke back: the redo panel (its marks, its slide in and out), the redo button's
// decision (free first shot, gold ticket, shop, confirmation, one ticket), the gold-ticket and
// confirm dialogs, the shop, and the redo.
#include "engine/base/Log.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/physics/BallBase.h"
#include "game/play/ClearScreenFx.h"
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"
#include "game/play/TextLabel.h"
#include "game/play/TicketButtonArea.h"
#include "game/ui/CommonWidgets.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

namespace {

using clear_fx::SetActive;
using clear_fx::SetText;

// Turns a press of the redo button into one outcome and carries out the redo. Situation() gathers
// the current state into a plain struct, redo_rules decides on it, and OnClickReDoButton() goes on
// to the redo, the shop or one of two dialogs. A Yes in a dialog reaches ReDo() 0.3 s later, and
// ReDo() takes a fresh snapshot to settle the ticket cost. It depends on what Shot() recorded,
// where a zero lastBallPosition means there is no stroke to take back. isGoldTicketValid links the
// parts: panel, button and gold dialog set it, and the snapshot reads it.
redo_rules::RedoSituation Situation(const GameController& gc) {
  redo_rules::RedoSituation s;
  DataManager* dm = hole_data::DM();
  s.hasLastBallPosition = gc.lastBallPosition != glm::vec3(0.0f);
  s.ballInCup = gc.gameState == GameState::BallInCup;
  // A rotate button held or a power drag under way: the finger is busy elsewhere.
  s.inputBusy = gc.isInputBusy || gc.isCameraRotating || gc.IsSettingPower();
  s.currentStrokes = gc.currentStrokes;
  s.thisGameNoTicket1SR = gc.thisGameNoTicket1SR;
  s.goldTicketFlag = dm ? dm->playerData.flagGoldTicket : 0;
  s.isGoldTicketValid = gc.isGoldTicketValid;
  s.tickets = dm ? dm->GetNumOfTickets() : 0;
  s.flagNoConfirmRedo = dm && dm->flagNoConfirmRedo;
  return s;
}

constexpr float kSlideSeconds = 0.3f;
constexpr float kRedoDelaySeconds = 0.3f;

}  // namespace

// ---- the panel -----------------------------------------------------------------------------------

void GameController::ShowRedoArea(bool withAnime) {
  engine::GameObject* panel = rectRedoArea.Get();
  DataManager* dm = hole_data::DM();
  // With no strokes, or with the last position at zero, there is nothing to take back. ReDo()
  // zeroes that position, so the panel cannot be shown again until the next Shot() records a new
  // one.
  if (!panel || (dm && dm->flagRedoButtonHide) || currentStrokes == 0 || isCourseCamera ||
      lastBallPosition == glm::vec3(0.0f))
    return;
  // Worked out afresh on each showing: it becomes true below only when the first shot is not free
  // anyway and a ticket in use (flag 2) still has time left.
  isGoldTicketValid = false;
  const bool freeFirst = CheckUnlimited1stShotRedo();
  bool showCounter = true, showUnused = false, showRunning = false;
  if (!freeFirst && dm) {
    if (dm->playerData.flagGoldTicket == 1) {
      showUnused = true;
    } else if (dm->playerData.flagGoldTicket == 2) {
      if (dm->IsInUseGoldTicketAndValid()) {
        showCounter = false;
        showRunning = true;
        isGoldTicketValid = true;
        SetText(textGoldTicketRemainingTime, dm->GetRemainingTimeDisplayGoldTicket());
      } else {
        // showCounter is still true here, so the panel falls back to the normal ticket counter.
        dm->SetGoldTicketNothing();  // used up: cleared and saved
      }
    }
  }
  SetActive(objTextTicketUnlimited, freeFirst);
  if (ticketButtonArea) {
    ticketButtonArea->gameObject()->SetActive(!freeFirst && showCounter);
    ticketButtonArea->ReDraw();
  }
  SetActive(objGoldTicketUnused, !freeFirst && showUnused);
  SetActive(objGoldTicketArea, !freeFirst && showRunning);
  // A panel at rest has had its labels refreshed above and needs no movement. One that is still
  // sliding may be on its way out and about to be switched off, so that slide is cancelled and
  // replaced.
  if (panel->activeSelf() && !redoSlide_.IsActive()) return;
  redoSlide_.Cancel();
  panel->SetActive(true);
  glm::vec3 p = panel->transform()->localPosition();
  if (!withAnime) {
    // x comes from posXInitRedoArea and not from the panel, since a cancelled slide can leave the
    // panel anywhere along its path.
    panel->transform()->SetLocalPosition({posXInitRedoArea, p.y, p.z});
    return;
  }
  // In from the right: from two widths out to its place over 0.3 s.
  float width = 0.0f;
  if (auto* rt = panel->GetComponent<engine::RectTransform>()) width = rt->rect().width;
  // With a resting x of 50 and a width of 200, the slide starts at 450 and ends at 50. Without a
  // RectTransform the width is 0 and the panel simply appears in place.
  panel->transform()->SetLocalPosition({posXInitRedoArea + 2.0f * width, p.y, p.z});
  redoSlide_ = engine::Tweens::MoveLocal(panel->transform(), {posXInitRedoArea, p.y, p.z}, kSlideSeconds);
}

void GameController::HideRedoArea(bool withAnime) {
  engine::GameObject* panel = rectRedoArea.Get();
  if (!panel || !panel->activeSelf()) return;
  redoSlide_.Cancel();
  if (!withAnime) {
    panel->SetActive(false);
    return;
  }
  float width = 0.0f;
  if (auto* rt = panel->GetComponent<engine::RectTransform>()) width = rt->rect().width;
  const glm::vec3 p = panel->transform()->localPosition();
  engine::Ref<engine::GameObject> ref(panel);
  // The panel stays active until the slide ends, which is why ShowRedoArea() checks redoSlide_ as
  // well as activeSelf().
  redoSlide_ = engine::Tweens::MoveLocal(panel->transform(), {posXInitRedoArea + 2.0f * width, p.y, p.z}, kSlideSeconds)
                   .OnComplete([ref] {
                     if (engine::GameObject* g = ref.Get()) g->SetActive(false);
                   });
}

// ---- the button ----------------------------------------------------------------------------------

redo_rules::RedoAction GameController::OnClickReDoButton() {
  using redo_rules::RedoAction;
  // Returns before lastRedoAction is written, so that field keeps the earlier decision. A press
  // that DecideRedo() ignores does overwrite it.
  if (isRedoDialogOpen()) return RedoAction::Ignored;
  // A gold ticket that ran out while the panel was shown no longer makes the redo free.
  if (isGoldTicketValid) {
    DataManager* dm = hole_data::DM();
    isGoldTicketValid = dm && dm->IsInUseGoldTicketAndValid();
  }
  const RedoAction action = redo_rules::DecideRedo(Situation(*this));
  lastRedoAction = action;
  if (action == RedoAction::Ignored) return action;
  PlaySE("ButtonOn");
  switch (action) {
    // Both cases make the same call because ReDo() works out for itself whether a ticket is due.
    case RedoAction::RedoFree:
    case RedoAction::RedoWithTicket:
      ReDo();
      break;
    case RedoAction::OpenShop:
      ShowShop();
      break;
    case RedoAction::OpenGoldTicketDialog:
      ShowConfirmUseGoldTicketDialog();
      break;
    case RedoAction::OpenConfirmDialog:
      ShowConfirmUseTicketDialog();
      break;
    case RedoAction::Ignored:
      break;
  }
  return action;
}

void GameController::ShowShop() {
  AppManager* app = services.app.Get();
  if (!app) {
    KLOG_WARN("hole", "no tickets for a redo and no shop to open");
    return;
  }
  // The phase changes only once the app is known to exist; the last callback below sets it back to
  // Game.
  hole_app::SetPhase(GamePhase::Shop);
  engine::Ref<GameController> self(this);
  app->ShowShopDialog(
      [self](bool on) {
        if (GameController* gc = self.Get()) gc->exits.SetUIRaycasterOnOff(on);
      },
      [self](bool show) {
        if (GameController* gc = self.Get()) gc->exits.ShowOrHideObjectsAtUIOverlay(show);
      },
      [self] {
        GameController* gc = self.Get();
        if (!gc) return;
        hole_app::SetPhase(GamePhase::Game);
        // The ticket count or the gold-ticket flag may have changed in the shop, so the panel's
        // contents are worked out again, this time without a slide.
        gc->ShowRedoArea(false);
        if (gc->ticketButtonArea) gc->ticketButtonArea->ReDraw();
      });
}

// ---- the ticket-confirm dialog ---------------------------------------------------------------------

void GameController::ShowConfirmUseTicketDialog() {
  DataManager* dm = hole_data::DM();
  // The box starts from the stored setting, not from how it was left when the dialog was last
  // open.
  if (CheckBox* box = checkBoxNoConfirm.Get()) box->SetValue(dm && dm->flagNoConfirmRedo);
  confirmDialog_.group = canvGpConfirmGroup;
  confirmDialog_.rect = rectConfirmDialog.Get();
  confirmDialog_.buttons = canvGpConfirmButtons;
  // Without a group, confirmDialog_ is bypassed and the object is plainly switched on.
  // HideConfirmUseTicketDialog() tests the same field, so opening and closing take matching paths.
  if (!confirmDialog_.group) {
    SetActive(canvGpConfirm, true);
    return;
  }
  confirmDialog_.Open(this);
}

void GameController::HideConfirmUseTicketDialog() {
  if (!confirmDialog_.group) {
    SetActive(canvGpConfirm, false);
    return;
  }
  confirmDialog_.Close(this);
}

void GameController::OnClickConfirmUseTicketYes() {
  CheckBox* box = checkBoxNoConfirm.Get();
  OnClickConfirmRedoYes(box && box->On);
}

void GameController::OnClickConfirmUseTicketNo() {
  PlaySE("ButtonBack");
  HideConfirmUseTicketDialog();
}

void GameController::OnValueChangedNoConfirmCheckBox(bool isOn) {
  KLOG_DEBUG("hole", "don't ask again before a redo: {}", isOn);
}

void GameController::OnClickConfirmRedoYes(bool dontAskAgain) {
  PlaySE("ButtonOn");
  HideConfirmUseTicketDialog();
  engine::Ref<GameController> self(this);
  // ReDo() checks the cup and the ticket cost again when the timer fires, so anything that changed
  // during the delay counts.
  idDelayRedo_ = Invoke(kRedoDelaySeconds, [self] {
    if (GameController* gc = self.Get()) gc->ReDo();
  });
  // Only a ticked box is saved; an unticked one leaves the stored setting as it is.
  if (dontAskAgain) {
    if (DataManager* dm = hole_data::DM()) dm->SetAndSaveKeyNoConfirmRedo(true);
  }
}

// ---- the gold-ticket dialog --------------------------------------------------------------------------

bool GameController::GoldDialogOffersNormalTicket() const {
  DataManager* dm = hole_data::DM();
  return redo_rules::GoldDialogOffersNormalTicket(dm ? dm->GetNumOfTickets() : 0);
}

void GameController::ShowConfirmUseGoldTicketDialog() {
  // Asked on each opening, because the number of tickets can differ from the last time.
  const bool offerNormal = GoldDialogOffersNormalTicket();
  SetActive(objMsgNormalTicketUse, offerNormal);
  SetActive(objBtnNoButNormalTicketUse, offerNormal);
  goldDialog_.group = canvGpConfirmGoldGroup;
  goldDialog_.rect = rectConfirmGoldDialog.Get();
  goldDialog_.buttons = canvGpConfirmGoldButtons;
  if (!goldDialog_.group) {
    SetActive(canvGpConfirmGold, true);
    return;
  }
  goldDialog_.Open(this);
}

void GameController::HideConfirmUseGoldTicketDialog() {
  if (!goldDialog_.group) {
    SetActive(canvGpConfirmGold, false);
    return;
  }
  goldDialog_.Close(this);
}

void GameController::OnClickGoldTicketYes() {
  PlaySE("ButtonOn");
  HideConfirmUseGoldTicketDialog();
  if (DataManager* dm = hole_data::DM()) dm->UseGoldTicket();
  // Set by hand because the panel, which otherwise works it out, is not redrawn here. The delayed
  // ReDo() reads it through Situation() when it asks about the ticket cost.
  isGoldTicketValid = true;
  engine::Ref<GameController> self(this);
  idDelayRedo_ = Invoke(kRedoDelaySeconds, [self] {
    if (GameController* gc = self.Get()) gc->ReDo();
  });
}

void GameController::OnClickGoldTicketUseNormal() {
  PlaySE("ButtonOn");
  HideConfirmUseGoldTicketDialog();
  engine::Ref<GameController> self(this);
  // isGoldTicketValid is left untouched on this path, so ReDo() settles the cost from the state as
  // it stands.
  idDelayRedo_ = Invoke(kRedoDelaySeconds, [self] {
    if (GameController* gc = self.Get()) gc->ReDo();
  });
}

void GameController::OnClickGoldTicketConfirmCancel() {
  PlaySE("ButtonBack");
  HideConfirmUseGoldTicketDialog();
}

// ---- the redo ------------------------------------------------------------------------------------------

bool GameController::ReDo() {
  // The ball may drop into the cup during the dialogs' 0.3 s delay. CupIn() has then already used
  // the stroke count for the result, so it must not change any more.
  if (gameState == GameState::BallInCup) return false;
  DataManager* dm = hole_data::DM();
  const redo_rules::RedoSituation s = Situation(*this);
  if (redo_rules::RedoCostsTicket(s)) {
    // A refused ticket returns before the counters, the ball or the obstacles are touched.
    if (!dm || !dm->IsEnoughTickets(1, true, DataManager::kTicketUseRedo)) return false;
  }
  if (dm) dm->isRedoOrRetry = true;
  // The two counters move in opposite directions: after three strokes and one redo they read 1 and
  // 2. LogShot() uses the pair to tell a replayed first stroke from a fresh start.
  ++redoCntThisGame;
  --currentStrokes;
  RedrawStrokes();
  ReturnBall();
  RestoreMovableObjects();
  lastBallPosition = glm::vec3(0.0f);  // the same stroke cannot be taken back twice
  if (ticketButtonArea) ticketButtonArea->ReDraw();
  HideRedoArea(true);
  // Counted ahead of the save below, so that one save covers it.
  if (dm && dm->isTournament) ++dm->GetTournamentPlayerData().cntRedo;
  if (dm) dm->SavePlayerData();
  return true;
}

}  // namespace kelvo
