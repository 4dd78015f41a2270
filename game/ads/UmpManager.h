#pragma once
// UmpManager: the consent manager, a component on the application object (the application
// manager's UmpMng). It drives the platform's consent service — update the consent
// information, show the form where consent is required — and answers from the stored consent
// strings whether advertisements, and personalised advertisements, may be shown.
//
// The consent service and the store of consent strings come from a ConsentPlatform; by default
// the process-wide one (the desktop stand-in over a store in the persistent data folder).
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "game/ads/ConsentService.h"

namespace kelvo {

class AdsServices;
class ConsentStore;

// The consent service and the strings it writes, as one platform facility.
struct ConsentPlatform {
  ConsentService* service = nullptr;
  ConsentStore* store = nullptr;
  std::vector<std::string> testDeviceHashedIds;  // development setting

  // The process-wide platform: LocalConsentService over ConsentStore::OpenInFolder(folder),
  // made on first use (folder: the persistent data folder).
  static ConsentPlatform& Default();
  // Uses `folder` for the default platform's store (before first use).
  static void SetDefaultFolder(std::string folder);
};

// The vendor whose consent counts (the primary advertising network's).
inline constexpr int kConsentVendor = 755;

class UmpManager : public engine::Component {
 public:
  bool canShowForm = false;
  std::function<void()> callbackConsentFormEnd;

  // Set before Start in tests; nullptr: the defaults.
  ConsentPlatform* platform = nullptr;
  AdsServices* services = nullptr;

  void Start() override;

  void SettingAndRequest();
  void ShowForm();
  void ResetConsent();
  void SetCallbackConsentFormEnd(std::function<void()> callback) { callbackConsentFormEnd = std::move(callback); }

  bool IsGDPR() const;
  bool IsDisplayConsentButton() const { return IsGDPR(); }
  bool CanRequestAds() const;
  bool IsConsentStatusRequired() const;
  bool CanShowAds() const;
  bool CanShowPersonalizedAds() const;

  // The title's play gate: playing is refused when advertisements are on for the player,
  // consent rules apply and advertisements may not be shown.
  bool IsPlayAllowed(bool isAdsOn) const { return PlayGateAllows(isAdsOn, IsGDPR(), CanShowAds()); }
  static bool PlayGateAllows(bool isAdsOn, bool isGDPR, bool canShowAds) {
    return !(isAdsOn && isGDPR && !canShowAds);
  }

  // The decisions over given strings.
  struct ConsentStrings {
    std::string purposeConsents, purposeLegitimateInterests, vendorConsents, vendorLegitimateInterests;
  };
  // Text `s` has attribute n (counted from 1): long enough and "1" at position n.
  static bool HasAttribute(std::string_view s, int n);
  static bool HasConsentFor(std::span<const int> purposes, const ConsentStrings& s);
  static bool HasConsentOrLegitimateInterestFor(std::span<const int> purposes, const ConsentStrings& s);
  static bool CanShowAdsWith(const ConsentStrings& s);
  static bool CanShowPersonalizedAdsWith(const ConsentStrings& s);
  ConsentStrings ReadStrings() const;

 private:
  ConsentPlatform& Platform() const;
  AdsServices& Services() const;
};

}  // namespace kelvo
