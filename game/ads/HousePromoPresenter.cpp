/*
 * Chooses the process's presenter and supplies a fallback that plays promotions with timers alone.
 * It also fills in the promotion texts that the adapters pass to whichever presenter is current.
 */
#include "game/ads/HousePromoPresenter.h"

#include <memory>

#include "engine/time/Scheduler.h"

namespace kelvo {

namespace {
HousePromoPresenter* g_presenter = nullptr;
}

HousePromoPresenter& HousePromoPresenter::Default() {
  // Created on first use and kept until the process exits, so the returned reference stays valid.
  static TimedHousePromoPresenter timed;
  return g_presenter ? *g_presenter : timed;
}

void HousePromoPresenter::SetDefault(HousePromoPresenter* p) { g_presenter = p; }

void TimedHousePromoPresenter::Present(const HousePromo& promo, HousePromoCallbacks callbacks) {
  // Both timers need the callbacks after this call has returned, so they share one copy.
  auto cbs = std::make_shared<HousePromoCallbacks>(std::move(callbacks));
  const bool rewarded = promo.format == AdFormat::Rewarded;
  const float seconds = promo.countdownSeconds;
  engine::Scheduler::After(0.0f, [cbs, rewarded, seconds] {
    if (cbs->opened) cbs->opened();
    // Started from inside the first timer, so the countdown runs from the opening.
    engine::Scheduler::After(seconds, [cbs, rewarded] {
      // The reward goes before closed because the adapter reads its earned flag when closed
      // arrives.
      if (rewarded && cbs->rewardEarned) cbs->rewardEarned();
      if (cbs->closed) cbs->closed();
    }, engine::TimerOptions{true, {}});
  }, engine::TimerOptions{true, {}});
}

// The texts depend on the format alone; the network number is only carried along. Formats without
// a case of their own, such as Interstitial, get the default texts.
HousePromo MakeHousePromo(int32_t network, AdFormat format, float countdownSeconds) {
  HousePromo p;
  p.network = network;
  p.format = format;
  p.countdownSeconds = countdownSeconds;
  switch (format) {
    case AdFormat::Rewarded:
      p.headline = "Kelvoshot Pro Tour";
      p.body = "Watch to the end for your reward";
      break;
    case AdFormat::AppOpen:
      p.headline = "Welcome back to Kelvoshot";
      p.body = "1000 holes are waiting";
      break;
    default:
      p.headline = "Kelvoshot Courses";
      p.body = "Five hand-built courses of nine holes";
      break;
  }
  return p;
}

}  // namespace kelvo
