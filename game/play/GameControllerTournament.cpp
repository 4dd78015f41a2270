// Tournament and past-tournament play: the open check or the resend of an unsent best when the
// hole is ready, the tournament counters and shot log during play, the best at cup-in and
// its sending, and the next past tournament fetched from the clear screen.
//
// When the open check gets no reply at all (server unreachable, time-out) the hole goes on:
// the player is never held on a hole that cannot start, and the check is only a courtesy —
// the server decides at the score send, whose refusal ends the hole with its message, and a
// best that could not be sent stays unsent and is sent again at the next start.
#include "engine/base/Log.h"
#include "engine/time/Task.h"
#include "engine/time/Time.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/data/TournamentRequests.h"
#include "game/data/TournamentRules.h"
#include "game/net/MyWebRequest.h"
#include "game/net/WebRequestData.h"
#include "game/play/ClearScreen.h"
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"
#include "game/play/TextLabel.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

namespace {

// Ties tournament play to the saved record and the server. When the hole is ready, flagSendOK
// chooses between an open check and sending the stored best again; each stroke then adds to the
// total and starts a log entry, and a new best at cup-in clears the flag before it is sent.
// Replies come through callbacks that look the controller up again, and a refusal during play
// leads to ShowTournamentClosed(). Past tournaments take a separate path, where a coroutine waits
// for the next hole's data before the scene is left.
std::string Loc(const std::string& key) { return hole_app::GetLocalizedStr(key); }

void SetActive(const engine::Ref<engine::GameObject>& obj, bool on) {
  if (engine::GameObject* g = obj.Get()) g->SetActive(on);
}

}  // namespace

bool GameController::IsTournamentHole() const {
  DataManager* dm = hole_data::DM();
  return dm && dm->isTournament;
}

void GameController::TournamentHoleReady() {
  DataManager* dm = hole_data::DM();
  if (!dm || !dm->isTournament) return;
  TournamentPlayerData& r = dm->GetTournamentPlayerData();
  engine::Ref<GameController> self(this);
  if (r.flagSendOK) {
    if (MyWebRequest* web = MyWebRequest::Get()) {
      web->CheckOpenTournament(r.keyTournamentNumber, [self](const WebRequestData* reply) {
        GameController* gc = self.Get();
        if (!gc) return;
        if (!reply) {
          KLOG_WARN("hole", "tournament open check: no reply, the hole goes on");
          return;
        }
        // A reply with a nonzero errcd is a refusal, unlike a missing reply, and it does end the
        // hole.
        if (reply->errcd != 0) gc->ShowTournamentClosed(reply->error_msg);
      });
    }
  } else {
    SendScoreForTournament();
  }
  // Done on both branches without waiting for an answer, so the start is counted even if the
  // tournament turns out to be closed.
  ++r.cntStartGame;
  dm->ResetTournamentLogData();
  dm->SavePlayerData();
}

void GameController::SendScoreForTournament() {
  DataManager* dm = hole_data::DM();
  if (!dm) return;
  engine::Ref<GameController> self(this);
  // Two different failures show "error": a null reply in the callback, and a false return, handled
  // below.
  const bool sent = tournament::SendScore(*dm, [self](const WebRequestData* reply) {
    GameController* gc = self.Get();
    if (!gc) return;
    if (!reply) {
      gc->SetTournamentScoreMessage("error");
      return;
    }
    if (reply->errcd == 0) return;
    gc->SetTournamentScoreMessage(reply->error_msg);
    // In the cup the hole is already over, so a refusal appears only as the score message. During
    // play, as after a resend at the start, it also ends the hole.
    if (gc->gameState != GameState::BallInCup) gc->ShowTournamentClosed(reply->error_msg);
  });
  if (!sent) SetTournamentScoreMessage("error");
}

void GameController::SetTournamentScoreMessage(const std::string& text) {
  // Kept here as well as passed on, because the reply can arrive before there is a clear screen to
  // find: CupIn() waits one second before showing it.
  tmScoreMessage = text;
  if (ClearScreen* screen = engine::GameObject::FindObjectOfType<ClearScreen>()) screen->SetTournamentScoreMessage(text);
}

void GameController::ShowTournamentClosed(const std::string& message) {
  // Both the open check and the score send can end up here; the first opens the dialog, later ones
  // do nothing, and neither interrupts a hole that is already being left.
  if (tournamentClosedShown_ || exits.IsLeaving()) return;
  tournamentClosedShown_ = true;
  exits.SetUIRaycasterOnOff(false);
  ShowOrHideShotUI(false);
  AppManager* app = services.app.Get();
  engine::Ref<GameController> self(this);
  auto quit = [self] {
    if (GameController* gc = self.Get()) gc->OnClickQuit();
  };
  if (!app) {
    // With no app there is no dialog whose button could lead out, and the input has just been shut
    // off, so the hole is quit directly.
    quit();
    return;
  }
  app->ShowCommonMessageDialog(message, Loc("OK_Default"), false, "", quit);
}

void GameController::TournamentShot(float shotPower) {
  DataManager* dm = hole_data::DM();
  if (!dm || !dm->isTournament) return;
  ++dm->GetTournamentPlayerData().currentTotalStrokes;
  dm->SavePlayerData();
  // Shot() has already raised currentStrokes, so the first stroke is logged as 1.
  // CupInTournament() ends the log through CloseTournamentShotLog().
  dm->StartTmShotLogData(currentStrokes, BallCameraYaw(), shotPower);
}

void GameController::CloseTournamentShotLog() {
  DataManager* dm = hole_data::DM();
  if (dm && dm->isTournament) dm->EndShotLogData();
}

void GameController::CupInTournament() {
  DataManager* dm = hole_data::DM();
  TournamentPlayerData& r = dm->GetTournamentPlayerData();
  // Read before RecordClear(), which is handed this record and may replace the best in it.
  prevStrokes = r.bestStrokes;
  const tournament::ClearResult c =
      tournament::RecordClear(r, currentStrokes, dm->tournamnetGameOverStrks, dm->GetSelectedBallNumber());
  if (c.firstClear) dm->AddTmClearedHoles();
  isBestTm = c.newBest;
  CloseTournamentShotLog();
  dm->SavePlayerData();
  SetTournamentScoreMessage("");
  if (c.newBest) {
    // Marked as unsent and saved before the request goes out. If the game is closed before an
    // answer comes, TournamentHoleReady() finds the flag false at the next start and sends the
    // best again.
    r.flagSendOK = false;
    dm->SavePlayerData();
    SendScoreForTournament();
    dm->SendTournamentLogData();
  }
  KLOG_INFO("hole", "tournament {}: {} strokes, best {}{}", r.keyTournamentNumber, currentStrokes, r.bestStrokes,
            c.newBest ? " (new)" : "");
}

void GameController::CupInPastTournament() {
  DataManager* dm = hole_data::DM();
  const int32_t key = dm->pastTMKeyNumber;
  prevStrokes = dm->SetPTMStrokes(key, currentStrokes);
  // Numbered levels use the same call with their hole number, so the tournament key is converted
  // first.
  const int32_t a = dm->SetBestStrokesForBonus(DataManager::GetKeyNoForPastTournament(key), currentStrokes);
  // A tie is not a new best: against a previous 4, three strokes give true and four give false.
  isBestTm = currentStrokes < prevStrokes;
  bonusGagePlusValue = hole_rules::BonusPointsPastTournament(a, currentStrokes, stars[3]);
}

void GameController::NextPastTournament() {
  DataManager* dm = hole_data::DM();
  const int32_t n = dm->pastTMNumber;
  // pastTMNumber counts from 1 and the list from 0, so index n is already the next entry. With
  // five listed, n = 2 picks index 2, the third one, while n = 5 has no successor and leads to the
  // title.
  if (n < 1 || static_cast<size_t>(n) >= dm->listPastTMKeyNumbers.size()) {
    KLOG_INFO("hole", "past tournament {} is the last one listed: back to the title", n);
    exits.Leave("Title", true, true);
    return;
  }
  tournament::RequsetAndSetPastTMHoleInfo(*dm, dm->listPastTMKeyNumbers[static_cast<size_t>(n)]);
  if (engine::GameObject* cover = objConnecting.Get()) {
    cover->SetActive(true);
    if (TextLabel* t = cover->GetComponentInChildren<TextLabel>(true)) t->SetText(Loc("Connecting"));
  }
  // Input stays off during the wait. WaitPastTournamentHole() turns it on again if the data does
  // not come; otherwise the scene is left.
  exits.SetUIRaycasterOnOff(false);
  if (AppManager* app = services.app.Get()) app->DiscardRecordingVideo();
  hole_app::HideBanner();
  StartCoroutine(WaitPastTournamentHole());
}

engine::Task GameController::WaitPastTournamentHole() {
  co_await engine::NextFrame();
  float elapsed = 0.0f;
  while (true) {
    DataManager* dm = hole_data::DM();
    // Hole data that is no longer empty is the sign that the reply has arrived.
    if (!dm || !dm->sPastTournamentHoleData.empty()) break;
    // Unscaled time keeps the five-second limit independent of the game's time scale.
    elapsed += engine::Time::unscaledDeltaTime();
    if (elapsed >= 5.0f) break;
    co_await engine::NextFrame();
  }
  SetActive(objConnecting, false);
  DataManager* dm = hole_data::DM();
  // Tested again because the loop ends in three ways: data arrived, no data manager, or time ran
  // out. Only the first may go on to the next hole.
  if (!dm || dm->sPastTournamentHoleData.empty()) {
    exits.SetUIRaycasterOnOff(true);
    if (AppManager* app = services.app.Get()) app->ShowCommonMessageDialog(Loc("MSG_NetworkError"), true);
    co_return;
  }
  // Zero marks a hole that is not a numbered level; CupInLevelProgress() and CupInReports() both
  // treat values below 1 that way.
  dm->currentHoleNumber = 0;
  dm->isPastTM = true;
  dm->isRedoOrRetry = false;
  exits.Leave("Game", true, true);
}

}  // namespace kelvo
