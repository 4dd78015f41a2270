#pragma once
// A real hole with the pieces the result flow talks to: the advertising manager over house
// adapters and a presenter the test drives, optionally the application manager (scene moves,
// analytics), and helpers that read the screen's groups and run the real clock.
#include "../../ads/AdsTestSupport.h"
#include "../sim/HoleFixture.h"
#include "engine/core/Scene.h"
#include "engine/platform/Folders.h"
#include "game/core/AppManager.h"
#include "game/base/AppManagerPorts.h"
#include "game/ui/DialogBaseController.h"
#include "game/ui/UiGroup.h"

namespace kelvo::test {

class GameOverHole : public HoleFixture {
 protected:
  void SetUp() override {
    HoleFixture::SetUp();
    savedFolders_ = engine::Folders::Get();
    engine::Folders::Get().persistentData = std::filesystem::path(dataDir_) / "app";
    engine::Folders::Get().temporaryCache = std::filesystem::path(dataDir_) / "cache";
  }
  void TearDown() override {
    HoleFixture::TearDown();
    engine::Folders::Get() = savedFolders_;
    AppManager::currentGamePhase = GamePhase::Launch;
  }

  // The advertising manager of the base scene, with a rewarded video ready or not.
  void UseAds(bool rewardReady) {
    ads_ = CreateHouseAds(presenter_, adsServices_, net_);
    engine::GameObject::DontDestroyOnLoad(ads_->gameObject());
    sim_->StepFrame();
    ads_->InitializeAdSDKs();
    SetRewardReady(rewardReady);
  }
  void SetRewardReady(bool ready) {
    for (auto& [n, a] : net_) a->SetReady(AdFormat::Rewarded, ready && a->Offers(AdFormat::Rewarded));
  }

  // The application manager as the base scene makes it (no title of its own), and a stand-in
  // title scene to move to.
  void UseApp() {
    AppPorts::ResetToDefaults();
    if (!engine::SceneManager::IsRegistered("Title"))
      engine::SceneManager::Register("Title", [](engine::Scene&) { engine::GameObject::Create("TitleRoot"); });
    auto* g = engine::GameObject::Create("AppManager");
    app_ = g->AddComponent<AppManager>();
    app_->loadTitleOnStart = false;
    auto* fade = engine::GameObject::Create("FadeCanvas", g->transform());
    fade->SetActive(false);
    app_->canvGpFade = fade->AddComponent<UiGroup>();
    app_->canvGpFade->SetAlpha(0.0f);
    if (GameController* g = gc()) g->services.app = app_;  // the hole was built before the application
    sim_->StepFrame();
  }

  // Frames of the real clock (the game clock may be stopped).
  void RealSeconds(float s) {
    const int frames = static_cast<int>(s * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) sim_->StepFrame();
  }

  static engine::GameObject* At(const std::string& path) { return engine::GameObject::Find(path); }
  static bool Shown(const engine::Ref<engine::GameObject>& g) { return g.Get() && g->activeInHierarchy(); }
  static float Alpha(const engine::Ref<engine::GameObject>& g) {
    UiGroup* u = g.Get() ? g->GetComponent<UiGroup>() : nullptr;
    return u ? u->alpha() : -1.0f;
  }
  static bool Interactive(const engine::Ref<engine::GameObject>& g) {
    UiGroup* u = g.Get() ? g->GetComponent<UiGroup>() : nullptr;
    return u && u->interactable;
  }
  bool TouchesOn() const {
    UiGroup* u = gc()->exits.canvGpGameScreen.Get();
    return u && u->interactable && u->blocksRaycasts;
  }

  // Levels 1..n open, the rest locked.
  void OpenLevelsUpTo(int n) {
    auto& list = dm()->playerData.listOpenFlagAndStars;
    for (size_t i = 0; i < list.size(); ++i) list[i] = static_cast<int>(i) < n - 1 ? 3 : (static_cast<int>(i) == n - 1 ? -1 : -2);
  }

  // A one-dialog scene like the selection dialogs: a root with a dialog controller.
  static void RegisterDialogScene(const std::string& name, bool withController = true) {
    engine::SceneManager::Register(name, [name, withController](engine::Scene&) {
      engine::GameObject* root = engine::GameObject::Create(name + "Root");
      if (withController) root->AddComponent<DialogBaseController>();
    });
  }
  static DialogBaseController* OpenDialog(const std::string& name) {
    engine::Scene* s = engine::SceneManager::GetSceneByName(name);
    return s ? DialogBaseController::FindIn(s) : nullptr;
  }

  engine::Folders savedFolders_;
  MemoryAdsServices adsServices_;
  ManualPresenter presenter_;
  std::map<int32_t, HouseAdsAdapter*> net_;
  AdsManager* ads_ = nullptr;
  AppManager* app_ = nullptr;
};

}  // namespace kelvo::test
