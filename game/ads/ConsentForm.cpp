/*
 * Turns the player's consent choice into the stored data of the IAB consent framework and keeps
 * track of who asks the player. ConsentChoiceSegment builds sets of purpose and vendor numbers,
 * and WriteConsentChoice stores them both as strings of 0 and 1 and packed in the TC string.
 * Default() hands out the installed presenter, or else one that takes its answer from an
 * environment variable.
 */
#include "game/ads/ConsentForm.h"

#include <cstdlib>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "game/ads/ConsentStore.h"

namespace kelvo {

namespace {

constexpr int kPurposeCount = 11;   // purposes of the framework's policy version 4
constexpr int kVendorCount = 1200;  // covers the vendor numbers of the networks in use


class NoScreenPresenter : public ConsentFormPresenter {
 public:
  // Exactly one of the two callbacks runs, before Ask returns. The match is exact and
  // case-sensitive, so "All" counts as no answer.
  void Ask(std::function<void(ConsentChoice)> chosen, std::function<void(const std::string&)> failed) override {
    const char* env = std::getenv("KELVO_CONSENT_ANSWER");
    // getenv returns null for an unset variable, and a string_view must not be built from null.
    std::string_view a = env ? env : "";
    if (a == "all") return chosen(ConsentChoice::ConsentAll);
    if (a == "basic") return chosen(ConsentChoice::BasicAdsOnly);
    if (a == "none") return chosen(ConsentChoice::DoNotConsent);
    failed("no screen to show the consent form on (set KELVO_CONSENT_ANSWER to all, basic or none)");
  }
};

// Not owned, so whoever installs a presenter has to withdraw it before destroying it.
ConsentFormPresenter* g_presenter = nullptr;

}  // namespace

TcfCoreSegment ConsentChoiceSegment(ConsentChoice choice, int64_t unixSeconds) {
  TcfCoreSegment c;
  // The framework counts in tenths of a second: 1700000000 s becomes 17000000000, which no longer
  // fits in 32 bits.
  c.createdDeciseconds = c.updatedDeciseconds = unixSeconds * 10;
  c.cmpId = kTcfCmpId;
  c.cmpVersion = kTcfCmpVersion;
  c.vendorListVersion = kTcfVendorListVersion;
  // Both ends are included, so range(1, 11) holds eleven numbers.
  auto range = [](int from, int to) {
    std::set<int> out;
    for (int n = from; n <= to; ++n) out.insert(n);
    return out;
  };
  switch (choice) {
    case ConsentChoice::ConsentAll:
      c.purposeConsents = range(1, kPurposeCount);
      // Legitimate interest is not allowed for purposes 1, 3, 4, 5 and 6.
      c.purposeLegitimateInterests = {2, 7, 8, 9, 10, 11};
      c.vendorConsents = range(1, kVendorCount);
      c.vendorLegitimateInterests = range(1, kVendorCount);
      c.specialFeatureOptIns = {1, 2};
      break;
    case ConsentChoice::BasicAdsOnly:
      c.purposeConsents = {1, 2, 7, 9, 10};
      // The legitimate interest sets and the special features stay empty for this choice.
      c.vendorConsents = {755};
      break;
    // All sets stay empty, but the segment keeps its times and CMP values, so a refusal is stored
    // as an answer too.
    case ConsentChoice::DoNotConsent:
      break;
  }
  return c;
}

void WriteConsentChoice(ConsentStore& store, ConsentChoice choice) {
  // The per-purpose strings and the TC string come from the same sets, so they always agree.
  const TcfCoreSegment c = ConsentChoiceSegment(choice, engine::Clock::UnixSeconds());
  // Number p sits at index p - 1: {1, 2, 7, 9, 10} with n = 11 gives "11000010110". Numbers
  // outside 1 to n are skipped, which keeps the write inside the string.
  auto text = [](const std::set<int>& on, int n) {
    std::string s(size_t(n), '0');
    for (int p : on)
      if (p >= 1 && p <= n) s[size_t(p - 1)] = '1';
    return s;
  };
  store.SetInt(tcf::kGdprApplies, 1);
  store.SetInt(tcf::kPolicyVersion, c.policyVersion);
  store.SetInt(tcf::kCmpSdkID, c.cmpId);
  store.SetInt(tcf::kCmpSdkVersion, c.cmpVersion);
  store.SetInt(tcf::kPurposeOneTreatment, c.purposeOneTreatment ? 1 : 0);
  store.SetInt(tcf::kUseNonStandardTexts, c.useNonStandardTexts ? 1 : 0);
  store.SetString(tcf::kPublisherCC, c.publisherCountryCode);
  store.SetString(tcf::kTCString, EncodeTcfCoreSegment(c));
  store.SetString(tcf::kPurposeConsents, text(c.purposeConsents, kPurposeCount));
  store.SetString(tcf::kPurposeLegitimateInterests, text(c.purposeLegitimateInterests, kPurposeCount));
  // Always kVendorCount characters long; for basic advertisements only index 754 holds a '1'.
  store.SetString(tcf::kVendorConsents, text(c.vendorConsents, kVendorCount));
  store.SetString(tcf::kVendorLegitimateInterests, text(c.vendorLegitimateInterests, kVendorCount));
  store.SetString(tcf::kSpecialFeaturesOptIns, text(c.specialFeatureOptIns, 2));
  // The publisher's own purposes: none are asked for.
  store.SetString(tcf::kPublisherConsent, text({}, kPurposeCount));
  store.SetString(tcf::kPublisherLegitimateInterests, text({}, kPurposeCount));
}

ConsentFormPresenter& ConsentFormPresenter::Default() {
  static NoScreenPresenter noScreen;
  return g_presenter ? *g_presenter : noScreen;
}

void ConsentFormPresenter::SetDefault(ConsentFormPresenter* p) { g_presenter = p; }

}  // namespace kelvo
