/*
 * Loads, keeps and shows one app-open advertisement, with everything that changes held in a shared
 * State. Load stores the network and services there and passes on to LoadWith, which decides
 * whether a request goes out. OnBackground stamps the departure, and OnForeground uses that stamp
 * up to decide on a show. The network's callbacks hold the State weakly, so one that arrives after
 * the holder is gone does nothing.
 */
#include "game/ads/AppOpenAdHolder.h"

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "game/ads/AdNetworkAdapter.h"
#include "game/ads/AdsServices.h"

namespace kelvo {

AppOpenAdHolder::AppOpenAdHolder() : s_(std::make_shared<State>()) {}

bool AppOpenAdHolder::HasAd() const { return s_->ad != nullptr; }

bool AppOpenAdHolder::Fresh(const State& s) {
  // Strictly less than the limit: 3 h 59 min is fresh, exactly 4 h is not.
  return s.ad && engine::Clock::UtcNow() - s.loadTime < engine::TimeSpan::FromParts(0, kMaxAgeHours, 0, 0);
}

bool AppOpenAdHolder::IsAdAvailable() const { return Fresh(*s_); }

void AppOpenAdHolder::Load(AdNetworkAdapter* network, AdsServices& services) {
  s_->network = network;
  s_->services = &services;
  LoadWith(s_);
}

void AppOpenAdHolder::LoadWith(const std::shared_ptr<State>& s) {
  if (s->isLoading || Fresh(*s)) return;
  // Only a missing or stale advertisement gets this far. It is dropped even when the checks below
  // refuse a new request.
  s->ad.reset();
  AdNetworkAdapter* network = s->network.Get();
  AdsServices* services = s->services;
  if (!network || !services) return;
  const int interval = services->GetLaunchAdIntervalMin();
  const int sleepJudge = services->GetLaunchAdSleepJudgeMin();
  if (services->IsAdsFree() || interval == 0 || sleepJudge == 0) return;
  // With an interval of 30, an advertisement opened at 12:00 blocks loading until 12:30. The
  // initial MinValue lets the first load through.
  if (engine::Clock::UtcNow() - s->lastShownTime < engine::TimeSpan::FromParts(0, 0, interval, 0)) return;
  // Set before the request, so that a callback running inside the call still leaves the flag
  // false.
  s->isLoading = true;
  std::weak_ptr<State> weak = s;
  network->LoadAppOpen([weak](std::shared_ptr<AppOpenAd> ad, const std::string& error) {
    auto st = weak.lock();
    if (!st) return;
    if (ad) {
      st->ad = std::move(ad);
      st->loadTime = engine::Clock::UtcNow();
    } else {
      KLOG_INFO("ads", "app-open advertisement failed to load: {}", error);
    }
    st->isLoading = false;
  });
}

void AppOpenAdHolder::OnBackground() {
  s_->backgroundTime = engine::Clock::UtcNow();
  s_->wentToBackground = true;
}

void AppOpenAdHolder::OnForeground(AdsServices& services) {
  if (!s_->wentToBackground) return;
  // Cleared before the checks, so one departure allows at most one attempt, even if the absence
  // was too short.
  s_->wentToBackground = false;
  const int sleepJudge = services.GetLaunchAdSleepJudgeMin();
  if (engine::Clock::UtcNow() - s_->backgroundTime < engine::TimeSpan::FromParts(0, 0, sleepJudge, 0)) return;
  if (!Fresh(*s_) || s_->isShowing) return;
  std::weak_ptr<State> weak = s_;
  AppOpenAd::Events ev;
  ev.opened = [weak] {
    if (auto st = weak.lock()) {
      st->isShowing = true;
      st->lastShownTime = engine::Clock::UtcNow();
    }
  };
  ev.closed = [weak] {
    if (auto st = weak.lock()) {
      st->ad.reset();
      st->isShowing = false;
    }
  };
  ev.failedToOpen = [weak](const std::string& error) {
    if (auto st = weak.lock()) {
      KLOG_INFO("ads", "app-open advertisement failed to open: {}", error);
      // The failed advertisement must go first: while it is fresh, LoadWith would return without a
      // request.
      st->ad.reset();
      st->isShowing = false;
      LoadWith(st);
    }
  };
  // Keep the advertisement alive while it shows even if the holder drops it.
  std::shared_ptr<AppOpenAd> ad = s_->ad;
  ad->Show(std::move(ev));
}

}  // namespace kelvo
