// The advertising manager over the game's own services: the player's record and stored
// counters come from a real data manager.
#include <filesystem>

#include <unistd.h>

#include "AdsTestSupport.h"
#include "engine/store/PreferenceStore.h"
#include "game/data/DataManager.h"
#include "game/net/WebConfig.h"

namespace kelvo::test {
namespace {

class AdsWithData : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Clock::SetTestNow(engine::DateTime::FromParts(2026, 12, 23, 10, 0, 0));
    // One folder per test process: CTest runs the cases side by side.
    dir = std::filesystem::path(KELVO_BINARY_DIR) /
          ("test-ads-data-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    store = engine::PreferenceStore::InMemory();
    dm = std::make_unique<DataManager>();
    dm->Configure({{dir.string(), std::string(KELVO_SOURCE_DIR) + "/content/db"}, store.get(), "http://127.0.0.1:1/kelvo/api/"});
    dm->LoadData();
    DataManager::Instance = dm.get();

    auto* go = engine::GameObject::Create("AdsManager");
    for (int32_t n : {6, 7, 9}) {
      auto* a = go->AddComponent<HouseAdsAdapter>(n);
      a->presenter = &presenter;
      net[n] = a;
    }
    ads = go->AddComponent<AdsManager>();  // the game's services
    // The remote configuration as a downloaded document leaves it.
    config = engine::GameObject::Create("app")->AddComponent<WebConfig>();
    WebConfigData doc;
    doc.adOrderBannerV45 = doc.adOrderRectV45 = doc.adOrderInsteV45 = doc.adOrderRewardV45 = {"6,7,9"};
    doc.intervalSecInste = {"10:60,50:120"};
    config->ApplyDocument(doc, false);
    e.Step(1 / 60.f);
    ads->InitializeAdSDKs();
  }
  void TearDown() override {
    DataManager::Instance = nullptr;
    dm.reset();
    engine::Clock::ClearTest();
    std::filesystem::remove_all(dir);
  }

  ManualPresenter presenter;
  engine::Engine e;
  std::filesystem::path dir;
  std::unique_ptr<engine::PreferenceStore> store;
  std::unique_ptr<DataManager> dm;
  std::map<int32_t, HouseAdsAdapter*> net;
  AdsManager* ads = nullptr;
  WebConfig* config = nullptr;
};

TEST_F(AdsWithData, CountersAreStoredInTheSettings) {
  ASSERT_TRUE(ads->IsConsent);
  store->SetInt("CountAdReward", 4);
  dm->CountAdReward = 4;
  net[9]->SetReady(AdFormat::Rewarded, true);  // 7 has nothing loaded
  bool rewarded = false;
  ASSERT_TRUE(ads->ShowReward([&](bool r) { rewarded = r; }));
  presenter.WatchToEnd();
  EXPECT_TRUE(rewarded);
  EXPECT_EQ(store->GetInt("CountAdReward", -1), 6);
  EXPECT_EQ(dm->CountAdReward, 6);
}

TEST_F(AdsWithData, InterstitialIntervalFollowsTheHighestOpenLevel) {
  ASSERT_EQ(config->GetIntervalSecInste(dm->GetMaxOpenHoleNumber()), 60);  // a new player: level 1
  for (int i = 0; i < 12; ++i) dm->ClearLevel(i, 3, 2);                   // levels 1 to 12 open
  ASSERT_GT(dm->GetMaxOpenHoleNumber(), 10);
  ads->SetInsteEndTime();
  EXPECT_EQ(ads->DtInsteEndTime, engine::Clock::Now().AddSeconds(120));
  for (int i = 12; i < 60; ++i) dm->ClearLevel(i, 3, 2);                  // past the table: off
  engine::Clock::AdvanceTest(engine::TimeSpan::FromParts(0, 1, 0, 0));
  EXPECT_FALSE(ads->IsHitInterstitialDisplay(dm->GetTotalStars()));
}

TEST_F(AdsWithData, AdvertisingFreePeriodOfTheRecord) {
  EXPECT_TRUE(dm->IsAdsOn());  // an unset end means advertisements are on
  dm->playerData.AddDaysRemoveAds(30);
  EXPECT_FALSE(dm->IsAdsOn());
  for (auto& [n, a] : net) {
    a->SetReady(AdFormat::Banner, a->Offers(AdFormat::Banner));
    a->SetReady(AdFormat::Rewarded, true);
  }
  EXPECT_FALSE(ads->ShowBanner());
  EXPECT_TRUE(ads->ShowReward([](bool) {}));
  dm->SetAdsReward(false);  // the player's switch
  net[6]->SetReady(AdFormat::Rewarded, true);
  EXPECT_FALSE(ads->ShowReward([](bool) {}));
}

}  // namespace
}  // namespace kelvo::test
