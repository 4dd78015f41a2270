#pragma once
// AdsManager: the advertising singleton of the base scene. It decides whether an advertisement
// may be loaded or shown at all (the gates), when an interstitial is due, and which network
// serves each show, rotating through the order list that the remote configuration gives for
// each format and falling through to the next network when one cannot show. The networks are
// the AdNetworkAdapter components on the same object (numbers 6, 7 and 9); the app-open
// advertisement is kept by its own holder (AppOpenAdHolder).
//
// Definitions by concern: AdsManager.cpp (singleton, initialisation, gates, banner and
// rectangle, rotation), AdsManagerFullScreen.cpp (interstitial, rewarded, music, app-open).
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/platform/DateTime.h"
#include "game/ads/AdFormat.h"
#include "game/ads/AdRotation.h"
#include "game/ads/AppOpenAdHolder.h"

namespace kelvo {

class AdNetworkAdapter;
class AdsServices;

class AdsManager : public engine::Component {
 public:
  static AdsManager* Instance;

  AdsManager();
  ~AdsManager() override;

  // Advertisements may be requested: set when the networks were initialised with consent,
  // or by the settings and title screens after the consent form.
  bool IsConsent = false;
  // No interstitial before this instant (local time).
  engine::DateTime DtInsteEndTime;

  // The services read and told (nullptr: the game's own). Set before Awake in tests.
  AdsServices* services = nullptr;

  void InitializeAdSDKs();
  void SetIsConsent(bool isOn) { IsConsent = isOn; }

  void LoadBanner();
  bool ShowBanner();
  void HideBanner();
  void LoadRect();
  bool ShowRect();

  bool IsHitInterstitialDisplay(int32_t stars) const;
  void LoadInste();
  bool ShowInste(std::function<void()> callback);
  void SetInsteEndTime();

  void LoadReward();
  bool IsRewardAdsReady() const;
  bool ShowReward(std::function<void(bool rewarded)> callbackRewardAdEnd);
  void ShowNotReadyVideoMessage();

  void LoadOpenAd();
  // The application goes to the background (true) or comes back (false); the manager hears
  // engine::AppLifecycle from its wake-up on.
  void OnApplicationPause(bool paused);

  // The adapters taken from this object at Start (nullptr when missing).
  AdNetworkAdapter* Network(int32_t number) const;
  AppOpenAdHolder& appOpen() { return appOpen_; }
  // What the last show of each format did (for logs, tools and tests).
  const AdRotationResult& lastRotation(AdFormat f) const { return lastRotation_[int(f)]; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  AdsServices& Services() const;
  void TakeAdapters();
  bool RunRotation(AdFormat f, const std::function<bool(AdNetworkAdapter&)>& show);
  void HideBannersAndRects();

  AdNetworkAdapter* net6_ = nullptr;
  AdNetworkAdapter* net7_ = nullptr;
  AdNetworkAdapter* net9_ = nullptr;
  AppOpenAdHolder appOpen_;
  AdRotationResult lastRotation_[kAdFormatCount];
  int pauseConnection_ = 0;
};

}  // namespace kelvo
