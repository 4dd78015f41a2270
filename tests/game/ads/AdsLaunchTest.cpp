// A whole start of the game in the consent region: the base scene's consent manager asks (a
// scripted answer stands in for the player), the consent flow's end starts the networks, and a
// rewarded video through the base scene's advertising manager pays out and moves the stored
// counter.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Folders.h"
#include "engine/store/PreferenceStore.h"
#include "game/ads/AdsManager.h"
#include "game/ads/HouseAdsAdapter.h"
#include "game/ads/UmpManager.h"
#include "game/core/AppManager.h"
#include "game/base/AppManagerPorts.h"
#include "game/core/StartupInitializer.h"
#include "game/data/DataFolders.h"
#include "game/data/DataManager.h"
#include "game/net/WebConfig.h"
#include "game/scenes/Scenes.h"

namespace kelvo {
namespace {

TEST(AdsLaunch, ConsentAtStartStartsTheNetworksAndARewardedVideoPays) {
  const engine::Folders saved = engine::Folders::Get();
  const auto temp = std::filesystem::temp_directory_path() / ("kelvo_ads_" + std::to_string(std::random_device{}()));
  engine::Folders::Get().persistentData = temp / "data";
  engine::Folders::Get().temporaryCache = temp / "cache";
  ::setenv("KELVO_CONSENT_REGION", "EEA", 1);
  ::setenv("KELVO_CONSENT_ANSWER", "basic", 1);
  {
    engine::Engine e;
    AppPorts::ResetToDefaults();
    StartupInitializer::ResetForTest();
    DataFolders::Set(DataFolders::Defaults());
    e.AddSubsystem<engine::AudioSystem>(true);
    RegisterAllScenes();
    engine::SceneManager::Register("Game", [](engine::Scene&) { engine::GameObject::Create("GameRoot"); });
    LaunchFirstScene();
    ASSERT_TRUE(e.RunUntil([] { return AdsManager::Instance && AdsManager::Instance->IsConsent; }, 5.0f));
    AppManager* app = AppManager::Instance;
    ASSERT_NE(app, nullptr);
    auto* ump = dynamic_cast<UmpManager*>(app->UmpMng);
    ASSERT_NE(ump, nullptr);
    EXPECT_TRUE(ump->IsGDPR());
    EXPECT_TRUE(ump->CanShowAds());
    EXPECT_FALSE(ump->CanShowPersonalizedAds());
    EXPECT_TRUE(ump->IsPlayAllowed(DataManager::Instance->IsAdsOn()));
    AdsManager* ads = AdsManager::Instance;
    for (int32_t n : {6, 7, 9}) EXPECT_TRUE(ads->Network(n)->IsInitialized()) << n;

    // The order lists as a configuration document gives them.
    auto* config = dynamic_cast<WebConfig*>(app->webConfig);
    ASSERT_NE(config, nullptr);
    WebConfigData doc;
    doc.adOrderRewardV45 = {"7,9,6"};
    config->ApplyDocument(doc, false);
    ads->LoadReward();
    ASSERT_TRUE(e.RunUntil([&] { return ads->IsRewardAdsReady(); }, 2.0f));
    DataManager* dm = DataManager::Instance;
    const int32_t before = dm->CountAdReward;
    std::optional<bool> rewarded;
    ASSERT_TRUE(ads->ShowReward([&](bool r) { rewarded = r; }));
    // Without a window the house promotion plays to its end by itself.
    ASSERT_TRUE(e.RunUntil([&] { return rewarded.has_value(); }, 8.0f));
    EXPECT_TRUE(*rewarded);
    EXPECT_EQ(dm->CountAdReward, before + 1);
    EXPECT_EQ(dm->store()->GetInt("CountAdReward", -1), before + 1);
  }
  ::unsetenv("KELVO_CONSENT_REGION");
  ::unsetenv("KELVO_CONSENT_ANSWER");
  engine::Folders::Get() = saved;
  std::error_code ec;
  std::filesystem::remove_all(temp, ec);
}

}  // namespace
}  // namespace kelvo
