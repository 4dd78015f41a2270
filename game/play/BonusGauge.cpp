/*
 * Animates the bonus gauge after a gain and, when it fills up, grants free tickets and opens a
 * dialog where they can be claimed or doubled by a rewarded ad. ShowBonusGauge starts the chain:
 * fade in, run the bar, then either save the new value or open the dialog; closing the dialog runs
 * the bar again from zero to the remainder in valueTo. Steps are linked by tween callbacks that
 * hold a Ref and test it, since the gauge may be destroyed in between. The setters record the
 * shown state in members even when a widget is not assigned, and later steps read it back.
 */
#include "game/play/BonusGauge.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "game/data/DataManager.h"
#include "game/play/HoleServices.h"
#include "game/play/TicketButtonArea.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

void BonusGauge::Start() {
  SetGauge(false, 0.0f);
  SetDialog(false, 0.0f, false);
  SetDoubleButton(false);
}

// ---- mirrors of the shown state ----------------------------------------------------------------

void BonusGauge::SetFill(float f) {
  fill_ = f;
  if (imageGaugeFill) imageGaugeFill->fillAmount = f;
}

void BonusGauge::SetGauge(bool visible, float alpha) {
  gaugeVisible_ = visible;
  gaugeAlpha_ = alpha;
  if (canvGPGauge) {
    canvGPGauge->gameObject()->SetActive(visible);
    canvGPGauge->SetAlpha(alpha);
  }
}

// Touches are separate from visibility so that the dialog can be seen while fading without taking
// presses.
void BonusGauge::SetDialog(bool visible, float alpha, bool touches) {
  dialogVisible_ = visible;
  dialogAlpha_ = alpha;
  dialogTouches_ = touches;
  if (canvGpBonusDialog) {
    canvGpBonusDialog->gameObject()->SetActive(visible);
    canvGpBonusDialog->SetAlpha(alpha);
    canvGpBonusDialog->blocksRaycasts = touches;
    canvGpBonusDialog->interactable = touches;
  }
}

void BonusGauge::SetDoubleButton(bool visible) {
  doubleVisible_ = visible;
  if (rectRwdButtonDoubleBonus) rectRwdButtonDoubleBonus->gameObject()->SetActive(visible);
}

void BonusGauge::HideBanner() {
  if (hideBanner) {
    hideBanner();
  } else {
    hole_app::HideBanner();
  }
}

// Missing player data does not block the ad; only an explicit AdsRewardOn of false does. An
// assigned isRewardReady takes the place of the application's own answer.
bool BonusGauge::RewardReady() const {
  DataManager* dm = services.data.Get();
  if (dm && !dm->AdsRewardOn) return false;
  if (isRewardReady) return isRewardReady();
  return hole_app::RewardAdReady();
}

// ---- the bar ---------------------------------------------------------------------------------------

engine::TweenBuilder BonusGauge::RunBar(int32_t from, int32_t to, float delay, float seconds) {
  // Values become fractions of the maximum, so maxGaugeValue must not be zero. The builder is
  // returned so that callers can chain their own OnComplete.
  const float max = static_cast<float>(maxGaugeValue);
  engine::Ref<BonusGauge> self(this);
  return engine::Tweens::Value(
             static_cast<float>(from) / max, static_cast<float>(to) / max, seconds,
             [self](float v) {
               if (BonusGauge* g = self.Get()) g->SetFill(v);
             },
             this)
      .SetDelay(delay);
}

// With a maximum of 10, a value of 8 plus 5 sums to 13: isFull is set, valueTo becomes 3, and the
// bar runs from 8 to 10 in two steps' time. The 3 is saved when the bar is full and shown after
// the dialog closes. Only one maximum is subtracted, so a call accounts for a single fill.
float BonusGauge::ShowBonusGauge(int32_t currentValue, int32_t plusValue, float delay, bool& isFull) {
  const float max = static_cast<float>(maxGaugeValue);
  SetFill(static_cast<float>(currentValue) / max);
  const int32_t sum = currentValue + plusValue;
  isFull = sum >= maxGaugeValue;
  valueTo = isFull ? sum - maxGaugeValue : sum;

  SetGauge(true, 0.0f);
  engine::Ref<BonusGauge> self(this);
  engine::Tweens::Value(
      0.0f, 1.0f, timeShowCanvas,
      [self](float a) {
        if (BonusGauge* g = self.Get()) g->SetGauge(true, a);
      },
      this)
      .SetDelay(delay);

  // The bar waits for the caller's delay, the whole fade and a pause, so it never moves while the
  // gauge is still fading in.
  const float barStart = delay + timeShowCanvas + timeDelay;
  if (isFull) {
    RunBar(currentValue, maxGaugeValue, barStart, animeTimeStepGauge * static_cast<float>(maxGaugeValue - currentValue))
        .OnComplete([self] {
          BonusGauge* g = self.Get();
          if (!g) return;
          g->SetFill(1.0f);
          g->HideBanner();
          g->ShowBonusDialog();
          // The dialog's ticket counter update is delayed by 0.01 s, so it runs after this
          // addition and can subtract the bonus again for display.
          hole_data::AddTicketFree(numOfBonusTickets);
          g->SaveGageValue(g->valueTo);
        });
    // The result leaves out the caller's delay; a caller that waits for the end has to add it.
    return timeShowCanvas + 2.0f * timeDelay + animeTimeStepGauge * static_cast<float>(plusValue);
  }
  // Nothing was gained, so the gauge only fades in; no bar runs and nothing is saved.
  if (plusValue == 0) {
    SetFill(static_cast<float>(valueTo) / max);
    return timeShowCanvas;
  }
  const int32_t to = valueTo;
  RunBar(currentValue, to, barStart, animeTimeStepGauge * static_cast<float>(plusValue)).OnComplete([self, to] {
    if (BonusGauge* g = self.Get()) g->SaveGageValue(to);
  });
  return timeShowCanvas + timeDelay + animeTimeStepGauge * static_cast<float>(plusValue);
}

void BonusGauge::SaveGageValue(int32_t val) {
  DataManager* dm = services.data.Get();
  if (!dm) return;
  dm->SetBonusGaugeValue(val);
  dm->SavePlayerData();
}

// Plays what was left over after a fill. A remainder of 3 waits four step times at zero, then
// takes three to rise. It does not save, because the full-bar callback already did.
void BonusGauge::DoRemainingAnimation(int32_t to) {
  SetFill(0.0f);
  const float max = static_cast<float>(maxGaugeValue);
  engine::Ref<BonusGauge> self(this);
  RunBar(0, to, 4.0f * animeTimeStepGauge, animeTimeStepGauge * static_cast<float>(to)).OnComplete([self, to, max] {
    if (BonusGauge* g = self.Get()) g->SetFill(static_cast<float>(to) / max);
  });
}

// ---- the bonus dialog --------------------------------------------------------------------------

void BonusGauge::ShowBonusDialog() {
  // Success leaves this flag set, so each new dialog has to clear it before its double button can
  // work.
  isEarn2XButtonClicked = false;
  SetDoubleButton(RewardReady());
  SetDialog(true, 0.0f, false);
  engine::Ref<BonusGauge> self(this);
  // The bonus tickets were added already: the counter starts from the balance before them.
  engine::Tweens::DelayedCall(
      0.01f,
      [self] {
        BonusGauge* g = self.Get();
        if (g && g->ticketButtonArea) g->ticketButtonArea->UpdateNumOfTickets(-numOfBonusTickets);
      },
      this);
  engine::Tweens::Value(
      0.0f, 1.0f, timeShowBonusDialog,
      [self](float a) {
        if (BonusGauge* g = self.Get()) g->SetDialog(true, a, false);
      },
      this)
      .SetDelay(0.5f)
      .OnComplete([self] {
        BonusGauge* g = self.Get();
        if (!g) return;
        g->SetDialog(true, 1.0f, true);
        g->HideBanner();
        // The pulse starts only after the fade, and only if the button was offered when the dialog
        // opened.
        if (g->doubleVisible_) g->StartButtonPopAnime(g->rectRwdButtonDoubleBonus);
        // The banner may come back while the dialog is open: hidden again twice.
        g->idTweenDelay = engine::Tweens::DelayedCall(
            0.2f,
            [self] {
              BonusGauge* g2 = self.Get();
              if (!g2) return;
              g2->HideBanner();
              g2->idTweenDelay = engine::Tweens::DelayedCall(
                  2.0f,
                  [self] {
                    if (BonusGauge* g3 = self.Get()) g3->HideBanner();
                  },
                  g2);
            },
            g);
      });
}

// idTweenDelay holds whichever of the two chained banner calls is pending, so one Cancel ends the
// chain.
void BonusGauge::CloseDialog() {
  idTweenDelay.Cancel();
  StopButtonPopAnime(rectRwdButtonDoubleBonus);
  engine::Ref<BonusGauge> self(this);
  const float out = timeShowBonusDialog * 0.5f;
  engine::Tweens::Value(
      1.0f, 0.0f, out,
      [self](float a) {
        if (BonusGauge* g = self.Get()) g->SetDialog(true, a, false);
      },
      this)
      .SetDelay(0.85f)
      .OnComplete([self] {
        BonusGauge* g = self.Get();
        if (!g) return;
        g->SetDialog(false, 0.0f, false);
        g->DoRemainingAnimation(g->valueTo);
      });
}

void BonusGauge::OnClickNormalClaim() {
  // CloseDialog waits 0.85 s before fading, so touches are switched off here; otherwise a second
  // press could claim again in that gap.
  SetDialog(dialogVisible_, dialogAlpha_, false);
  if (ticketButtonArea) ticketButtonArea->PlayGainAnimation();
  CloseDialog();
}

// The flag blocks further presses while an ad is running. It is cleared if no ad starts or if the
// callback reports failure, and stays set after success so the bonus is doubled once per dialog.
void BonusGauge::OnClickWatchToGetDouble() {
  if (isEarn2XButtonClicked) return;
  isEarn2XButtonClicked = true;
  StopButtonPopAnime(rectRwdButtonDoubleBonus);
  engine::Ref<BonusGauge> self(this);
  auto done = [self](bool ok) {
    if (BonusGauge* g = self.Get()) g->CallbackEarn2XBonus(ok);
  };
  if (RewardReady()) {
    bool started = showReward ? showReward(done)
                              : hole_app::ShowRewardAd(done);
    if (started) return;
  }
  // Reached both when no ad is ready and when starting one failed; the button is hidden, and the
  // normal claim remains.
  hole_app::ShowRewardAdNotReady();
  SetDoubleButton(false);
  isEarn2XButtonClicked = false;
}

void BonusGauge::CallbackEarn2XBonus(bool isOK) {
  if (!isOK) {
    isEarn2XButtonClicked = false;  // the button can be pressed again
    return;
  }
  // The first set of tickets was added when the bar filled, so adding the same number once more
  // makes the double.
  SetDialog(dialogVisible_, dialogAlpha_, false);
  DataManager* dm = services.data.Get();
  if (dm) dm->AddTicketFree(numOfBonusTickets);
  if (ticketButtonArea) ticketButtonArea->PlayGainAnimation();
  idTweenDelay.Cancel();
  if (dm) {
    dm->PlusAndSaveKeyNumRewardedAdsUsed();
    dm->SavePlayerData();
  }
  CloseDialog();
}

// ---- the pulse of a button (real clock) -------------------------------------------------------

engine::Task BonusGauge::PulseTask(engine::Transform* rect) {
  // Each cycle grows to 1.14 and shrinks back in 0.34 s per leg, then rests 1.5 s. The loop has no
  // end of its own; StopButtonPopAnime must stop it. Unscaled time keeps it moving when game time
  // is slowed or paused.
  co_await engine::RealSeconds{0.7f};
  while (true) {
    for (int leg = 0; leg < 2; ++leg) {
      const float from = leg == 0 ? 1.0f : 1.14f;
      const float to = leg == 0 ? 1.14f : 1.0f;
      const float start = engine::Time::unscaledTime();
      while (true) {
        // Capping at 1 makes each leg finish exactly on its target however long the last frame
        // was; halfway through the first leg the scale is 1.07.
        const float t = std::min(1.0f, (engine::Time::unscaledTime() - start) / 0.34f);
        pulseScale_ = from + (to - from) * t;
        if (rect) rect->SetLocalScale(glm::vec3(pulseScale_));
        if (t >= 1.0f) break;
        co_await engine::NextFrame();
      }
    }
    co_await engine::RealSeconds{1.5f};
  }
}

void BonusGauge::StartButtonPopAnime(engine::Transform* rect) {
  // Stopping first keeps a single pulse running, since only one coroutine handle is stored.
  StopButtonPopAnime(rect);
  idButtonPopAnime = StartCoroutine(PulseTask(rect));
}

void BonusGauge::StopButtonPopAnime(engine::Transform* rect) {
  if (idButtonPopAnime.valid()) StopCoroutine(idButtonPopAnime);
  idButtonPopAnime = {};
  // A pulse can be stopped in the middle of a leg, so the scale is put back to 1 by hand.
  pulseScale_ = 1.0f;
  if (rect) rect->SetLocalScale(glm::vec3(1.0f));
}

}  // namespace kelvo
