#pragma once
// AdNetworkAdapter: one advertising network behind the interface the advertising manager
// uses. Each network is a component on the advertising manager's object; the manager decides
// whether and through which network an advertisement is shown, the adapter loads and shows it.
//
// Show contract of the full-screen formats: the manager hands the completion callback to every
// adapter before a show (SetInterstitialCallback / SetRewardCallback); an adapter whose Show
// returns true takes the callback over for that showing and calls it exactly once — when the
// advertisement closes, or when it failed to open after all (rewarded: false). An adapter that
// did not show keeps the callback only until the next one is handed to it, and never calls it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "game/ads/AdFormat.h"

namespace kelvo {

// One loaded app-open advertisement.
class AppOpenAd {
 public:
  struct Events {
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void(const std::string& error)> failedToOpen;
  };
  virtual ~AppOpenAd() = default;
  // Shows it; exactly one of closed or failedToOpen follows (closed after opened).
  virtual void Show(Events events) = 0;
};

class AdNetworkAdapter : public engine::Component {
 public:
  using AppOpenLoaded = std::function<void(std::shared_ptr<AppOpenAd> ad, const std::string& error)>;

  virtual int32_t networkNumber() const = 0;
  bool Offers(AdFormat f) const { return AdNetworkOffers(networkNumber(), f); }

  // Starts the network's kit; idempotent.
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;

  // Show* return true when the network started showing: it is initialised, has a loaded
  // advertisement that is not already open, and says it can show.
  virtual void LoadBanner() {}
  virtual bool ShowBanner() { return false; }
  virtual void HideBanner() {}
  virtual void LoadRect() {}
  virtual bool ShowRect() { return false; }
  virtual void HideRect() {}
  virtual void LoadInterstitial() {}
  virtual bool ShowInterstitial() { return false; }
  virtual void LoadRewarded() {}
  virtual bool IsRewardedReady() const { return false; }
  virtual bool ShowRewarded() { return false; }
  // Requests an app-open advertisement; `done` gets it, or nullptr and the reason.
  virtual void LoadAppOpen(AppOpenLoaded done) { done(nullptr, "app-open advertisements not offered"); }

  void SetInterstitialCallback(std::function<void()> callback) { pendingInterstitial_ = std::move(callback); }
  void SetRewardCallback(std::function<void(bool rewarded)> callback) { pendingReward_ = std::move(callback); }

  // Told when an interstitial or rewarded video is on screen and when it has gone (the
  // advertising manager silences the music around it).
  std::function<void(AdFormat)> onFullScreenOpened;
  std::function<void(AdFormat)> onFullScreenClosed;

 protected:
  // Subclasses call these when a show starts (the callback of that showing is taken over)
  // and when it ends (the callback is called once and dropped).
  void TakeInterstitialCallback() { activeInterstitial_ = std::move(pendingInterstitial_); pendingInterstitial_ = nullptr; }
  void TakeRewardCallback() { activeReward_ = std::move(pendingReward_); pendingReward_ = nullptr; }
  void FinishInterstitial() {
    auto cb = std::move(activeInterstitial_);
    activeInterstitial_ = nullptr;
    if (cb) cb();
  }
  void FinishRewarded(bool rewarded) {
    auto cb = std::move(activeReward_);
    activeReward_ = nullptr;
    if (cb) cb(rewarded);
  }

 private:
  std::function<void()> pendingInterstitial_, activeInterstitial_;
  std::function<void(bool)> pendingReward_, activeReward_;
};

}  // namespace kelvo
