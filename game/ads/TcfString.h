#pragma once
// The TC string of the IAB Transparency and Consent Framework v2.2 ("IABTCF_TCString"): the core
// segment, bit-packed and written in base64url without padding, as advertising SDKs read it.
//
// Core segment, in order: version 6 bits (2), created and last updated 36 bits each
// (deciseconds since 1970), CMP id 12, CMP version 12, consent screen 6, consent language 12
// (two letters, 6 bits each from 'A'), vendor list version 12, policy version 6, service
// specific 1, non-standard texts 1, special feature opt-ins 12, purpose consents 24, purpose
// legitimate interests 24, purpose one treatment 1, publisher country 12, then the vendor
// consents and the vendor legitimate interests (each: max vendor id 16, encoding type 1, then
// a bit field or ranges), and the number of publisher restrictions 12 (0).
#include <cstdint>
#include <set>
#include <string>

namespace kelvo {

struct TcfCoreSegment {
  int64_t createdDeciseconds = 0;
  int64_t updatedDeciseconds = 0;
  // The consent form's registration with the IAB: the CMP id must be above 1 (decoders refuse
  // 0 and 1) and the version above 0.
  int cmpId = 0;
  int cmpVersion = 0;
  int consentScreen = 1;
  std::string consentLanguage = "EN";
  int vendorListVersion = 0;
  int policyVersion = 4;  // TCF v2.2
  bool isServiceSpecific = true;  // an app's own consent, not shared across sites
  bool useNonStandardTexts = false;
  std::set<int> specialFeatureOptIns;
  std::set<int> purposeConsents;              // 1..24
  std::set<int> purposeLegitimateInterests;   // 1..24
  bool purposeOneTreatment = false;
  std::string publisherCountryCode = "AA";
  std::set<int> vendorConsents;               // 1..65535
  std::set<int> vendorLegitimateInterests;
};

std::string EncodeTcfCoreSegment(const TcfCoreSegment& core);

}  // namespace kelvo
