#pragma once
// The real base scene and the real title scene on the engine's test clock: data manager over a
// temporary folder, advertising manager with the house adapters shown by a presenter the test
// drives, a consent manager over an in-memory consent store with a scripted form, and servers
// that nobody answers on (so no reply changes the player's state). A stand-in "Game" scene
// records that the title handed over.
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "../ads/AdsTestSupport.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/net/NetSubsystem.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Folders.h"
#include "game/ads/AdsManager.h"
#include "game/ads/ConsentForm.h"
#include "game/ads/ConsentStore.h"
#include "game/ads/HouseAdsAdapter.h"
#include "game/ads/LocalConsentService.h"
#include "game/ads/UmpManager.h"
#include "game/core/AppManager.h"
#include "game/base/AppFrame.h"
#include "game/base/AppManagerPorts.h"
#include "game/base/DeploySettings.h"
#include "game/data/DataFolders.h"
#include "game/data/DataManager.h"
#include "game/net/WebConfig.h"
#include "game/scenes/BaseScene.h"
#include "game/scenes/RegisterComponents.h"
#include "game/scenes/Scenes.h"
#include "game/play/GameCamera.h"
#include "game/title/TitleController.h"
#include "game/ui/CommonMessageDialog.h"
#include "game/ui/UiGroup.h"

namespace kelvo::test {

class TitleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Clock::SetTestNow(engine::DateTime::FromParts(2026, 12, 23, 10, 0, 0));
    AppPorts::ResetToDefaults();
    temp_ = std::filesystem::temp_directory_path() /
            ("kelvo_title_" + std::to_string(::getpid()) + "_" + std::to_string(std::random_device{}()));
    engine::Folders::Get().persistentData = temp_ / "data";
    engine::Folders::Get().temporaryCache = temp_ / "cache";
    DataFolders::Set(DataFolders::Defaults());
    savedDeploy_ = DeploySettings::Current();
    setUp_ = true;
    DeploySettings quiet = savedDeploy_;
    // Port 9 refuses at once: no configuration, no user id, no reply at all.
    quiet.appServerURL = "http://127.0.0.1:9/kelvo/api/";
    quiet.configURLBase = "http://127.0.0.1:9/ap/adorder/";
    quiet.soundServerURL = "http://127.0.0.1:9/sound/";
    DeploySettings::SetCurrent(quiet);
    HousePromoPresenter::SetDefault(&presenter);
    consentService.presenter = &consentForm;
    platform.service = &consentService;
    platform.store = consentStore.get();

    e.AddSubsystem<engine::AudioSystem>(true);
    e.AddSubsystem<engine::NetSubsystem>();
    RegisterAllComponents();
    RegisterAllScenes();
    engine::SceneManager::Register("Game", [](engine::Scene&) { engine::GameObject::Create("GameRoot"); });
    engine::SceneManager::LoadSceneNow(kBaseSceneName, engine::LoadSceneMode::Single);
    app = AppManager::Instance;
    ASSERT_NE(app, nullptr);
    app->loadTitleOnStart = false;
    app->UmpMng->platform = &platform;
    // The networks' order as a configuration document gives it.
    for (auto* list : {&app->webConfig->AdBannerNetworkIDs, &app->webConfig->AdRectNetworkIDs,
                       &app->webConfig->AdInsteNetworkIDs, &app->webConfig->AdRewardNetworkIDs})
      *list = {6, 7, 9};
    e.Step(1 / 60.f);  // every singleton starts
    dm = DataManager::Instance;
    ads = AdsManager::Instance;
    // Today's login bonus counts as given, so that it does not open over a title a test drives
    // (the login-bonus tests take it back).
    if (dm) dm->playerData.DtLastLoginBonus = dm->playerData.DtLastLoginDate;
    ASSERT_NE(dm, nullptr);
    ASSERT_NE(ads, nullptr);
    for (int32_t n : {6, 7, 9})
      if (auto* h = dynamic_cast<HouseAdsAdapter*>(ads->Network(n))) {
        h->loadSeconds = 0.0f;
        house[n] = h;
      }
    ads->InitializeAdSDKs();
  }

  void TearDown() override {
    if (!setUp_) return;
    engine::HttpClient::Instance().Shutdown();
    HousePromoPresenter::SetDefault(nullptr);
    DeploySettings::SetCurrent(savedDeploy_);
    engine::Clock::ClearTest();
    AppManager::currentGamePhase = GamePhase::Launch;
    std::error_code ec;
    std::filesystem::remove_all(temp_, ec);
  }

  // Opens the title as the application does and waits until it has faded in.
  void OpenTitle() {
    app->MoveScene("Title", "", false, {}, true, {});
    ASSERT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName("Title") != nullptr; }, 3.0f));
    ASSERT_TRUE(e.RunUntil([this] { return app->GetAlphaFadeCanvas() == 0.0f; }, 2.0f));
    title = engine::GameObject::FindObjectOfType<TitleController>();
    ASSERT_NE(title, nullptr);
  }

  // The shop's server probe answers, for a player with a user id (the servers of this fixture
  // answer nothing, so the shop would otherwise say so and close). Undone when the identity
  // service goes with the base scene.
  void ShopServerAnswers(const std::string& userId = "4242") {
    dm->UserID = userId;
    AppFrame::Get().CheckAliveServer = [](std::function<void(bool)> done) { done(true); };
  }

  void Seconds(float s) { e.RunFrames(static_cast<int>(s * 60.0f + 0.5f), 1.0f / 60.0f); }
  void OpenLevels(int highest) {
    for (int i = 0; i < highest; ++i) dm->UnlockLevel(i);
  }
  // Whether the rewarded videos of every network are loaded.
  void RewardedReady(bool ready) {
    for (auto& [n, h] : house) {
      if (!ready) h->loadSeconds = 1e6f;  // a load never finishes
      h->SetReady(AdFormat::Rewarded, ready && h->Offers(AdFormat::Rewarded));
    }
  }
  bool Active(UiButton* b) const { return b && b->gameObject()->activeInHierarchy(); }
  // The message the common message box shows now ("" when closed).
  std::string Message() const {
    CommonMessageDialog* d = app->commonMsgDlg;
    return d && d->isShowing() ? d->sMsg : std::string();
  }
  bool GameLoaded() const { return engine::SceneManager::GetSceneByName("Game") != nullptr; }

  // Order matters: these outlive the engine, whose objects use them until they are gone.
  std::unique_ptr<ConsentStore> consentStore = ConsentStore::InMemory();
  LocalConsentService consentService{*consentStore, {true, ""}};  // in the consent region
  ScriptedConsentFormPresenter consentForm{ConsentChoice::ConsentAll};
  ConsentPlatform platform;
  ManualPresenter presenter;
  engine::Engine e;
  AppManager* app = nullptr;
  DataManager* dm = nullptr;
  AdsManager* ads = nullptr;
  TitleController* title = nullptr;
  std::map<int32_t, HouseAdsAdapter*> house;

 private:
  std::filesystem::path temp_;
  DeploySettings savedDeploy_;
  bool setUp_ = false;
};

}  // namespace kelvo::test
