#pragma once
// ConsentService: the platform's privacy-consent service as the consent manager uses it —
// update the consent information, load and show the form when consent is required, reset,
// and its own answers (may advertisements be requested, is consent still required).
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvo {

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
enum class DebugGeography { Disabled, EEA, NotEEA };

struct ConsentError {
  int code = 0;
  std::string message;
};
using ConsentDone = std::function<void(const std::optional<ConsentError>& error)>;

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  // Development settings: these devices (hashed identifiers) are treated as in `debugGeography`.
  DebugGeography debugGeography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceHashedIds;
};

class ConsentService {
 public:
  virtual ~ConsentService() = default;
  virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& params, ConsentDone done) = 0;
  // Shows the form when consent is required; `done` follows when it was dismissed (or at
  // once, without error, when no form is required).
  virtual void LoadAndShowConsentFormIfRequired(ConsentDone done) = 0;
  virtual void Reset() = 0;
  virtual bool CanRequestAds() const = 0;
  virtual ConsentStatus consentStatus() const = 0;
};

}  // namespace kelvo
