#pragma once
// LocalConsentService: the desktop stand-in for the platform's consent service. The consent
// region comes from its options (the desktop has no location service): by default outside
// the European Economic Area, inside it with KELVO_CONSENT_REGION=EEA, or for a device whose
// hashed identifier is listed in the request's test devices with the EEA debug geography — as
// on a phone. The status and the consent strings live in the ConsentStore, so they survive a
// restart; the form is the ConsentFormPresenter.
//
// Replies come on a later frame (like the platform's), through the engine's timed calls.
#include <optional>
#include <string>

#include "game/ads/ConsentForm.h"
#include "game/ads/ConsentService.h"

namespace kelvo {

class ConsentStore;

class LocalConsentService : public ConsentService {
 public:
  struct Options {
    bool inEEA = false;
    // This device's identifier as listed in test-device lists (an MD5 in upper-case hex).
    std::string deviceHashedId;
  };
  LocalConsentService(ConsentStore& store, Options options);

  // Options from the environment: KELVO_CONSENT_REGION ("EEA" or anything else) and a device
  // identifier kept in the store (made once from random bytes).
  static Options OptionsFromEnvironment(ConsentStore& store);
  // The development list of test devices: KELVO_CONSENT_TEST_DEVICES, comma-separated.
  static std::vector<std::string> TestDevicesFromEnvironment();

  void RequestConsentInfoUpdate(const ConsentRequestParameters& params, ConsentDone done) override;
  void LoadAndShowConsentFormIfRequired(ConsentDone done) override;
  void Reset() override;
  bool CanRequestAds() const override;
  ConsentStatus consentStatus() const override;

  ConsentFormPresenter* presenter = nullptr;  // nullptr: the process default
  // Tests: the next information update fails with this error.
  std::optional<ConsentError> nextUpdateError;
  Options& options() { return options_; }
  int formsShown() const { return formsShown_; }

 private:
  void Later(std::function<void()> fn);
  void SetStatus(ConsentStatus s);

  ConsentStore& store_;
  Options options_;
  bool formOpen_ = false;
  int formsShown_ = 0;
};

}  // namespace kelvo
