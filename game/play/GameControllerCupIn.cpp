// The end of a hole: stars, the cup-in effect, progress, mission, reports and bonus points,
// then the clear screen one second later.
#include "engine/base/Log.h"
#include "game/data/DataManager.h"
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"

#include <algorithm>

namespace kelvo {

int GameController::GetEarnStars() const {
  DataManager* dm = hole_data::DM();
  if (dm && dm->isTournament)
    return hole_rules::EarnStarsTournament(currentStrokes, dm->GetTournamentPlayerData().bestStrokes);
  if (dm && dm->isPastTM)
    return hole_rules::EarnStarsPastTournament(currentStrokes, dm->GetPTMStrokes(dm->pastTMKeyNumber));
  return hole_rules::EarnStarsByThresholds(stars, currentStrokes);
}

void GameController::ShowCupInEffect(int earned) {
  const int k = 3 - earned;
  if (k < 0 || k >= static_cast<int>(effectBlast.size())) return;
  engine::GameObject* effect = effectBlast[static_cast<size_t>(k)].Get();
  if (!effect) return;
  if (engine::GameObject* sign = objHoleNumber.Get())
    effect->transform()->SetPosition(sign->transform()->position() - glm::vec3(0.0f, 0.5f, 0.0f));
  effect->SetActive(true);
  static const char* kSounds[] = {"ClearParticle1", "ClearParticle2", "ClearParticle3"};
  if (earned >= 1 && earned <= 3) PlaySE(kSounds[earned - 1]);
}

void GameController::CupIn() {
  if (gameState == GameState::BallInCup) return;
  gameState = GameState::BallInCup;
  events.cupIn.Emit();
  DataManager* dm = hole_data::DM();

  hole_app::PreloadRectangle();
  isHitInste = hole_app::IsInterstitialDue(dm ? dm->GetTotalStars() : 0);

  if (dm && dm->isCourse) {
    CupInCourseMode();
    return;
  }
  const int hole = dm ? dm->currentHoleNumber : 0;
  if (dm && isLevelsGame && hole >= 1 && dm->GetStrokes(hole - 1) == 0) hole_app::LogEventLevelEnd(hole, true);

  earnStars = GetEarnStars();
  const int maxOpen = dm ? dm->GetMaxOpenHoleNumber() : 0;  // before anything is unlocked
  ShowCupInEffect(earnStars);

  prevStrokes = 0;
  isBestTm = false;
  const bool tournament = dm && (dm->isTournament || dm->isPastTM);
  if (dm && dm->isTournament) {
    CupInTournament();
  } else if (dm && dm->isPastTM) {
    CupInPastTournament();
  } else if (dm) {
    CupInLevelProgress(maxOpen);
  }
  if (dm) dm->SavePlayerData();
  if (dm && !tournament) CupInReports();

  engine::Ref<GameController> self(this);
  const bool best = tournament ? isBestTm : hole_rules::IsImprovedBest(prevStrokes, currentStrokes);
  isBestStrokesResult = best;
  const int earned = earnStars;
  idClearUI_ = Invoke(1.0f, [self, earned, best] {
    if (GameController* gc = self.Get()) gc->result.ShowClear(earned, best);
  });
  bonusGagePlusValue = std::max(bonusGagePlusValue, 0);
  if (dm && dm->isTournament) bonusGagePlusValue = 0;
}

// Plain and mission levels: open the next level, record the clear, settle the mission.
void GameController::CupInLevelProgress(int maxOpenHoleNumber) {
  DataManager* dm = hole_data::DM();
  const int hole = dm->currentHoleNumber;
  if (hole < 1) return;  // a course played as data, not a numbered level: no progress
  dm->UnlockLevel(hole);  // index `hole` is the next level
  prevStrokes = dm->GetStrokes(hole - 1);
  hole_data::UpdateGameLog(currentStrokes, earnStars, redoCntThisGame);
  dm->ClearLevel(hole - 1, earnStars, currentStrokes);
  if (dm->currentMissionID > 0) {
    if (missionData && hole_rules::MissionCleared(missionData->strks, currentStrokes)) {
      missionData->isCleared = true;
      hole_data::ClearMission();
      hole_data::AddTicketFree(missionData->reward);
    }
  } else if (maxOpenHoleNumber == 100 && hole == 100) {
    isShowLv100ClearMsg = true;
  }
}

void GameController::CupInReports() {
  DataManager* dm = hole_data::DM();
  if (hole_rules::ShouldSendClearNumLog(currentStrokes, stars[0], prevStrokes))
    hole_data::SendClearNumLog(currentStrokes);
  if (hole_rules::ShouldSendBestShotLog(currentStrokes, stars[0], prevStrokes))
    hole_data::SendBestShotLog(currentStrokes);
  if (dm->currentHoleNumber < 1) {
    // Not a numbered level: nothing to keep a bonus best under.
    bonusGagePlusValue = hole_rules::BonusPointsLevel(0, currentStrokes, stars[3]);
    return;
  }
  const int b = dm->SetBestStrokesForBonus(dm->currentHoleNumber, currentStrokes);
  bonusGagePlusValue = hole_rules::BonusPointsLevel(b, currentStrokes, stars[3]);
  // The bonus best changes after the record was saved above; keep it even if the player
  // leaves before anything else saves.
  dm->SavePlayerData();
}

}  // namespace kelvo
