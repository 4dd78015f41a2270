/*
 * Forwards a hole's requests to the application, sound, advertising and data managers. Most
 * functions test the manager's Instance first, so a hole can run on its own: requests then do
 * nothing, return false or take a simple local path. The phase and the world scene names are
 * static members of AppManager and need no instance.
 */
#include "game/play/HoleServices.h"

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "game/ads/AdsManager.h"
#include "game/audio/SoundManager.h"
#include "game/base/AppManagerPorts.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"

namespace kelvo::hole_app {

GamePhase CurrentPhase() { return AppManager::currentGamePhase; }
void SetPhase(GamePhase phase) { AppManager::currentGamePhase = phase; }

void LoadWebConfig() {
  // The port may be unset; then no configuration is loaded.
  if (auto& load = AppPorts::Get().LoadWebConfig) load();
}

void FadeInScreen(std::function<void()> done) {
  if (AppManager::Instance) {
    AppManager::Instance->FadeInScreen(std::move(done));
  } else if (done) {
    // Without a fade layer the callback runs at once, inside this call, so work waiting on the
    // fade still happens.
    done();
  }
}

// With the application frame, MoveScene receives endFadeOut and handles the fade. The fallback has
// no fade and runs the callback first, so the caller's cleanup happens while the old scene is
// still loaded.
void ReloadGame(bool useFadeIn, std::function<void()> endFadeOut) {
  if (AppManager::Instance) {
    AppManager::Instance->MoveScene("Game", "Game", true, {}, useFadeIn, std::move(endFadeOut));
    return;
  }
  // Without the application frame (tools, tests): replace the scene directly.
  if (endFadeOut) endFadeOut();
  if (engine::SceneManager::GetSceneByName("Game")) engine::SceneManager::UnloadSceneAsync("Game");
  engine::SceneManager::LoadSceneAsync("Game");
}

std::string GetWorldSceneName(int holeNumber) { return AppManager::GetWorldSceneName(holeNumber); }
std::string GetWorldSceneNameEco(int holeNumber) { return AppManager::GetWorldSceneNameEco(holeNumber); }
std::string GetWorldSceneNameWithWorldIndex(int index) { return AppManager::GetWorldSceneNameWithWorldIndex(index); }
std::string GetWorldSceneNameEcoWithWorldIndex(int index) {
  return AppManager::GetWorldSceneNameEcoWithWorldIndex(index);
}
std::string CurrentLoadedWorldSceneName() { return AppManager::CurrentLoadedWorldSceneName(); }
void SetActiveWorldScene() { AppManager::SetActiveWorldScene(); }

void UnloadScene(const std::string& name) {
  if (AppManager::Instance) {
    AppManager::Instance->UnloadScene(name);
    return;
  }
  // An empty name or a scene that is not loaded is only logged, so callers may ask without
  // checking first.
  if (name.empty() || !engine::SceneManager::GetSceneByName(name)) {
    KLOG_INFO("hole", "UnloadScene: invalid or no load");
    return;
  }
  engine::SceneManager::UnloadSceneAsync(name);
}

// The fallback texts keep the {0} placeholder for the caller to fill in. An unknown key comes back
// unchanged, so a missing text shows up as its key.
std::string GetLocalizedStr(const std::string& key) {
  if (AppManager::Instance) return AppManager::Instance->GetLocalizedStr(key);
  // The English texts of the header keys when the application frame is not running.
  if (key == "Lv_X") return "Lv.{0}";
  if (key == "TM_Number_Fmt") return "Tournament #{0}";
  if (key == "StarX_Bonus") return "{0}-star bonus!";
  if (key == "Hole-in-oneBonus") return "Hole-in-one bonus!";
  if (key == "TreasureChestOpen") return "Treasure chest opened!";
  return key;
}

void LogEventLevelEnd(int level, bool success) {
  if (AppManager::Instance) AppManager::Instance->LogEventLevelEnd(level, success);
}

void PlaySE(const std::string& name) {
  if (SoundManager::Instance) SoundManager::Instance->PlaySE(name);
}

void StartRecording(std::function<void()> previewAvailable) {
  if (AppManager::Instance) AppManager::Instance->StartRecording(std::move(previewAvailable));
}

void StartGameMusic() {
  if (SoundManager::Instance) SoundManager::Instance->PlayInGameBGM();
}

// Advertisements around a hole go through the advertising manager of the base scene (none in
// tools and tests that run a hole on its own).
void ReportFirstGame() {
  KLOG_DEBUG("ads", "first game of this launch");
  if (AdsManager::Instance) AdsManager::Instance->SetInsteEndTime();
}
void PreloadAds() {
  if (AdsManager* ads = AdsManager::Instance) {
    ads->LoadRect();
    ads->LoadOpenAd();
    ads->LoadReward();
  }
}
void HideBanner() {
  if (AdsManager::Instance) AdsManager::Instance->HideBanner();
}
void PreloadRectangle() {
  if (AdsManager::Instance) AdsManager::Instance->LoadRect();
}
// More than a query: a true answer also starts loading the interstitial, so ask only when one may
// really follow.
bool IsInterstitialDue(int totalStars) {
  AdsManager* ads = AdsManager::Instance;
  if (!ads || !ads->IsHitInterstitialDisplay(totalStars)) return false;
  ads->LoadInste();
  return true;
}
bool ShowRectangle() { return AdsManager::Instance && AdsManager::Instance->ShowRect(); }
// Without a manager this returns false and closed never runs, so the caller has to continue by
// itself.
bool ShowInterstitial(std::function<void()> closed) {
  return AdsManager::Instance && AdsManager::Instance->ShowInste(std::move(closed));
}
bool RewardAdReady() { return AdsManager::Instance && AdsManager::Instance->IsRewardAdsReady(); }
bool RewardAdOffered() {
  const DataManager* dm = DataManager::Instance;
  // Without the data service the remote switch counts as on, leaving only the loaded video to
  // decide.
  return (!dm || dm->AdsRewardOn) && RewardAdReady();
}
bool ShowRewardAd(std::function<void(bool rewarded)> done) {
  // As with the interstitial, done is dropped when there is no manager; callers must act on the
  // false result, as the skip-level click does.
  return AdsManager::Instance && AdsManager::Instance->ShowReward(std::move(done));
}
void ShowRewardAdNotReady() {
  if (AdsManager::Instance) AdsManager::Instance->ShowNotReadyVideoMessage();
}

}  // namespace kelvo::hole_app
