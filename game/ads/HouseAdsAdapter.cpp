/*
 * Imitates an advertising network by keeping a slot of state for each format and using timers in
 * place of the network's replies. A load marks the slot loaded; showing a strip leaves it loaded,
 * while a full-screen show uses the advertisement up. The presenter's callbacks then lead to
 * EndFullScreen, which reports the outcome and requests the next load. App-open advertisements
 * take another path: a load hands the caller an object that shows itself later. Timers and
 * callbacks can outlive the adapter, so they hold a Ref and check it before use.
 */
#include "game/ads/HouseAdsAdapter.h"

#include "engine/base/Log.h"
#include "engine/time/Scheduler.h"

namespace kelvo {

// An app-open advertisement of the stand-in: shows through the adapter's presenter.
class HouseAppOpenAd : public AppOpenAd {
 public:
  explicit HouseAppOpenAd(HouseAdsAdapter* owner) : owner_(owner) {}
  void Show(Events events) override {
    // The advertisement may be kept longer than its adapter, so a lost owner is answered with
    // failedToOpen and the caller still hears back.
    HouseAdsAdapter* a = owner_.Get();
    if (!a) {
      if (events.failedToOpen) events.failedToOpen("network gone");
      return;
    }
    ++a->slot(AdFormat::AppOpen).shows;
    if (a->slot(AdFormat::AppOpen).failToOpen) {
      engine::Scheduler::After(0.0f, [events] { if (events.failedToOpen) events.failedToOpen("failed to open"); },
                               engine::TimerOptions{true, {}});
      return;
    }
    HousePromoCallbacks cbs;
    cbs.opened = events.opened;
    cbs.closed = events.closed;
    cbs.failedToOpen = events.failedToOpen;
    // The caller's callbacks go straight to the presenter. EndFullScreen is not involved, so the
    // slot's open flag stays as it was and no next load starts.
    a->Presenter().Present(MakeHousePromo(a->networkNumber(), AdFormat::AppOpen, a->appOpenSeconds), std::move(cbs));
  }

 private:
  engine::Ref<HouseAdsAdapter> owner_;
};

HouseAdsAdapter::HouseAdsAdapter(int32_t network) : network_(network) {}

// Does nothing after a success, but after a failure it can be called again once initializeFails is
// cleared.
void HouseAdsAdapter::Initialize() {
  if (initialized_) return;
  if (initializeFails) {
    KLOG_WARN("ads", "network {}: initialisation failed", network_);
    return;
  }
  // Has to be set before the loads below, because Load skips its work while the adapter is not
  // initialised.
  initialized_ = true;
  KLOG_DEBUG("ads", "network {}: initialised (house advertisements)", network_);
  // The mediation network keeps its banner and medium box loaded by itself.
  if (network_ == kAdNetworkMediation) {
    Load(AdFormat::Banner);
    Load(AdFormat::Rect);
  }
}

// Passing false clears only the loaded flag and leaves canShow alone. A load already under way
// still finishes and may set loaded again.
void HouseAdsAdapter::SetReady(AdFormat f, bool ready) {
  Slot& s = slot(f);
  s.loaded = ready;
  s.canShow = ready ? true : s.canShow;
}

bool HouseAdsAdapter::CanShowNow(AdFormat f) const {
  const Slot& s = slot(f);
  return initialized_ && Offers(f) && s.loaded && !s.open && s.canShow;
}

void HouseAdsAdapter::Load(AdFormat f) {
  Slot& s = slot(f);
  if (!initialized_ || !Offers(f)) {
    KLOG_DEBUG("ads", "network {}: {} load skipped (not initialised or not offered)", network_, AdFormatName(f));
    return;
  }
  // One load at a time for a slot, and none while it is filled; such calls are not counted in
  // loads.
  if (s.loading || s.loaded) return;
  s.loading = true;
  ++s.loads;
  engine::Ref<HouseAdsAdapter> self(this);
  engine::Scheduler::After(loadSeconds, [self, f] {
    HouseAdsAdapter* a = self.Get();
    if (!a) return;
    Slot& s = a->slot(f);
    s.loading = false;
    if (s.fillOnLoad) {
      s.loaded = true;
      KLOG_DEBUG("ads", "network {}: {} loaded", a->network_, AdFormatName(f));
    } else {
      KLOG_INFO("ads", "network {}: {} load failed: no fill", a->network_, AdFormatName(f));
    }
  }, engine::TimerOptions{true, id()});
}

bool HouseAdsAdapter::ShowStrip(AdFormat f) {
  Slot& s = slot(f);
  // An open strip is not refused here, unlike in CanShowNow, so showing it again succeeds and
  // counts as another show.
  if (!initialized_ || !Offers(f) || !s.loaded || !s.canShow) return false;
  ++s.shows;
  s.open = true;
  Presenter().SetStripVisible(network_, f, true);
  return true;
}

void HouseAdsAdapter::HideStrip(AdFormat f) {
  Slot& s = slot(f);
  if (!s.open) return;
  s.open = false;
  Presenter().SetStripVisible(network_, f, false);
}

bool HouseAdsAdapter::ShowInterstitial() {
  if (!CanShowNow(AdFormat::Interstitial)) return false;
  TakeInterstitialCallback();
  return ShowFullScreen(AdFormat::Interstitial);
}

bool HouseAdsAdapter::ShowRewarded() {
  if (!CanShowNow(AdFormat::Rewarded)) return false;
  TakeRewardCallback();
  return ShowFullScreen(AdFormat::Rewarded);
}

// Returning true means only that the show started; the outcome comes through EndFullScreen. The
// slot is marked open before presenting because a presenter may call failedToOpen at once, as the
// panel does when busy, and EndFullScreen ignores a slot that is not open.
bool HouseAdsAdapter::ShowFullScreen(AdFormat f) {
  Slot& s = slot(f);
  s.open = true;
  s.loaded = false;
  ++s.shows;
  engine::Ref<HouseAdsAdapter> self(this);
  if (s.failToOpen) {
    engine::Scheduler::After(0.0f, [self, f] {
      if (HouseAdsAdapter* a = self.Get()) {
        KLOG_INFO("ads", "network {}: {} failed to open", a->network_, AdFormatName(f));
        a->EndFullScreen(f, false, false);
      }
    }, engine::TimerOptions{true, id()});
    return true;
  }
  // The reward counts only when earned during this showing.
  auto earned = std::make_shared<bool>(false);
  // The flags are shared because the callbacks run after this method has returned. A rewarded
  // promotion skipped after 2 of its 5 seconds ends with opened true and earned false.
  auto opened = std::make_shared<bool>(false);
  HousePromoCallbacks cbs;
  cbs.opened = [self, f, opened] {
    *opened = true;
    if (HouseAdsAdapter* a = self.Get())
      if (a->onFullScreenOpened) a->onFullScreenOpened(f);
  };
  cbs.rewardEarned = [earned] { *earned = true; };
  cbs.closed = [self, f, earned, opened] {
    if (HouseAdsAdapter* a = self.Get()) a->EndFullScreen(f, *opened, *earned);
  };
  cbs.failedToOpen = [self, f](const std::string& why) {
    if (HouseAdsAdapter* a = self.Get()) {
      KLOG_INFO("ads", "network {}: {} failed to open: {}", a->network_, AdFormatName(f), why);
      a->EndFullScreen(f, false, false);
    }
  };
  float seconds = f == AdFormat::Rewarded ? rewardedSeconds : interstitialSeconds;
  Presenter().Present(MakeHousePromo(network_, f, seconds), std::move(cbs));
  return true;
}

// Clears open first, so a second ending signal is ignored. The closed event is sent only if the
// promotion had opened, then the result is delivered, and the next load comes last.
void HouseAdsAdapter::EndFullScreen(AdFormat f, bool opened, bool rewarded) {
  Slot& s = slot(f);
  if (!s.open) return;  // already ended
  s.open = false;
  if (opened && onFullScreenClosed) onFullScreenClosed(f);
  if (f == AdFormat::Rewarded)
    FinishRewarded(rewarded);
  else
    FinishInterstitial();
  Load(f);  // the next one
}

// Each call starts a timer of its own and, when filled, gets its own advertisement; the slot's
// loading and loaded flags play no part. When the format is unavailable, done runs before this
// method returns.
void HouseAdsAdapter::LoadAppOpen(AppOpenLoaded done) {
  if (!initialized_ || !Offers(AdFormat::AppOpen)) {
    done(nullptr, "app-open advertisements not available on network " + std::to_string(network_));
    return;
  }
  Slot& s = slot(AdFormat::AppOpen);
  ++s.loads;
  engine::Ref<HouseAdsAdapter> self(this);
  engine::Scheduler::After(loadSeconds, [self, done] {
    HouseAdsAdapter* a = self.Get();
    if (!a) {
      done(nullptr, "network gone");
      return;
    }
    if (a->slot(AdFormat::AppOpen).fillOnLoad)
      done(std::make_shared<HouseAppOpenAd>(a), "");
    else
      done(nullptr, "no fill");
  }, engine::TimerOptions{true, {}});
}

// Only strips need withdrawing, since they stay up until told to hide. A full-screen promotion
// runs on, and its callbacks find the Ref empty.
void HouseAdsAdapter::OnDestroy() {
  for (int i = 0; i < kAdFormatCount; ++i)
    if (slots_[i].open && (i == int(AdFormat::Banner) || i == int(AdFormat::Rect)))
      Presenter().SetStripVisible(network_, AdFormat(i), false);
}

}  // namespace kelvo
