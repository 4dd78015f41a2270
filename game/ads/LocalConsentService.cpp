/*
 * Decides whether the player must be asked for consent and records the answer. An information
 * update picks the region, then writes the status and the GDPR flag to the store; the form call
 * acts on that status, so the update has to come first. A choice made in the form is written as
 * consent strings and turns the status to Obtained. Replies to the caller go through Later, so a
 * callback does not run inside the call that asked for it.
 */
#include "game/ads/LocalConsentService.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/crypto/Hex.h"
#include "engine/crypto/Md5.h"
#include "engine/crypto/Random.h"
#include "engine/time/Scheduler.h"
#include "game/ads/ConsentStore.h"

namespace kelvo {

namespace {
// Kept next to the consent strings, as the platform's service keeps its own state.
constexpr const char* kStatusKey = "KelvoConsent_Status";
constexpr const char* kDeviceIdKey = "KelvoConsent_DeviceId";

// Goes through unsigned char because toupper is undefined for negative char values.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}
}  // namespace

LocalConsentService::LocalConsentService(ConsentStore& store, Options options)
    : store_(store), options_(std::move(options)) {}

LocalConsentService::Options LocalConsentService::OptionsFromEnvironment(ConsentStore& store) {
  Options o;
  const char* region = std::getenv("KELVO_CONSENT_REGION");
  o.inEEA = region && Upper(region) == "EEA";
  std::string id = store.GetString(kDeviceIdKey, "");
  // The raw identifier is stored on the first run so that its hash, the value a developer puts in
  // a test list, stays the same on later runs.
  if (id.empty()) {
    id = engine::HexEncode(engine::RandomBytes(16));
    store.SetString(kDeviceIdKey, id);
  }
  o.deviceHashedId = Upper(engine::Md5Hex(id));
  KLOG_DEBUG("consent", "this device's test identifier: {}", o.deviceHashedId);
  return o;
}

std::vector<std::string> LocalConsentService::TestDevicesFromEnvironment() {
  std::vector<std::string> out;
  const char* env = std::getenv("KELVO_CONSENT_TEST_DEVICES");
  if (!env) return out;
  std::string s = env;
  size_t start = 0;
  // The test is <= so that text after the last comma is handled by the same path. "a1,,b2" gives
  // "A1" and "B2": the empty item is dropped, and start ends at 7, past the size of 6. Spaces are
  // kept as part of an item.
  while (start <= s.size()) {
    size_t end = s.find(',', start);
    if (end == std::string::npos) end = s.size();
    std::string item = s.substr(start, end - start);
    if (!item.empty()) out.push_back(Upper(item));
    start = end + 1;
  }
  return out;
}

void LocalConsentService::Later(std::function<void()> fn) {
  engine::Scheduler::After(0.0f, std::move(fn), engine::TimerOptions{true, {}});
}

ConsentStatus LocalConsentService::consentStatus() const {
  return static_cast<ConsentStatus>(store_.GetInt(kStatusKey, int(ConsentStatus::Unknown)));
}

void LocalConsentService::SetStatus(ConsentStatus s) { store_.SetInt(kStatusKey, int(s)); }

bool LocalConsentService::CanRequestAds() const {
  ConsentStatus s = consentStatus();
  return s == ConsentStatus::Obtained || s == ConsentStatus::NotRequired;
}

void LocalConsentService::RequestConsentInfoUpdate(const ConsentRequestParameters& params, ConsentDone done) {
  if (nextUpdateError) {
    // Copied before the reset, which destroys the stored error. The failure is used up by one call
    // and leaves the status and flag as they were.
    ConsentError e = *nextUpdateError;
    nextUpdateError.reset();
    Later([done, e] { done(e); });
    return;
  }
  bool eea = options_.inEEA;
  const auto& ids = params.testDeviceHashedIds;
  // For a listed device the debug geography replaces the region in both directions: any enabled
  // value other than EEA takes it outside, even when inEEA is set.
  if (params.debugGeography != DebugGeography::Disabled &&
      std::find(ids.begin(), ids.end(), options_.deviceHashedId) != ids.end())
    eea = params.debugGeography == DebugGeography::EEA;
  if (eea) {
    // An Obtained status is kept, so a player who has answered is not asked again at the next
    // start.
    if (consentStatus() != ConsentStatus::Obtained) SetStatus(ConsentStatus::Required);
    store_.SetInt(tcf::kGdprApplies, 1);
  } else {
    SetStatus(ConsentStatus::NotRequired);
    store_.SetInt(tcf::kGdprApplies, 0);
  }
  Later([done] { done(std::nullopt); });
}

void LocalConsentService::LoadAndShowConsentFormIfRequired(ConsentDone done) {
  if (consentStatus() != ConsentStatus::Required) {
    Later([done] { done(std::nullopt); });
    return;
  }
  if (formOpen_) {
    Later([done] { done(ConsentError{3, "a consent form is already showing"}); });
    return;
  }
  // Set before Ask, so that a presenter answering at once clears the flag afterwards and does not
  // leave it stuck on.
  formOpen_ = true;
  ++formsShown_;
  ConsentFormPresenter& p = presenter ? *presenter : ConsentFormPresenter::Default();
  // The service lives as long as the consent manager's platform; the form answers once.
  p.Ask(
      [this, done](ConsentChoice c) {
        formOpen_ = false;
        // The strings go in before the status, so Obtained is not reported ahead of them.
        WriteConsentChoice(store_, c);
        SetStatus(ConsentStatus::Obtained);
        Later([done] { done(std::nullopt); });
      },
      [this, done](const std::string& why) {
        // The status stays Required after a failure, so a later call tries the form again.
        formOpen_ = false;
        Later([done, why] { done(ConsentError{1, why}); });
      });
}

void LocalConsentService::Reset() {
  store_.ClearTcf();
  // Without this an Obtained status would outlast the next update and keep the form from showing.
  SetStatus(ConsentStatus::Unknown);
}

}  // namespace kelvo
