/*
 * Plays the result sequence after a hole, from the controller's clear event to the exit buttons.
 * ShowClearUI stores the result in members, sets up the groups for the mode and drops the caption
 * in; the end of that bounce starts stage two, which plans the rest and schedules it along one
 * running time. The controller's isHitInste flag is shared by several steps and decides whether an
 * interstitial comes before the buttons. Delayed steps hold an engine::Ref and test it again when
 * they run, since the screen may be gone by then.
 */
#include "game/play/ClearScreen.h"
#include "game/play/RedoPanel.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/time/Task.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIBuilder.h"
#include "game/data/DataManager.h"
#include "game/play/BonusGauge.h"
#include "game/play/ClearScreenFx.h"
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"
#include "game/play/TextLabel.h"
#include "game/play/TicketButtonArea.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

namespace {

using result_rules::ResultMode;
using namespace clear_fx;

// The first match wins, so the order matters: a tournament with a mission id above 0 still counts
// as a tournament. Without data, or with no flag set, the result is a plain level.
result_rules::ResultMode ModeOf(const DataManager* dm) {
  if (!dm) return ResultMode::Level;
  if (dm->isTournament) return ResultMode::Tournament;
  if (dm->isPastTM) return ResultMode::PastTournament;
  if (dm->isCourse) return ResultMode::Course;
  if (dm->currentMissionID > 0) return ResultMode::Mission;
  return ResultMode::Level;
}

// Fills the first {0} only, so "Lv {0}" with "12" gives "Lv 12". A text without the placeholder
// comes back unchanged.
std::string Format1(std::string s, const std::string& value) {
  const auto at = s.find("{0}");
  if (at != std::string::npos) s.replace(at, 3, value);
  return s;
}

// The cleared caption: the header's caption of the hole followed by "CLEAR!".
std::string ClearCaption(DataManager& dm) {
  std::string head;
  if (dm.isTournament) {
    head = Format1(hole_app::GetLocalizedStr("TM_Number_Fmt"), std::to_string(dm.GetTournamentPlayerData().tournamentNumber));
  } else if (dm.isPastTM) {
    head = Format1(hole_app::GetLocalizedStr("TM_Number_Fmt"), std::to_string(dm.pastTMNumber));
  } else if (dm.isCourse) {
    // Course 2, hole 5 gives "2-5 CLEAR!".
    head = fmt::format("{}-{}", dm.currentCourseNumber, dm.currentCourseHoleNbr);
  } else {
    // Missions have no branch of their own and take this level caption too.
    head = Format1(hole_app::GetLocalizedStr("Lv_X"), std::to_string(dm.currentHoleNumber));
  }
  return head + " CLEAR!";
}

}  // namespace

// The controller must be assigned before this runs: without it nothing is connected and no group
// is hidden. The handler keeps a Ref instead of `this`, so a clear announced after the component
// is gone does nothing.
void ClearScreen::Start() {
  GameController* gc = controller.Get();
  if (!gc) return;
  engine::Ref<ClearScreen> self(this);
  gc->events.clear.Connect([self](int stars, bool best, int bonus) {
    if (ClearScreen* c = self.Get()) c->ShowClearUI(stars, best, bonus);
  });
  for (const GroupRef* g : {&canvGpBallGet, &canvGp100LvClearMsg, &canvGpTicketArea, &canvGpClearBackdrop})
    SetGroup(g->Get(), false, 0.0f, false);
  SetActive(rectRwdButtonDoubleReward, false);
  SetActive(objBallGet, false);
}

// The ticket texts are rewritten each frame, so a change made elsewhere shows without a
// notification. With 5 tickets the confirmation reads "5 → 4", the cost of one redo. The ball
// display is placed again each frame while its dialog is open, to stay with the window.
void ClearScreen::LateUpdate() {
  DataManager* dm = hole_data::DM();
  const int tickets = dm ? dm->GetNumOfTickets() : 0;
  SetText(textTicketsRedo, std::to_string(tickets));
  SetText(textConfirmBefore, fmt::format("{} \u2192 {}", tickets, tickets - 1));
  if (ballDialogOpen_) PlaceBallDisplay(objBallGet.Get(), rectBallGetWindow.Get());
}

// The shine tween loops without end, so it has to be stopped here; the ball spin and the banner
// timer are cancelled with it.
void ClearScreen::OnDestroy() {
  idTweenGetBallSpin.Cancel();
  idRotClearShine.Cancel();
  idBannerAgain_.Cancel();
}

// Besides playing the sound, passes its name to the controller's sound event, so listeners can
// follow what the sequence plays.
void ClearScreen::PlaySE(const std::string& name) {
  hole_app::PlaySE(name);
  if (GameController* gc = controller.Get()) gc->events.sound.Emit(name);
}

void ClearScreen::HideBanner() {
  hole_app::HideBanner();
}

// The camera, rotate and pause buttons have nothing to do on the result screens.
void ClearScreen::HidePlayControls() {
  GameController* gc = controller.Get();
  if (!gc) return;
  for (const auto* g : {&gc->objCameraFarButton, &gc->objCameraNearButton, &gc->objPauseButton,
                        &gc->objShotSupport, &gc->objShotSupportAdjust})
    SetActive(*g, false);
  // The rotate buttons are looked up by name under the far camera button's parent. Renaming them
  // or moving that button elsewhere would leave them on the result screen.
  if (engine::GameObject* far = gc->objCameraFarButton.Get())
    if (engine::Transform* parent = far->transform()->parent())
      for (const char* name : {"RotateLeftButton", "RotateRightButton"})
        if (engine::Transform* t = parent->Find(name)) t->gameObject()->SetActive(false);
}

// ---- stage one ---------------------------------------------------------------------------------

void ClearScreen::ShowClearUI(int earnStars, bool isBestStrokes, int bonusPoints) {
  GameController* gc = controller.Get();
  DataManager* dm = hole_data::DM();
  if (!gc) return;
  // The result is copied into members because stage two starts about a second later from a
  // callback that carries no arguments.
  hole_app::SetPhase(GamePhase::GameResult);
  mode_ = ModeOf(dm);
  // True only in mission mode, so leftover mission data cannot mark another kind of clear as a
  // cleared mission.
  missionCleared_ = mode_ == ResultMode::Mission && gc->missionData && gc->missionData->isCleared;
  missionReward_ = gc->missionData ? gc->missionData->reward : 0;
  earnStars_ = earnStars;
  isBestStrokes_ = isBestStrokes;
  bonusPoints_ = bonusPoints;
  const bool tournament = mode_ == ResultMode::Tournament;
  const bool past = mode_ == ResultMode::PastTournament;
  const bool mission = mode_ == ResultMode::Mission;
  const bool missionFailed = mission && !missionCleared_;

  SetActive(gc->result.rectRwdButtonSkipLevel, false);
  if (dm) SetText(textClearLv, ClearCaption(*dm));
  SetText(textClearStrokes, std::to_string(gc->currentStrokes));
  // The stars start at scale 0; stage two pops them up to 1.
  for (auto& s : rectClearStars) SetScale(s.Get(), 0.0f);
  gc->HideRedoArea(false);  // nothing to take back once the ball is in
  HidePlayControls();
  SetGroup(canvGpClear.Get(), true, 0.0f, true);
  SetGroup(canvGpClearBackdrop.Get(), true, 0.0f, true);
  Fade(canvGpClearBackdrop.Get(), 0.0f, 1.0f, 0.3f, 0.0f);
  SetGroup(canvStrokesArea.Get(), true, 0.0f, false);
  SetGroup(canvGpClearButtons.Get(), false, 0.0f, false);
  SetActive(objClearTournament, false);

  // Buttons by mode.
  const bool levelLike = mode_ == ResultMode::Level || mode_ == ResultMode::Course;
  // The mode's group is switched on here but stays at opacity 0. ShowSelectionButtons later fades
  // in just the groups it finds active, so these lines also decide which selection button appears.
  SetGroup(canvGpLevelSelectButton.Get(), mode_ == ResultMode::Level, 0.0f, false);
  SetGroup(canvGpHoleSelectButton.Get(), mode_ == ResultMode::Course, 0.0f, false);
  SetGroup(canvGpMissionButton.Get(), mission, 0.0f, false);
  SetGroup(canvGpPastTMSelectButton.Get(), past, 0.0f, false);
  SetGroup(canvGpTournamentButton.Get(), tournament, 0.0f, false);
  SetGroup(canvGpTicketArea.Get(), false, 0.0f, false);
  // Hidden for missions at first; stage two brings it back when the mission failed.
  SetActive(objRetryClearUI, !mission);
  SetActive(objNextClearUI, past || levelLike);
  SetActive(objStarArea, levelLike);
  SetActive(ticketButtonAreaForMissionClear.Get() ? ticketButtonAreaForMissionClear->gameObject() : nullptr,
            missionCleared_);
  if (missionCleared_) {
    SetText(gc->textMissionInfo, hole_data::GetMissionCountInfo());
  } else if (mission) {
    for (auto& g : objMissionFailedHideBG) SetActive(g, false);
  }

  SetActive(rectMissionRewardArea, false);
  SetActive(rectMissionFailedText, missionFailed);
  SetScale(rectMissionFailedText.Get(), 0.0f);

  engine::Ref<ClearScreen> self(this);
  Fade(canvGpClear.Get(), 0.0f, 1.0f, 0.3f, 0.0f, [self, missionFailed] {
    ClearScreen* c = self.Get();
    if (!c) return;
    static const char* kStarSounds[] = {"ClearStar1", "ClearStar2", "ClearStar3"};
    // The range test keeps the index within the three names: 2 stars play "ClearStar2", while 0
    // stars or a failed mission stay silent.
    if (!missionFailed && c->earnStars_ >= 1 && c->earnStars_ <= 3) c->PlaySE(kStarSounds[c->earnStars_ - 1]);
  });

  // The best mark waits to the left, to slide in after the strokes.
  const bool showBest = isBestStrokes && !tournament && !past;
  SetActive(rectBestText, showBest);
  if (auto* best = Rect(rectBestText.Get())) {
    // The resting place must be read before the mark is moved, since stage two slides it back to
    // this value.
    bestRestX_ = best->anchoredPosition.x;
    if (showBest) {
      const float groupWidth = Rect(canvGpClear.Get() ? canvGpClear->gameObject() : nullptr)
                                   ? Rect(canvGpClear->gameObject())->size().x
                                   : 0.0f;
      // Moves left by half the group's width less half the mark's own. With a rest of 0, a group
      // 1000 wide and a mark 200 wide, x becomes 0 - 500 + 100 = -400.
      best->anchoredPosition.x = bestRestX_ - 0.5f * groupWidth + 0.5f * best->size().x;
    }
  }

  // The caption drops in with a bounce; stage two starts when it has landed.
  SetScale(rectClearText.Get(), 5.0f);
  SetGroup(canvGpClearText.Get(), !missionFailed, 0.0f, false);
  if (!missionFailed) Fade(canvGpClearText.Get(), 0.0f, 1.0f, 0.15f, 0.1f);
  // A failed mission drops its own text, growing from scale 0, in place of the caption, which
  // shrinks from 5. Whichever is used, the end of its tween starts stage two.
  engine::GameObject* dropping = missionFailed ? rectMissionFailedText.Get() : rectClearText.Get();
  auto stageTwo = [self] {
    if (ClearScreen* c = self.Get()) c->ShowClearUIStageTwo();
  };
  if (dropping) {
    engine::Tweens::Scale(dropping->transform(), glm::vec3(1.0f), 1.0f)
        .SetEase(engine::Ease::OutBounce)
        .SetDelay(0.1f)
        .OnComplete(stageTwo);
  } else {
    // With no text to animate, a timer of the same length (0.1 s delay plus 1 s bounce) keeps the
    // sequence going.
    Invoke(kStageTwoAt, stageTwo);
  }
  gc->SendScoreToRanking();
}

// ---- stage two ---------------------------------------------------------------------------------

void ClearScreen::ShowClearUIStageTwo() {
  GameController* gc = controller.Get();
  DataManager* dm = hole_data::DM();
  // A second call returns here, so the timers and tweens below are scheduled once.
  if (!gc || stageTwo_) return;
  stageTwo_ = true;
  engine::Ref<ClearScreen> self(this);

  result_rules::ClearInputs in;
  in.mode = mode_;
  in.missionCleared = missionCleared_;
  in.earnStars = earnStars_;
  in.isBestStrokes = isBestStrokes_;
  in.gaugeValue = dm ? dm->GetBonusGaugeValue() : 0;
  in.gaugePlus = bonusPoints_;
  in.lv100MessageDue = gc->isShowLv100ClearMsg;
  in.interstitialDue = gc->isHitInste;
  // Passing false only asks whether a ball is due. The dialog itself opens from AfterSharePicture,
  // which passes true.
  in.ballRewardDue = CheckHoleInOneOrStarsBonus(false);
  plan_ = result_rules::PlanClearStageTwo(in);

  // Running time in seconds from the start of stage two. Each part moves it on, and whatever
  // follows is delayed by it, so the order of the blocks below matters.
  float t = 0.15f;
  switch (mode_) {
    case ResultMode::Tournament: StageTwoTournament(t, false); break;
    case ResultMode::PastTournament: StageTwoTournament(t, true); break;
    case ResultMode::Mission:
      if (missionCleared_) {
        StageTwoMission(t);
      } else {
        SetActive(objRetryClearUI, true);
      }
      break;
    default:
      // Bounded by both lists, so a plan with more pops than there are star objects stays in
      // range.
      for (size_t i = 0; i < plan_.starPops.size() && i < rectClearStars.size(); ++i)
        if (engine::GameObject* o = rectClearStars[i].Get())
          engine::Tweens::Scale(o->transform(), glm::vec3(1.0f), 0.31f)
              .SetEase(engine::Ease::OutBack)
              .SetDelay(plan_.starPops[i]);
      // One star gives 0.45 s and three give 1.05 s, so the next elements wait longer when more
      // stars pop.
      t = 0.15f + 0.3f * static_cast<float>(earnStars_);
      break;
  }

  // Strokes (a negative delay is no delay), then the best mark slides back in.
  if (mode_ != ResultMode::Tournament && mode_ != ResultMode::PastTournament) {
    const bool best = isBestStrokes_;
    // Starts a quarter second before t: with three stars 1.05 - 0.25 = 0.8 s. For a mission t is
    // 0.15, and the clamp makes it start at once.
    Fade(canvStrokesArea.Get(), 0.0f, 1.0f, 0.2f, std::max(0.0f, t - 0.25f), [self, best] {
      ClearScreen* c = self.Get();
      if (!c || !best) return;
      if (auto* rt = Rect(c->rectBestText.Get()))
        engine::Tweens::Value(rt->anchoredPosition.x, c->bestRestX_, 0.4f, [rt](float x) { rt->anchoredPosition.x = x; }, rt)
            .SetEase(engine::Ease::OutBack);
    });
  }

  if (plan_.showGauge) {
    bool full = false;
    if (BonusGauge* g = bonusGauge.Get()) {
      t += g->ShowBonusGauge(dm ? dm->GetBonusGaugeValue() : 0, bonusPoints_, t, full);
    } else {
      // Without the gauge component the wait is still computed from the same values, so later
      // steps keep their timing and `full` is still set.
      t += result_rules::GaugeWait(in.gaugeValue, in.gaugePlus, full);
    }
    gaugeFull_ = full;
  }

  // A full gauge, the level-100 message or a ball reward takes the place of the interstitial. This
  // must come after the plan has read the flag and before the tests below, which choose how the
  // buttons appear.
  if (gaugeFull_ || gc->isShowLv100ClearMsg || in.ballRewardDue) gc->isHitInste = false;
  // A full gauge opens the bonus dialog, so the next button does not pulse then.
  isNextButtonPopAnime = !gaugeFull_;

  if (gc->isShowLv100ClearMsg) {
    Invoke(t, [self] {
      if (ClearScreen* c = self.Get()) c->ShowLv100ClearMsg();
    });
    // The buttons wait 2 s longer to leave time for the message. When an interstitial is still
    // due, neither branch runs and RequestInterstitial shows them afterwards.
    ShowClearButtons(t + 2.0f, canvGpClearButtons.Get());
  } else if (!gc->isHitInste) {
    ShowClearButtons(t, canvGpClearButtons.Get());
  }
  ShowSelectionButtons(t);

  // The picture is taken first and AfterSharePicture runs 0.01 s later, so the ball dialog and the
  // rectangle advertisement open after the capture.
  Invoke(t + 0.1f, [self] {
    ClearScreen* c = self.Get();
    if (!c) return;
    c->CaptureSharePicture();
    c->Invoke(0.01f, [self] {
      if (ClearScreen* c2 = self.Get()) c2->AfterSharePicture();
    });
  });

  if (engine::GameObject* shine = rectClearShine.Get()) {
    engine::Transform* tf = shine->transform();
    // One turn of 360 degrees in 15 s, or 24 degrees per second, restarted without end until
    // OnDestroy cancels it.
    idRotClearShine = engine::Tweens::Value(0.0f, -360.0f, 15.0f, [tf](float z) { tf->SetLocalEulerAngles({0, 0, z}); }, shine)
                          .SetLoops(-1, engine::LoopType::Restart);
  }

  // Falls about half a second after AfterSharePicture, which may clear the flag in between;
  // RequestInterstitial therefore tests it again.
  if (gc->isHitInste) {
    Invoke(t + 0.6f, [self] {
      if (ClearScreen* c = self.Get()) c->RequestInterstitial();
    });
  }
}

// Serves both kinds of tournament. A past one hides the total strokes with their caption and
// leaves the message line empty.
void ClearScreen::StageTwoTournament(float& t, bool past) {
  GameController* gc = controller.Get();
  DataManager* dm = hole_data::DM();
  SetActive(objClearTournament, true);
  SetActive(objBestTm, isBestStrokes_);
  SetText(textClearStrokesTm, std::to_string(gc ? gc->currentStrokes : 0));
  if (past) {
    if (TextLabel* l = textClearTotalStrokesTmCapt.Get()) l->gameObject()->SetActive(false);
    if (TextLabel* l = textClearTotalStrokesTm.Get()) l->gameObject()->SetActive(false);
  } else {
    if (TextLabel* l = textClearTotalStrokesTmCapt.Get()) l->gameObject()->SetActive(true);
    if (TextLabel* l = textClearTotalStrokesTm.Get()) l->gameObject()->SetActive(true);
    SetText(textClearTotalStrokesTm, std::to_string(dm ? dm->GetTournamentPlayerData().currentTotalStrokes : 0));
  }
  // Shows the message the controller holds at this moment; SetTournamentScoreMessage can replace
  // it later.
  SetText(textScoreSendMsgTm, past || !gc ? std::string() : gc->tmScoreMessage);
  t = 0.15f;
}

void ClearScreen::SetTournamentScoreMessage(const std::string& text) { SetText(textScoreSendMsgTm, text); }

// Shows the reward, then the counter's gain animation once the area has scaled up (0.15 + 0.6 =
// 0.75 s), then the double reward button 0.5 s after that. Without the reward area neither of the
// last two happens, as both hang on its tween.
void ClearScreen::StageTwoMission(float& t) {
  SetGroup(canvGpTicketArea.Get(), true, 0.0f, false);
  SetInteractive(canvGpMissionButton.Get(), false);
  SetActive(rectMissionRewardArea, true);
  SetGroup(canvGpMissionRewardArea.Get(), true, 0.0f, false);
  SetText(textRewardNum, fmt::format("x {}", missionReward_));
  SetScale(rectMissionRewardArea.Get(), 0.0f);
  engine::Ref<ClearScreen> self(this);
  const int reward = missionReward_;
  // The counter is given minus the reward, such as -5 for a reward of 5, well before
  // PlayGainAnimation runs.
  Invoke(0.01f, [self, reward] {
    ClearScreen* c = self.Get();
    if (c && c->ticketButtonAreaForMissionClear.Get()) c->ticketButtonAreaForMissionClear->UpdateNumOfTickets(-reward);
  });
  Fade(canvGpMissionRewardArea.Get(), 0.0f, 1.0f, 0.3f, 0.15f);
  if (engine::GameObject* area = rectMissionRewardArea.Get()) {
    engine::Tweens::Scale(area->transform(), glm::vec3(1.0f), 0.6f)
        .SetEase(engine::Ease::OutBack)
        .SetDelay(0.15f)
        .OnComplete([self] {
          ClearScreen* c = self.Get();
          if (!c) return;
          if (TicketButtonArea* counter = c->ticketButtonAreaForMissionClear.Get()) counter->PlayGainAnimation();
          c->Invoke(0.5f, [self] {
            if (ClearScreen* c2 = self.Get()) c2->ShowDoubleRewardButton();
          });
        });
  }
  t = 0.15f;
}

// Fades in the groups that ShowClearUI left active and skips missing or inactive ones. Each
// becomes interactive only when its 0.3 s fade ends, so a half-visible button takes no press.
void ClearScreen::ShowSelectionButtons(float delay) {
  for (const GroupRef* ref : {&canvGpMissionButton, &canvGpTicketArea, &canvGpLevelSelectButton,
                              &canvGpPastTMSelectButton, &canvGpHoleSelectButton, &canvGpTournamentButton}) {
    UiGroup* g = ref->Get();
    if (!g || !g->gameObject()->activeSelf()) continue;
    engine::Ref<UiGroup> gr(g);
    Fade(g, 0.0f, 1.0f, 0.3f, delay, [gr] {
      SetInteractive(gr.Get(), true);
    });
  }
}

void ClearScreen::AfterSharePicture() {
  GameController* gc = controller.Get();
  if (!gc) return;
  if (CheckHoleInOneOrStarsBonus(true)) {
    // Cancels the interstitial still scheduled, so it does not cover the ball dialog.
    gc->isHitInste = false;
  } else if (!gc->isHitInste && !gc->isShowLv100ClearMsg && !gaugeFull_) {
    // The rectangle is shown only when no ball dialog, interstitial, level-100 message or full
    // gauge claims the screen.
    rectangleShown_ = hole_app::ShowRectangle();
    if (!rectangleShown_) KLOG_DEBUG("ads", "no rectangle advertisement on the clear screen");
  }
}

void ClearScreen::CaptureSharePicture() {
  sharePictureTaken_ = true;
  if (GameController* gc = controller.Get()) gc->result.CaptureShareAndShow();
}

void ClearScreen::RequestInterstitial() {
  GameController* gc = controller.Get();
  if (!gc || !gc->isHitInste) return;  // a ball reward took the screen meanwhile
  interstitialRequested_ = true;
  // Remembers which group to reveal, since the reveal may run only after the advertisement.
  canvGpClearButtonsForEndInsteAds = canvGpClearButtons;
  engine::Ref<ClearScreen> self(this);
  auto reveal = [self] {
    ClearScreen* c = self.Get();
    if (!c) return;
    c->Invoke(0.1f, [self] {
      if (ClearScreen* c2 = self.Get()) c2->ShowClearButtons(0.0f, c2->canvGpClearButtonsForEndInsteAds.Get());
    });
  };
  const bool shown = hole_app::ShowInterstitial(reveal);
  // ShowInterstitial is given the reveal as its callback; when it reports that nothing was shown,
  // the reveal is called here, so the buttons still appear.
  if (!shown) reveal();
}

// ---- the clear buttons -------------------------------------------------------------------------

void ClearScreen::ShowClearButtons(float delay, UiGroup* canvGp) {
  // A missing group ends the call, with no fade and no pulse.
  if (!canvGp) return;
  engine::Ref<ClearScreen> self(this);
  engine::Ref<UiGroup> gr(canvGp);
  // The group appears when its fade begins, so that nothing under it waits on a blank box.
  auto begin = [self, gr] {
    if (UiGroup* g = gr.Get()) SetGroup(g, true, 0.0f, false);
    if (self.Get()) {
      Fade(gr.Get(), 0.0f, 1.0f, 0.3f, 0.0f, [self, gr] {
        UiGroup* g = gr.Get();
        ClearScreen* c2 = self.Get();
        if (!g || !c2) return;
        SetInteractive(g, true);
        engine::GameObject* next = c2->objNextClearUI.Get();
        // The next button is inactive for missions and current tournaments, so no pulse starts
        // there.
        if (next && next->activeInHierarchy() && c2->isNextButtonPopAnime) c2->StartNextButtonPopAnime();
      });
    }
  };
  // With no delay, as after an interstitial, the group appears within this call instead of waiting
  // for a timer.
  if (delay <= 0.0f) {
    begin();
  } else {
    Invoke(delay, begin);
  }
}

// Waits 0.7 s, then repeats: grow to 1.14 and shrink back, 0.34 s each way, and rest 1.5 s. It
// uses unscaled time, so a changed time scale does not affect it. The loop has no end of its own;
// StopNextButtonPopAnime stops it.
engine::Task ClearScreen::NextButtonPulse() {
  co_await engine::RealSeconds{0.7f};
  while (true) {
    for (int leg = 0; leg < 2; ++leg) {
      const float from = leg == 0 ? 1.0f : 1.14f, to = leg == 0 ? 1.14f : 1.0f;
      const float start = engine::Time::unscaledTime();
      while (true) {
        // Capped at 1, and the scale is set before the exit test, so each leg ends exactly on its
        // target. Halfway, at 0.17 s of growing, the scale is 1.07.
        const float k = std::min(1.0f, (engine::Time::unscaledTime() - start) / 0.34f);
        SetScale(rectNextButton.Get(), from + (to - from) * engine::Evaluate(engine::Ease::InOutSine, k));
        if (k >= 1.0f) break;
        co_await engine::NextFrame();
      }
    }
    co_await engine::RealSeconds{1.5f};
  }
}

// Stops a running pulse first, so two coroutines never drive the same scale.
void ClearScreen::StartNextButtonPopAnime() {
  StopNextButtonPopAnime();
  idButtonPopAnime = StartCoroutine(NextButtonPulse());
}

void ClearScreen::StopNextButtonPopAnime() {
  if (idButtonPopAnime.valid()) StopCoroutine(idButtonPopAnime);
  idButtonPopAnime = {};
  // The pulse may be stopped in mid-leg, so the button is put back to its normal size.
  SetScale(rectNextButton.Get(), 1.0f);
}

bool ClearScreen::isNextButtonPulsing() const { return idButtonPopAnime.IsRunning(); }

// The exits and the selection dialogs are the controller's; the screen stops its own
// animation first.
void ClearScreen::OnClickNext() {
  StopNextButtonPopAnime();
  HideBanner();
  if (GameController* gc = controller.Get()) gc->OnClickNext();
}

void ClearScreen::OnClickRetry() {
  StopNextButtonPopAnime();
  HideBanner();
  if (GameController* gc = controller.Get()) gc->OnClickRetry();
}

// This and the other selection handlers only pass the press on; unlike Next and Retry they leave
// the pulse and the banner alone.
void ClearScreen::OnClickLevelSelect() {
  if (GameController* gc = controller.Get()) gc->OnClickLevelSelect();
}

void ClearScreen::OnClickHoleSelect() {
  if (GameController* gc = controller.Get()) gc->OnClickHoleSelect();
}

void ClearScreen::OnClickMission() {
  if (GameController* gc = controller.Get()) gc->OnClickMission();
}

// The title opens the tournament screen again, with the best just made.
void ClearScreen::OnClickTournament() {
  if (GameController* gc = controller.Get()) gc->OnClickQuit();
}

void ClearScreen::OnClickPastTMSelect() {
  if (GameController* gc = controller.Get()) gc->OnClickPastTMSelect();
}

// ---- building ----------------------------------------------------------------------------------

void BuildResultScreens(GameController* gc, engine::Transform* root) {
  using engine::ui::PlaceAt;
  // The redo panel and its dialogs.
  TextLabel* before = BuildRedoPanel(gc, root);

  // Clear screen: its component sits on an always-active object (the clear group is hidden
  // while playing, and the redo panel's counters are refreshed from it every frame).
  engine::RectTransform* host = engine::ui::CreateRect("ResultScreens", root);
  PlaceAt(host, {0.5f, 0.5f}, {0, 0}, {0, 0});
  ClearScreen* screen = BuildClearScreen(gc, root, host->gameObject());
  // The label belongs to the redo panel, which is why that panel is built first. Once linked here,
  // LateUpdate keeps its text current.
  screen->textConfirmBefore = before;
}

}  // namespace kelvo
