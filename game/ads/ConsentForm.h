#pragma once
// The consent form of the desktop consent service: the player's choice and the consent
// strings it writes, and the presenter that asks the player.
//
// Choices: consent to everything; only what is needed for basic, non-personalised
// advertisements (purposes 1, 2, 7, 9, 10 and vendor 755); or no consent at all.
#include <cstdint>
#include <functional>
#include <string>

#include "game/ads/TcfString.h"

namespace kelvo {

class ConsentStore;

enum class ConsentChoice { ConsentAll, BasicAdsOnly, DoNotConsent };

// The consent form's registration values written into every TC string. The CMP id and version
// are the ones the IAB registers for this game's form (a CMP id must be above 1); the vendor
// list version is that of the vendor list the form's texts follow.
inline constexpr int kTcfCmpId = 4094;
inline constexpr int kTcfCmpVersion = 1;
inline constexpr int kTcfVendorListVersion = 100;

// The TC string's core segment for a choice made at `unixSeconds`.
TcfCoreSegment ConsentChoiceSegment(ConsentChoice choice, int64_t unixSeconds);

// Writes the strings of `choice` into `store`: "IABTCF_gdprApplies" = 1, the TC string, the
// per-purpose and per-vendor strings (the same choice), and the CMP's keys.
void WriteConsentChoice(ConsentStore& store, ConsentChoice choice);

class ConsentFormPresenter {
 public:
  virtual ~ConsentFormPresenter() = default;
  // Asks the player; `chosen` gets the choice, `failed` the reason when no form can be shown.
  virtual void Ask(std::function<void(ConsentChoice)> chosen, std::function<void(const std::string&)> failed) = 0;

  // The process-wide presenter: the on-screen form once the desktop game installed it,
  // otherwise the scripted answer of KELVO_CONSENT_ANSWER ("all", "basic", "none"), and with
  // neither a failure (there is nobody to ask).
  static ConsentFormPresenter& Default();
  static void SetDefault(ConsentFormPresenter* p);  // not owned; nullptr: back to the default
};

// Answers at once with a fixed choice (tools, headless runs, tests).
class ScriptedConsentFormPresenter : public ConsentFormPresenter {
 public:
  explicit ScriptedConsentFormPresenter(ConsentChoice c) : choice(c) {}
  void Ask(std::function<void(ConsentChoice)> chosen, std::function<void(const std::string&)>) override {
    ++asked;
    chosen(choice);
  }
  ConsentChoice choice;
  int asked = 0;
};

}  // namespace kelvo
