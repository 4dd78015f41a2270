#pragma once
// AdsServices: what the advertising manager and the consent manager read from and hand to the
// rest of the game — the player's advertising state and the stored rotation counters (data
// manager), the order lists and intervals (remote configuration), the consent answers, the
// music around advertisements and the common message dialog.
//
// GameAdsServices (AdsServicesGame.cpp) is the one place that calls those services; tests and
// screens opened on their own use MemoryAdsServices.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/ads/AdFormat.h"

namespace kelvo {

class AdsServices {
 public:
  virtual ~AdsServices() = default;

  // Player (the record's advertising-free end time, the reward switch, progress).
  virtual bool IsAdsOn() const = 0;
  virtual bool IsAdsFree() const = 0;
  virtual bool AdsRewardOn() const = 0;
  virtual int32_t GetMaxOpenHoleNumber() const = 0;
  // Rotation counters of banner, rectangle, interstitial and rewarded (stored at once).
  virtual int32_t GetCountAd(AdFormat f) const = 0;
  virtual void SetAndSaveCountAd(AdFormat f, int32_t n) = 0;

  // Remote configuration.
  virtual std::vector<int32_t> AdNetworkIDs(AdFormat f) const = 0;
  virtual int32_t GetIntervalSecInste(int32_t openedHoleNumber) const = 0;
  virtual int32_t GetLaunchAdSleepJudgeMin() const = 0;
  virtual int32_t GetLaunchAdIntervalMin() const = 0;

  // Consent (the consent manager).
  virtual bool IsGDPR() const = 0;
  virtual bool CanShowAds() const = 0;

  // Music and messages.
  virtual void StopBGMForAds() = 0;
  virtual void FadeInBGMForAds() = 0;
  // The common one-button message with the localised text of `key`.
  virtual void ShowLocalizedMessage(const std::string& key) = 0;

  // The game's services (GameAdsServices), made on first use.
  static AdsServices& Game();
};

// Everything in memory; the fields are the answers, the counters record what was asked.
class MemoryAdsServices : public AdsServices {
 public:
  bool isAdsOn = true;
  bool isAdsFree = false;
  bool adsRewardOn = true;
  int32_t maxOpenHoleNumber = 1;
  std::array<int32_t, kAdFormatCount> counters{};
  std::array<std::vector<int32_t>, kAdFormatCount> networkIDs{};
  int32_t intervalSecInste = 0;
  int32_t launchAdSleepJudgeMin = 0;
  int32_t launchAdIntervalMin = 0;
  bool isGDPR = false;
  bool canShowAds = true;

  int stopMusicCalls = 0;
  int fadeInMusicCalls = 0;
  std::vector<std::string> messages;
  int counterSaves = 0;

  bool IsAdsOn() const override { return isAdsOn; }
  bool IsAdsFree() const override { return isAdsFree; }
  bool AdsRewardOn() const override { return adsRewardOn; }
  int32_t GetMaxOpenHoleNumber() const override { return maxOpenHoleNumber; }
  int32_t GetCountAd(AdFormat f) const override { return counters[int(f)]; }
  void SetAndSaveCountAd(AdFormat f, int32_t n) override { counters[int(f)] = n; ++counterSaves; }
  std::vector<int32_t> AdNetworkIDs(AdFormat f) const override { return networkIDs[int(f)]; }
  int32_t GetIntervalSecInste(int32_t) const override { return intervalSecInste; }
  int32_t GetLaunchAdSleepJudgeMin() const override { return launchAdSleepJudgeMin; }
  int32_t GetLaunchAdIntervalMin() const override { return launchAdIntervalMin; }
  bool IsGDPR() const override { return isGDPR; }
  bool CanShowAds() const override { return canShowAds; }
  void StopBGMForAds() override { ++stopMusicCalls; }
  void FadeInBGMForAds() override { ++fadeInMusicCalls; }
  void ShowLocalizedMessage(const std::string& key) override { messages.push_back(key); }
};

}  // namespace kelvo
