#pragma once
// HouseAdsAdapter: the desktop stand-in for an advertising network. It serves house
// promotions of the game itself through the HousePromoPresenter, with the formats of the
// network number it stands for (6, 7 or 9), and it keeps the state a real kit would: whether
// it is initialised, which formats have a loaded advertisement, which one is open.
//
// Tests and tools steer it through slot(): whether a load fills, whether the network says it
// can show, whether a show fails to open after it started, or a loaded state set directly.
// Loads finish `loadSeconds` later in real time (on a later frame), like a network's reply.
// After a full-screen advertisement has closed the adapter loads the next one of that format.
#include <array>
#include <cstdint>
#include <memory>

#include "game/ads/AdNetworkAdapter.h"
#include "game/ads/HousePromoPresenter.h"

namespace kelvo {

class HouseAdsAdapter : public AdNetworkAdapter {
 public:
  struct Slot {
    bool loaded = false;      // an advertisement is loaded
    bool open = false;        // being shown (full screen) or visible (banner, rectangle)
    bool loading = false;
    bool canShow = true;      // the network's own "can show now" answer
    bool fillOnLoad = true;   // the next loads succeed
    bool failToOpen = false;  // a show starts but then fails to open
    int loads = 0;            // loads requested
    int shows = 0;            // shows started
  };

  explicit HouseAdsAdapter(int32_t network);

  int32_t networkNumber() const override { return network_; }
  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }

  void LoadBanner() override { Load(AdFormat::Banner); }
  bool ShowBanner() override { return ShowStrip(AdFormat::Banner); }
  void HideBanner() override { HideStrip(AdFormat::Banner); }
  void LoadRect() override { Load(AdFormat::Rect); }
  bool ShowRect() override { return ShowStrip(AdFormat::Rect); }
  void HideRect() override { HideStrip(AdFormat::Rect); }
  void LoadInterstitial() override { Load(AdFormat::Interstitial); }
  bool ShowInterstitial() override;
  void LoadRewarded() override { Load(AdFormat::Rewarded); }
  bool IsRewardedReady() const override { return CanShowNow(AdFormat::Rewarded); }
  bool ShowRewarded() override;
  void LoadAppOpen(AppOpenLoaded done) override;

  Slot& slot(AdFormat f) { return slots_[static_cast<int>(f)]; }
  const Slot& slot(AdFormat f) const { return slots_[static_cast<int>(f)]; }
  // Loaded and able to show (true) or nothing loaded (false), at once.
  void SetReady(AdFormat f, bool ready);
  bool initializeFails = false;  // Initialize leaves the kit uninitialised
  float loadSeconds = 0.2f;
  float interstitialSeconds = 3.0f;
  float rewardedSeconds = 5.0f;
  float appOpenSeconds = 3.0f;
  HousePromoPresenter* presenter = nullptr;  // nullptr: the process default

  void OnDestroy() override;

 private:
  friend class HouseAppOpenAd;
  HousePromoPresenter& Presenter() const { return presenter ? *presenter : HousePromoPresenter::Default(); }
  bool CanShowNow(AdFormat f) const;
  void Load(AdFormat f);
  bool ShowStrip(AdFormat f);
  void HideStrip(AdFormat f);
  bool ShowFullScreen(AdFormat f);
  void EndFullScreen(AdFormat f, bool opened, bool rewarded);

  int32_t network_;
  bool initialized_ = false;
  std::array<Slot, kAdFormatCount> slots_{};
};

}  // namespace kelvo
