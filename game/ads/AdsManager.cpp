/*
 * Decides whether advertisements may be shown and passes each show to one of up to three network
 * adapters on the same object. Awake claims the single instance, Start collects the adapters, and
 * InitializeAdSDKs starts them and sets IsConsent, without which the banner and rectangle shows
 * return false. A show then hides what is on screen and runs the rotation, whose counter is kept
 * per format through AdsServices.
 */
#include "game/ads/AdsManager.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/platform/Clock.h"
#include "game/ads/AdNetworkAdapter.h"
#include "game/ads/AdsServices.h"
#include "game/ads/ConsentFormPanel.h"

namespace kelvo {

AdsManager* AdsManager::Instance = nullptr;

AdsManager::AdsManager() : DtInsteEndTime(engine::Clock::Now().AddMinutes(1)) {}

AdsManager::~AdsManager() {
  // The connected handler captures a raw this, so it must be disconnected before the object goes.
  // OnDestroy zeroes the connection, which keeps this from disconnecting a second time.
  if (pauseConnection_) engine::AppLifecycle::pauseChanged().Disconnect(pauseConnection_);
  if (Instance == this) Instance = nullptr;
}

// Services set on the instance take precedence over the game's own.
AdsServices& AdsManager::Services() const { return services ? *services : AdsServices::Game(); }

void AdsManager::Awake() {
  // A second manager destroys its whole object, adapters included, and returns before it touches
  // the screens or the pause signal.
  if (Instance != nullptr && Instance != this) {
    engine::Object::Destroy(gameObject());
    return;
  }
  Instance = this;
  // The manager may have been created under a parent, so the topmost object is the one kept across
  // scene loads.
  engine::Transform* root = transform();
  while (root->parent()) root = root->parent();
  engine::GameObject::DontDestroyOnLoad(root->gameObject());
  InstallAdsScreens();
  pauseConnection_ = engine::AppLifecycle::pauseChanged().Connect([this](bool paused) { OnApplicationPause(paused); });
}

void AdsManager::Start() { TakeAdapters(); }

void AdsManager::OnDestroy() {
  if (pauseConnection_) engine::AppLifecycle::pauseChanged().Disconnect(pauseConnection_);
  pauseConnection_ = 0;
  if (Instance == this) Instance = nullptr;
}

void AdsManager::TakeAdapters() {
  // Cleared first so that a repeated call drops adapters that are no longer there. If two adapters
  // report the same number, the later one is kept.
  net6_ = net7_ = net9_ = nullptr;
  for (AdNetworkAdapter* a : gameObject()->GetComponents<AdNetworkAdapter>()) {
    switch (a->networkNumber()) {
      case kAdNetworkPrimary: net6_ = a; break;
      case kAdNetworkMediation: net7_ = a; break;
      case kAdNetworkThird: net9_ = a; break;
      default: KLOG_WARN("ads", "adapter with unknown network number {} ignored", a->networkNumber());
    }
  }
  // Music is silenced while an interstitial or rewarded video is on screen.
  for (AdNetworkAdapter* a : {net6_, net7_, net9_}) {
    if (!a) continue;
    // The adapters' callbacks hold a Ref, so a call that arrives after the manager is gone does
    // nothing.
    engine::Ref<AdsManager> self(this);
    a->onFullScreenOpened = [self](AdFormat) {
      if (AdsManager* m = self.Get()) m->Services().StopBGMForAds();
    };
    a->onFullScreenClosed = [self](AdFormat) {
      if (AdsManager* m = self.Get()) m->Services().FadeInBGMForAds();
    };
  }
}

AdNetworkAdapter* AdsManager::Network(int32_t number) const {
  switch (number) {
    case kAdNetworkPrimary: return net6_;
    case kAdNetworkMediation: return net7_;
    case kAdNetworkThird: return net9_;
    default: return nullptr;
  }
}

void AdsManager::InitializeAdSDKs() {
  AdsServices& s = Services();
  // Outside GDPR no consent is needed; under it CanShowAds must agree.
  const bool allowed = !s.IsGDPR() || s.CanShowAds();
  if (!allowed) {
    KLOG_INFO("ads", "networks not initialised: consent does not allow advertisements");
    return;
  }
  // Rewarded videos have their own switch, so the networks still start when ordinary
  // advertisements are off but rewards are on.
  if (!s.IsAdsOn() && !s.AdsRewardOn()) return;
  // Covers a call that comes before Start has collected the adapters.
  if (!net6_ && !net7_ && !net9_) TakeAdapters();
  for (AdNetworkAdapter* a : {net6_, net7_, net9_})
    if (a) a->Initialize();
  IsConsent = true;
}

// ---- banner and rectangle --------------------------------------------------------------------

void AdsManager::HideBannersAndRects() {
  for (AdNetworkAdapter* a : {net6_, net7_, net9_}) {
    if (!a) continue;
    a->HideBanner();
    a->HideRect();
  }
}

void AdsManager::LoadBanner() {
  if (!Services().IsAdsOn()) return;
  for (AdNetworkAdapter* a : {net6_, net9_})
    if (a) a->LoadBanner();
}

bool AdsManager::ShowBanner() {
  if (!Services().IsAdsOn() || !IsConsent) return false;
  // Both kinds are hidden on all networks before the rotation, so a banner replaces a rectangle,
  // and if no network shows, neither stays up.
  HideBannersAndRects();
  return RunRotation(AdFormat::Banner, [](AdNetworkAdapter& a) { return a.ShowBanner(); });
}

void AdsManager::HideBanner() {
  for (AdNetworkAdapter* a : {net6_, net7_, net9_})
    if (a) a->HideBanner();
}

void AdsManager::LoadRect() {
  if (!Services().IsAdsOn()) return;
  if (net6_) net6_->LoadRect();
}

bool AdsManager::ShowRect() {
  if (!Services().IsAdsOn() || !IsConsent) return false;
  HideBannersAndRects();
  return RunRotation(AdFormat::Rect, [](AdNetworkAdapter& a) { return a.ShowRect(); });
}

// ---- rotation ----------------------------------------------------------------------------------

bool AdsManager::RunRotation(AdFormat f, const std::function<bool(AdNetworkAdapter&)>& show) {
  AdsServices& s = Services();
  const std::vector<int32_t> order = s.AdNetworkIDs(f);
  // With order 6, 7, 9 and a stored counter of 4, index 4 % 3 = 1 asks network 7 first; if it
  // declines, 9 is asked at counter 5, and when that shows, 6 is stored, so the next show begins
  // with network 6.
  AdRotationResult r = RunAdRotation(
      order, s.GetCountAd(f),
      [this, f](int32_t n) { return AdNetworkOffers(n, f) && Network(n) != nullptr; },
      [this, &show](int32_t n) { return show(*Network(n)); });
  s.SetAndSaveCountAd(f, r.nextCounter);
  if (r.shown)
    KLOG_DEBUG("ads", "{} shown by network {}", AdFormatName(f), r.network);
  else
    KLOG_DEBUG("ads", "{} not shown: {} network(s) tried", AdFormatName(f), r.tried.size());
  // Moved last, since the log lines above still read r; the return value therefore comes from the
  // stored result.
  lastRotation_[int(f)] = std::move(r);
  return lastRotation_[int(f)].shown;
}

}  // namespace kelvo
