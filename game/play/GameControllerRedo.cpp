// Taking a stroke back: the redo button's decision (free first shot, gold ticket, shop,
// confirmation, one ticket), the answers of the gold-ticket and confirm dialogs, and the redo.
#include "engine/core/Log.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/physics/BallBase.h"
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"

namespace kelvo {

namespace {

redo_rules::RedoSituation Situation(const GameController& gc) {
  redo_rules::RedoSituation s;
  DataManager* dm = hole_data::DM();
  s.hasLastBallPosition = gc.lastBallPosition != glm::vec3(0.0f);
  s.ballInCup = gc.gameState == GameState::BallInCup;
  s.inputBusy = gc.isInputBusy;
  s.currentStrokes = gc.currentStrokes;
  s.thisGameNoTicket1SR = gc.thisGameNoTicket1SR;
  s.goldTicketFlag = dm ? dm->playerData.flagGoldTicket : 0;
  s.isGoldTicketValid = gc.isGoldTicketValid;
  s.tickets = dm ? dm->GetNumOfTickets() : 0;
  s.flagNoConfirmRedo = dm && dm->flagNoConfirmRedo;
  return s;
}

}  // namespace

redo_rules::RedoAction GameController::OnClickReDoButton() {
  using redo_rules::RedoAction;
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
    case RedoAction::RedoFree:
    case RedoAction::RedoWithTicket:
      ReDo();
      break;
    case RedoAction::OpenShop:
      if (AppManager* app = AppManager::Instance) {
        hole_app::SetPhase(GamePhase::Shop);
        engine::Ref<GameController> self(this);
        app->ShowShopDialog({}, {}, [self] {
          GameController* gc = self.Get();
          if (!gc) return;
          hole_app::SetPhase(GamePhase::Game);
          gc->ShowRedoArea(false);
        });
      } else {
        KLOG_WARN("hole", "no tickets for a redo and no shop to open");
      }
      break;
    case RedoAction::OpenGoldTicketDialog:
    case RedoAction::OpenConfirmDialog:
      if (engine::GameObject* g = canvGpConfirm.Get()) g->SetActive(true);
      break;
    case RedoAction::Ignored:
      break;
  }
  return action;
}

bool GameController::GoldDialogOffersNormalTicket() const {
  DataManager* dm = hole_data::DM();
  return redo_rules::GoldDialogOffersNormalTicket(dm ? dm->GetNumOfTickets() : 0);
}

void GameController::OnClickGoldTicketYes() {
  PlaySE("ButtonOn");
  if (engine::GameObject* g = canvGpConfirm.Get()) g->SetActive(false);
  if (DataManager* dm = hole_data::DM()) dm->UseGoldTicket();
  isGoldTicketValid = true;
  engine::Ref<GameController> self(this);
  idDelayRedo_ = Invoke(0.3f, [self] {
    if (GameController* gc = self.Get()) gc->ReDo();
  });
}

void GameController::OnClickGoldTicketUseNormal() {
  PlaySE("ButtonOn");
  if (engine::GameObject* g = canvGpConfirm.Get()) g->SetActive(false);
  engine::Ref<GameController> self(this);
  idDelayRedo_ = Invoke(0.3f, [self] {
    if (GameController* gc = self.Get()) gc->ReDo();
  });
}

void GameController::OnClickConfirmRedoYes(bool dontAskAgain) {
  PlaySE("ButtonOn");
  if (engine::GameObject* g = canvGpConfirm.Get()) g->SetActive(false);
  engine::Ref<GameController> self(this);
  idDelayRedo_ = Invoke(0.3f, [self] {
    if (GameController* gc = self.Get()) gc->ReDo();
  });
  if (dontAskAgain) {
    if (DataManager* dm = hole_data::DM()) dm->SetAndSaveKeyNoConfirmRedo(true);
  }
}

bool GameController::ReDo() {
  if (gameState == GameState::BallInCup) return false;
  DataManager* dm = hole_data::DM();
  const redo_rules::RedoSituation s = Situation(*this);
  if (redo_rules::RedoCostsTicket(s)) {
    if (!dm || !dm->IsEnoughTickets(1, true, DataManager::kTicketUseRedo)) return false;
  }
  if (dm) dm->isRedoOrRetry = true;
  ++redoCntThisGame;
  --currentStrokes;
  RedrawStrokes();
  ReturnBall();
  RestoreMovableObjects();
  lastBallPosition = glm::vec3(0.0f);  // the same stroke cannot be taken back twice
  HideRedoArea(true);
  if (dm && dm->isTournament) ++dm->GetTournamentPlayerData().cntRedo;
  if (dm) dm->SavePlayerData();
  return true;
}

}  // namespace kelvo
