/*
 * Checks how stored consent strings become decisions about showing advertisements, at three
 * levels. The decision functions are first given literal strings; the store tests then write a
 * form choice, read the strings back and put them through the same functions; the manager tests
 * run the whole flow frame by frame. In that flow a scripted presenter answers for the player,
 * while the service and the manager share one store. Settings for the start of the flow, such as
 * the region, must be in place before the first frames run.
 */
#include <filesystem>
#include <optional>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/store/PreferenceStore.h"
#include "game/ads/AdsServices.h"
#include "game/ads/ConsentForm.h"
#include "game/ads/ConsentStore.h"
#include "game/ads/LocalConsentService.h"
#include "game/ads/UmpManager.h"

namespace kelvo {
namespace {

// Vendor numbers count from 1, so vendor 755 is the character at index 754. A string shorter than
// 755 has no place for it and stays all zeros whatever the flag says.
std::string VendorString(size_t length, bool consent755) {
  std::string s(length, '0');
  if (consent755 && length >= 755) s[754] = '1';
  return s;
}

// ---- decisions over the stored strings -------------------------------------------------------

TEST(ConsentDecisions, PurposeAndVendorTests) {
  struct Case {
    const char* name;
    UmpManager::ConsentStrings s;
    bool canShowAds, canShowPersonalized;
  };
  const std::string v755 = VendorString(755, true);
  // The strings are purpose consents, purpose interests, vendor consents and vendor interests. In
  // "0100001011" positions 2, 7, 9 and 10 are set, so with consent to purpose 1 and both vendor
  // strings granting 755, basic advertisements pass. "1100001011" gives the same purposes by
  // consent but lacks 3 to 6 and 8, so personalisation is refused. In the 754 row the interest
  // strings grant everything asked of them, which shows that the vendor's consent cannot be
  // replaced by interest.
  const std::vector<Case> cases = {
      {"purpose 1 only, nothing for 2 7 9 10", {"1", "", v755, ""}, false, false},
      {"all ten purposes, vendor 755", {"1111111111", "", v755, ""}, true, true},
      {"vendor string one short of 755", {"1111111111", "1111111111", VendorString(754, false) + "", VendorString(1000, true)}, false, false},
      {"vendor 755 refused", {"1111111111", "", VendorString(800, false), ""}, false, false},
      {"legitimate interest for 2 7 9 10", {"1", "0100001011", v755, v755}, true, false},
      {"interest without the vendor's interest", {"1", "0100001011", v755, ""}, false, false},
      {"basic without personalisation", {"1100001011", "", v755, ""}, true, false},
      {"nothing stored", {"", "", "", ""}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UmpManager::CanShowAdsWith(c.s), c.canShowAds);
    EXPECT_EQ(UmpManager::CanShowPersonalizedAdsWith(c.s), c.canShowPersonalized);
  }
  // Positions count from 1. Position 0 and a position past the end, such as 3 in "01", read as not
  // granted.
  EXPECT_FALSE(UmpManager::HasAttribute("1", 0));
  EXPECT_TRUE(UmpManager::HasAttribute("01", 2));
  EXPECT_FALSE(UmpManager::HasAttribute("01", 3));
}

// Of these combinations only one blocks play: advertisements on, inside the consent region, and
// showing them not permitted.
TEST(ConsentDecisions, PlayGate) {
  EXPECT_FALSE(UmpManager::PlayGateAllows(true, true, false));
  EXPECT_TRUE(UmpManager::PlayGateAllows(false, true, false));  // advertising-free player
  EXPECT_TRUE(UmpManager::PlayGateAllows(true, false, false));  // outside the consent region
  EXPECT_TRUE(UmpManager::PlayGateAllows(true, true, true));
}

// ---- the store -------------------------------------------------------------------------------

TEST(ConsentStoreTest, WrongTypesAndMissingKeysReadAsDefaults) {
  auto store = ConsentStore::InMemory();
  EXPECT_EQ(store->GetInt(tcf::kGdprApplies, 0), 0);
  // The text "1" is not converted to a number; the caller's default comes back. The reverse case
  // below, a number under a text key, behaves the same way.
  store->SetString(tcf::kGdprApplies, "1");  // a text where a number belongs
  EXPECT_EQ(store->GetInt(tcf::kGdprApplies, 0), 0);
  store->SetInt(tcf::kPurposeConsents, 1);
  EXPECT_EQ(store->GetString(tcf::kPurposeConsents, ""), "");
  store->SetInt("OtherKey", 5);
  // Clearing removes the consent keys only, so an unrelated key in the same store survives.
  store->ClearTcf();
  EXPECT_FALSE(store->Has(tcf::kGdprApplies));
  EXPECT_TRUE(store->Has("OtherKey"));
}

TEST(ConsentStoreTest, ChoicesSurviveARestart) {
  auto dir = std::filesystem::path(KELVO_BINARY_DIR) / ("test-consent-store-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    // The inner scope destroys this store before the folder is opened again, so the second store
    // has to get its values from disk.
    auto store = ConsentStore::OpenInFolder(dir.string());
    WriteConsentChoice(*store, ConsentChoice::BasicAdsOnly);
  }
  auto store = ConsentStore::OpenInFolder(dir.string());
  EXPECT_EQ(store->GetInt(tcf::kGdprApplies, 0), 1);
  UmpManager::ConsentStrings s{store->GetString(tcf::kPurposeConsents, ""),
                               store->GetString(tcf::kPurposeLegitimateInterests, ""),
                               store->GetString(tcf::kVendorConsents, ""),
                               store->GetString(tcf::kVendorLegitimateInterests, "")};
  EXPECT_TRUE(UmpManager::CanShowAdsWith(s));
  EXPECT_FALSE(UmpManager::CanShowPersonalizedAdsWith(s));
  std::filesystem::remove_all(dir);
}

// Cuts one of the two files to 7 bytes in each round. Opening must still give a store backed by a
// file, and an answer written afterwards must be there at the next opening.
TEST(ConsentStoreTest, DamagedConsentFilesStartAStoreThatIsSaved) {
  for (const char* file : {"consent.key", "consent.prefs"}) {
    SCOPED_TRACE(file);
    auto dir = std::filesystem::path(KELVO_BINARY_DIR) / ("test-consent-damage-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    { WriteConsentChoice(*ConsentStore::OpenInFolder(dir.string()), ConsentChoice::BasicAdsOnly); }
    std::filesystem::resize_file(dir / file, 7);
    {
      auto store = ConsentStore::OpenInFolder(dir.string());
      EXPECT_FALSE(store->prefs().path().empty()) << "kept in a file, not in memory";
      WriteConsentChoice(*store, ConsentChoice::DoNotConsent);
    }
    auto store = ConsentStore::OpenInFolder(dir.string());
    // The zeros grant no purpose, yet they differ from the empty default. That tells a saved
    // refusal apart from a store that lost its data.
    EXPECT_EQ(store->GetString(tcf::kPurposeConsents, ""), "00000000000");
    std::filesystem::remove_all(dir);
  }
}

TEST(ConsentStoreTest, FormChoicesGiveTheirAnswers) {
  struct Case {
    ConsentChoice c;
    bool ads, personalised;
  };
  for (const Case& c : std::vector<Case>{{ConsentChoice::ConsentAll, true, true},
                                         {ConsentChoice::BasicAdsOnly, true, false},
                                         {ConsentChoice::DoNotConsent, false, false}}) {
    auto store = ConsentStore::InMemory();
    WriteConsentChoice(*store, c.c);
    UmpManager::ConsentStrings s{store->GetString(tcf::kPurposeConsents, ""),
                                 store->GetString(tcf::kPurposeLegitimateInterests, ""),
                                 store->GetString(tcf::kVendorConsents, ""),
                                 store->GetString(tcf::kVendorLegitimateInterests, "")};
    EXPECT_EQ(UmpManager::CanShowAdsWith(s), c.ads);
    EXPECT_EQ(UmpManager::CanShowPersonalizedAdsWith(s), c.personalised);
  }
}

// ---- the consent manager with the desktop consent service ---------------------------------------

class UmpFixture : public ::testing::Test {
 protected:
  UmpFixture()
      : store(ConsentStore::InMemory()),
        service(*store, LocalConsentService::Options{false, "AABBCC"}),
        form(ConsentChoice::ConsentAll) {
    service.presenter = &form;
    platform.service = &service;
    platform.store = store.get();
  }
  // Creates the manager and connects it before a frame has run, so its flow begins in the caller's
  // next Frames call. Change the service options, test devices or player flags before that call.
  UmpManager* Make() {
    auto* u = engine::GameObject::Create("app")->AddComponent<UmpManager>();
    u->platform = &platform;
    u->services = &services;
    u->SetCallbackConsentFormEnd([this] { ++formEnds; });
    return u;
  }
  void Frames(int n = 3) { e.RunFrames(n, 1 / 60.f); }

  engine::Engine e;
  std::unique_ptr<ConsentStore> store;
  LocalConsentService service;
  ScriptedConsentFormPresenter form;
  ConsentPlatform platform;
  MemoryAdsServices services;
  int formEnds = 0;
};

TEST_F(UmpFixture, OutsideTheConsentRegionNoFormAndTheFlowEnds) {
  UmpManager* u = Make();
  EXPECT_FALSE(u->IsGDPR());  // nothing stored yet
  Frames();
  EXPECT_TRUE(u->canShowForm);
  EXPECT_EQ(form.asked, 0);
  EXPECT_EQ(formEnds, 1);
  EXPECT_FALSE(u->IsGDPR());
  EXPECT_FALSE(u->IsDisplayConsentButton());
  // Requests are allowed although no form was shown and no answer stored, since outside the region
  // none is needed.
  EXPECT_TRUE(u->CanRequestAds());
  EXPECT_TRUE(u->IsPlayAllowed(true));
}

TEST_F(UmpFixture, InTheRegionTheFormDecides) {
  service.options().inEEA = true;
  form.choice = ConsentChoice::DoNotConsent;
  UmpManager* u = Make();
  Frames();
  EXPECT_EQ(form.asked, 1);
  EXPECT_EQ(formEnds, 1);
  EXPECT_TRUE(u->IsGDPR());
  EXPECT_TRUE(u->CanRequestAds());  // the service allows requests; the strings refuse showing
  EXPECT_FALSE(u->CanShowAds());
  EXPECT_FALSE(u->IsPlayAllowed(true));
  // After the same refusal, the argument false still lets the player through.
  EXPECT_TRUE(u->IsPlayAllowed(false));

  // The settings dialog's consent button: reset, form again, a new answer.
  form.choice = ConsentChoice::ConsentAll;
  u->ShowForm();
  // ShowForm clears the old strings at once, before a frame runs. The new answer arrives only
  // during the frames that follow.
  EXPECT_FALSE(store->Has(tcf::kVendorConsents));
  Frames();
  EXPECT_EQ(form.asked, 2);
  EXPECT_EQ(formEnds, 2);
  EXPECT_TRUE(u->CanShowAds());
  EXPECT_TRUE(u->CanShowPersonalizedAds());
  EXPECT_FALSE(u->IsConsentStatusRequired());
}

// The region option stays false in this fixture. The listed id equals the "AABBCC" given to the
// service, and that match alone brings up the form.
TEST_F(UmpFixture, TestDevicesArePlacedInTheRegion) {
  platform.testDeviceHashedIds = {"AABBCC"};
  UmpManager* u = Make();
  Frames();
  EXPECT_TRUE(u->IsGDPR());
  EXPECT_EQ(form.asked, 1);
}

// With both advertisement flags off the flow does not run at start, so even the end callback stays
// silent. Consent remains required and requests remain refused.
TEST_F(UmpFixture, PlayerWithoutAdvertisementsIsNotAskedAtStart) {
  service.options().inEEA = true;
  services.isAdsOn = false;
  services.adsRewardOn = false;
  UmpManager* u = Make();
  Frames();
  EXPECT_FALSE(u->canShowForm);
  EXPECT_EQ(form.asked, 0);
  EXPECT_EQ(formEnds, 0);
  EXPECT_TRUE(u->IsConsentStatusRequired());
  EXPECT_FALSE(u->CanRequestAds());
}

TEST_F(UmpFixture, FailuresLeaveEverythingAsItWas) {
  service.options().inEEA = true;
  service.nextUpdateError = ConsentError{2, "network down"};
  UmpManager* u = Make();
  Frames();
  EXPECT_EQ(form.asked, 0);
  EXPECT_EQ(formEnds, 0);

  // A form that cannot be shown: logged, no callback, nothing stored.
  class Failing : public ConsentFormPresenter {
    // Reports failure straight away and never calls the answer callback, so no choice reaches the
    // store.
    void Ask(std::function<void(ConsentChoice)>, std::function<void(const std::string&)> failed) override {
      failed("no screen");
    }
  } failing;
  service.presenter = &failing;
  // Starts the flow again on the same manager, this time with the presenter that fails.
  u->SettingAndRequest();
  Frames();
  // Still zero after both failures: code waiting for the end callback is not told about a failed
  // update or a failed form.
  EXPECT_EQ(formEnds, 0);
  EXPECT_FALSE(u->CanRequestAds());
  EXPECT_FALSE(store->Has(tcf::kPurposeConsents));
}

}  // namespace
}  // namespace kelvo
