// AdsManager: interstitial, rewarded video and app-open advertisement.
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "game/ads/AdNetworkAdapter.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AdsServices.h"

namespace kelvo {

// ---- interstitial ------------------------------------------------------------------------------

bool AdsManager::IsHitInterstitialDisplay(int32_t stars) const {
  // This is where the interval, the end time and the stars are tested. ShowInste looks at none of
  // them, so a caller that wants these limits has to ask here first.
  AdsServices& s = Services();
  if (!s.IsAdsOn() || !IsConsent) return false;
  // A configured interval of 0 for the player's progress turns interstitials off here.
  if (s.GetIntervalSecInste(s.GetMaxOpenHoleNumber()) == 0) return false;
  if (engine::Clock::Now() < DtInsteEndTime) return false;
  // The comparison is strict: 6 stars are not enough, 7 are.
  return stars > 6;
}

void AdsManager::SetInsteEndTime() {
  AdsServices& s = Services();
  // With an interval of 90, a show at 12:00:00 blocks until 12:01:30, and that instant itself
  // passes again.
  DtInsteEndTime = engine::Clock::Now().AddSeconds(s.GetIntervalSecInste(s.GetMaxOpenHoleNumber()));
}

void AdsManager::LoadInste() {
  if (!Services().IsAdsOn() || !IsConsent) return;
  for (AdNetworkAdapter* a : {net6_, net7_, net9_})
    if (a) a->LoadInterstitial();
}

bool AdsManager::ShowInste(std::function<void()> callback) {
  if (!Services().IsAdsOn() || !IsConsent) return false;
  // One shared callback: whichever adapter shows calls it once.
  auto shared = std::make_shared<std::function<void()>>(std::move(callback));
  // Which adapter will show is known only after the rotation, so each one present gets the
  // callback beforehand.
  for (AdNetworkAdapter* a : {net6_, net7_, net9_})
    if (a) a->SetInterstitialCallback([shared] { if (*shared) (*shared)(); });
  const bool shown = RunRotation(AdFormat::Interstitial, [](AdNetworkAdapter& a) { return a.ShowInterstitial(); });
  // The waiting time starts only after a successful show; a failed rotation leaves the old end
  // time in place.
  if (shown) SetInsteEndTime();
  return shown;
}

// ---- rewarded video ----------------------------------------------------------------------------

void AdsManager::LoadReward() {
  if (!Services().AdsRewardOn() || !IsConsent) return;
  for (AdNetworkAdapter* a : {net6_, net7_, net9_})
    if (a) a->LoadRewarded();
}

bool AdsManager::IsRewardAdsReady() const {
  // One ready network is enough. The gates are not tested here, so ShowReward can still refuse
  // after a true.
  for (AdNetworkAdapter* a : {net6_, net7_, net9_})
    if (a && a->IsRewardedReady()) return true;
  return false;
}

bool AdsManager::ShowReward(std::function<void(bool)> callbackRewardAdEnd) {
  if (!Services().AdsRewardOn() || !IsConsent) {
    // A closed gate is reported to the callback before returning, whereas ShowInste returns false
    // without calling its own.
    if (callbackRewardAdEnd) callbackRewardAdEnd(false);
    return false;
  }
  auto shared = std::make_shared<std::function<void(bool)>>(std::move(callbackRewardAdEnd));
  for (AdNetworkAdapter* a : {net6_, net7_, net9_})
    if (a) a->SetRewardCallback([shared](bool rewarded) { if (*shared) (*shared)(rewarded); });
  return RunRotation(AdFormat::Rewarded, [](AdNetworkAdapter& a) { return a.ShowRewarded(); });
}

void AdsManager::ShowNotReadyVideoMessage() { Services().ShowLocalizedMessage("MSG_NoAdsVideo"); }

// ---- app-open ----------------------------------------------------------------------------------

void AdsManager::LoadOpenAd() {
  AdsServices& s = Services();
  if (!s.IsAdsOn() || !IsConsent) return;
  if (!net6_ || !net6_->IsInitialized()) return;
  appOpen_.Load(net6_, s);
}

void AdsManager::OnApplicationPause(bool paused) {
  if (!net6_ || !net6_->IsInitialized()) return;
  if (paused) {
    // The departure is recorded before the gates are looked at; they decide only on the return.
    appOpen_.OnBackground();
    return;
  }
  AdsServices& s = Services();
  if (!s.IsAdsOn() || !IsConsent) return;
  appOpen_.OnForeground(s);
}

}  // namespace kelvo
