#pragma once
// ConsentStore: the device's consent strings — the "IABTCF_" keys of the IAB Transparency and
// Consent Framework v2 that a consent form writes — kept in a preference store of their own
// (on a phone they live in the platform's default shared preferences, outside the game's
// settings). Reads never fail: a missing key, or one holding another type, gives the default,
// and a key of the wrong type is logged.
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class PreferenceStore;
}

namespace kelvo {

namespace tcf {
inline constexpr const char* kGdprApplies = "IABTCF_gdprApplies";
inline constexpr const char* kPurposeConsents = "IABTCF_PurposeConsents";
inline constexpr const char* kPurposeLegitimateInterests = "IABTCF_PurposeLegitimateInterests";
inline constexpr const char* kVendorConsents = "IABTCF_VendorConsents";
inline constexpr const char* kVendorLegitimateInterests = "IABTCF_VendorLegitimateInterests";
inline constexpr const char* kPolicyVersion = "IABTCF_PolicyVersion";
inline constexpr const char* kCmpSdkID = "IABTCF_CmpSdkID";
inline constexpr const char* kCmpSdkVersion = "IABTCF_CmpSdkVersion";
inline constexpr const char* kTCString = "IABTCF_TCString";
inline constexpr const char* kPurposeOneTreatment = "IABTCF_PurposeOneTreatment";
inline constexpr const char* kUseNonStandardTexts = "IABTCF_UseNonStandardTexts";
inline constexpr const char* kPublisherCC = "IABTCF_PublisherCC";
inline constexpr const char* kSpecialFeaturesOptIns = "IABTCF_SpecialFeaturesOptIns";
inline constexpr const char* kPublisherConsent = "IABTCF_PublisherConsent";
inline constexpr const char* kPublisherLegitimateInterests = "IABTCF_PublisherLegitimateInterests";
inline constexpr const char* kPrefix = "IABTCF_";
}  // namespace tcf

class ConsentStore {
 public:
  // Over a store owned elsewhere (not owned), or owning one.
  explicit ConsentStore(engine::PreferenceStore* store);
  explicit ConsentStore(std::unique_ptr<engine::PreferenceStore> store);
  ~ConsentStore();

  // A store in memory (tests, or when the file cannot be opened).
  static std::unique_ptr<ConsentStore> InMemory();
  // The file "consent.prefs" (key file "consent.key") in `folder`; in memory, with an error
  // in the log, when it cannot be opened.
  static std::unique_ptr<ConsentStore> OpenInFolder(const std::string& folder);

  int GetInt(std::string_view key, int def) const;
  std::string GetString(std::string_view key, std::string_view def) const;
  bool Has(std::string_view key) const;
  void SetInt(std::string_view key, int v);
  void SetString(std::string_view key, std::string_view v);
  void Delete(std::string_view key);
  // Removes every "IABTCF_" key.
  void ClearTcf();

  engine::PreferenceStore& prefs() { return *store_; }

 private:
  std::unique_ptr<engine::PreferenceStore> owned_;
  engine::PreferenceStore* store_;
};

}  // namespace kelvo
