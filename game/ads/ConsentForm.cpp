#include "game/ads/ConsentForm.h"

#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "game/ads/ConsentStore.h"

namespace kelvo {

namespace {

constexpr int kPurposeCount = 11;   // purposes of the framework's policy version 4
constexpr int kVendorCount = 1200;  // covers the vendor numbers of the networks in use

std::string Ones(int n) { return std::string(size_t(n), '1'); }
std::string Zeros(int n) { return std::string(size_t(n), '0'); }
std::string With(std::string s, std::initializer_list<int> positions) {
  for (int p : positions) s[size_t(p - 1)] = '1';
  return s;
}

class NoScreenPresenter : public ConsentFormPresenter {
 public:
  void Ask(std::function<void(ConsentChoice)> chosen, std::function<void(const std::string&)> failed) override {
    const char* env = std::getenv("KELVO_CONSENT_ANSWER");
    std::string_view a = env ? env : "";
    if (a == "all") return chosen(ConsentChoice::ConsentAll);
    if (a == "basic") return chosen(ConsentChoice::BasicAdsOnly);
    if (a == "none") return chosen(ConsentChoice::DoNotConsent);
    failed("no screen to show the consent form on (set KELVO_CONSENT_ANSWER to all, basic or none)");
  }
};

ConsentFormPresenter* g_presenter = nullptr;

}  // namespace

void WriteConsentChoice(ConsentStore& store, ConsentChoice choice) {
  std::string purposes, purposesLI, vendors, vendorsLI;
  switch (choice) {
    case ConsentChoice::ConsentAll:
      purposes = Ones(kPurposeCount);
      // Legitimate interest is not allowed for purposes 1, 3, 4, 5 and 6.
      purposesLI = With(Zeros(kPurposeCount), {2, 7, 8, 9, 10, 11});
      vendors = Ones(kVendorCount);
      vendorsLI = Ones(kVendorCount);
      break;
    case ConsentChoice::BasicAdsOnly:
      purposes = With(Zeros(kPurposeCount), {1, 2, 7, 9, 10});
      purposesLI = Zeros(kPurposeCount);
      vendors = With(Zeros(kVendorCount), {755});
      vendorsLI = Zeros(kVendorCount);
      break;
    case ConsentChoice::DoNotConsent:
      purposes = Zeros(kPurposeCount);
      purposesLI = Zeros(kPurposeCount);
      vendors = Zeros(kVendorCount);
      vendorsLI = Zeros(kVendorCount);
      break;
  }
  store.SetInt(tcf::kGdprApplies, 1);
  store.SetInt(tcf::kPolicyVersion, 4);
  store.SetInt(tcf::kCmpSdkID, 0);
  store.SetString(tcf::kPurposeConsents, purposes);
  store.SetString(tcf::kPurposeLegitimateInterests, purposesLI);
  store.SetString(tcf::kVendorConsents, vendors);
  store.SetString(tcf::kVendorLegitimateInterests, vendorsLI);
}

ConsentFormPresenter& ConsentFormPresenter::Default() {
  static NoScreenPresenter noScreen;
  return g_presenter ? *g_presenter : noScreen;
}

void ConsentFormPresenter::SetDefault(ConsentFormPresenter* p) { g_presenter = p; }

}  // namespace kelvo
