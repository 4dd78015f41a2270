/*
 * Runs the consent sequence and answers questions about advertisements from the stored strings.
 * Start, or ShowForm later on, asks the service for an information update; its reply asks for the
 * form, and the form's reply calls the end callback. An error at either step is logged and ends
 * the sequence without that callback. The questions read the store anew at each call, so they
 * follow a changed choice without any notice from the service.
 */
#include "game/ads/UmpManager.h"

#include <array>

#include "engine/base/Log.h"
#include "engine/platform/Folders.h"
#include "game/ads/AdsServices.h"
#include "game/ads/ConsentFormPanel.h"
#include "game/ads/ConsentStore.h"
#include "game/ads/LocalConsentService.h"

namespace kelvo {

namespace {
// Read when the default platform is first built; a later change has no effect on it.
std::string g_defaultFolder;
constexpr std::array<int, 1> kPurposesBasic = {1};
constexpr std::array<int, 3> kPurposesPersonalised = {1, 3, 4};
constexpr std::array<int, 4> kPurposesLegitimate = {2, 7, 9, 10};
}  // namespace

ConsentPlatform& ConsentPlatform::Default() {
  // Declared before the service, which holds a reference to the store, so that at exit the store
  // is destroyed after it.
  static std::unique_ptr<ConsentStore> store;
  static std::unique_ptr<LocalConsentService> service;
  static ConsentPlatform platform;
  if (!platform.service) {
    std::string folder = g_defaultFolder;
    if (folder.empty()) {
      engine::Folders& f = engine::Folders::Get();
      f.EnsureCreated();
      folder = f.persistentData.string();
    }
    store = ConsentStore::OpenInFolder(folder);
    service = std::make_unique<LocalConsentService>(*store, LocalConsentService::OptionsFromEnvironment(*store));
    platform.store = store.get();
    platform.service = service.get();
    platform.testDeviceHashedIds = LocalConsentService::TestDevicesFromEnvironment();
  }
  return platform;
}

void ConsentPlatform::SetDefaultFolder(std::string folder) { g_defaultFolder = std::move(folder); }

ConsentPlatform& UmpManager::Platform() const { return platform ? *platform : ConsentPlatform::Default(); }
AdsServices& UmpManager::Services() const { return services ? *services : AdsServices::Game(); }

void UmpManager::Start() {
  InstallAdsScreens();
  AdsServices& s = Services();
  // Has to be settled before the request, since the reply reads it to decide whether to go on to
  // the form.
  canShowForm = s.IsAdsOn() || s.AdsRewardOn();
  SettingAndRequest();
}

void UmpManager::SettingAndRequest() {
  ConsentPlatform& p = Platform();
  ConsentRequestParameters params;
  params.tagForUnderAgeOfConsent = false;
  params.debugGeography = DebugGeography::EEA;
  params.testDeviceHashedIds = p.testDeviceHashedIds;
  // The replies come on a later frame, when this component may be gone, so they hold a checked
  // reference in place of this.
  engine::Ref<UmpManager> self(this);
  p.service->RequestConsentInfoUpdate(params, [self](const std::optional<ConsentError>& error) {
    UmpManager* m = self.Get();
    if (!m) return;
    if (error) {
      KLOG_ERROR("consent", "consent information update failed: {} {}", error->code, error->message);
      return;
    }
    // The update has refreshed the status and the GDPR flag by now, even when the form is not
    // wanted.
    if (!m->canShowForm) return;
    m->Platform().service->LoadAndShowConsentFormIfRequired([self](const std::optional<ConsentError>& formError) {
      UmpManager* m = self.Get();
      if (!m) return;
      if (formError) {
        KLOG_ERROR("consent", "consent form failed: {} {}", formError->code, formError->message);
        return;
      }
      if (m->callbackConsentFormEnd) m->callbackConsentFormEnd();
    });
  });
}

void UmpManager::ShowForm() {
  // The reset comes first because an Obtained status would make the service skip the form.
  ResetConsent();
  canShowForm = true;
  SettingAndRequest();
}

void UmpManager::ResetConsent() { Platform().service->Reset(); }

// Before the first update the flag is missing, reads as 0 and counts as outside GDPR.
bool UmpManager::IsGDPR() const { return Platform().store->GetInt(tcf::kGdprApplies, 0) == 1; }
bool UmpManager::CanRequestAds() const { return Platform().service->CanRequestAds(); }
bool UmpManager::IsConsentStatusRequired() const {
  return Platform().service->consentStatus() == ConsentStatus::Required;
}

// A string that was never written comes back empty, which HasAttribute treats as no consent.
UmpManager::ConsentStrings UmpManager::ReadStrings() const {
  ConsentStore& st = *Platform().store;
  return ConsentStrings{st.GetString(tcf::kPurposeConsents, ""), st.GetString(tcf::kPurposeLegitimateInterests, ""),
                        st.GetString(tcf::kVendorConsents, ""), st.GetString(tcf::kVendorLegitimateInterests, "")};
}

bool UmpManager::HasAttribute(std::string_view s, int n) {
  // For "101", 1 and 3 hold, 2 does not, and 4 is past the end. The n >= 1 test comes first
  // because n - 1 is used as an index.
  return n >= 1 && s.size() >= size_t(n) && s[size_t(n - 1)] == '1';
}

bool UmpManager::HasConsentFor(std::span<const int> purposes, const ConsentStrings& s) {
  if (!HasAttribute(s.vendorConsents, kConsentVendor)) return false;
  for (int p : purposes)
    if (!HasAttribute(s.purposeConsents, p)) return false;
  return true;
}

// Each purpose may pass on its own basis: 2 by legitimate interest and 7 by consent is enough,
// provided the vendor's bit is set in the string for each basis used.
bool UmpManager::HasConsentOrLegitimateInterestFor(std::span<const int> purposes, const ConsentStrings& s) {
  const bool v = HasAttribute(s.vendorConsents, kConsentVendor);
  const bool l = HasAttribute(s.vendorLegitimateInterests, kConsentVendor);
  for (int p : purposes) {
    const bool ok = (l && HasAttribute(s.purposeLegitimateInterests, p)) || (v && HasAttribute(s.purposeConsents, p));
    if (!ok) return false;
  }
  return true;
}

bool UmpManager::CanShowAdsWith(const ConsentStrings& s) {
  return HasConsentFor(kPurposesBasic, s) && HasConsentOrLegitimateInterestFor(kPurposesLegitimate, s);
}

// Asks for everything CanShowAdsWith does plus consent for purposes 3 and 4, so a yes here implies
// a yes there.
bool UmpManager::CanShowPersonalizedAdsWith(const ConsentStrings& s) {
  return HasConsentFor(kPurposesPersonalised, s) && HasConsentOrLegitimateInterestFor(kPurposesLegitimate, s);
}

bool UmpManager::CanShowAds() const { return CanShowAdsWith(ReadStrings()); }
bool UmpManager::CanShowPersonalizedAds() const { return CanShowPersonalizedAdsWith(ReadStrings()); }

}  // namespace kelvo
