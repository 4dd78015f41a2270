#pragma once
// AppManager: the application-wide singleton on the base scene. It owns the application phase,
// screen changes with the full-screen fade, the world-scene names and lookups, the common
// message dialog, the shop hook, the localisation getters, the analytics calls (written to a
// local event log), the store-page and review stand-ins and the recording hooks (recording is
// never available on this platform). Definitions are spread by concern:
//   AppManager.cpp          wake-up, start, scene set-up, title load, device facts
//   AppManagerScenes.cpp    MoveScene, fades, unloading, world scenes, world music source
//   AppManagerServices.cpp  dialogs, shop, text, analytics, review, recording, service wiring
#include "engine/audio/AudioSource.h"
#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/time/Task.h"
#include "engine/tween/Tween.h"
#include "game/base/GamePhase.h"
#include "game/i18n/LanguageManager.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kelvo {

class AchievementManager;
class CommonMessageDialog;
class MyWebRequest;
class OnOffByFrameRate;
class UiGroup;
class UmpManager;
class WebConfig;

class AppManager : public engine::Component {
 public:
  static AppManager* Instance;
  bool IsIPad = false;
  float ScreenScale = 1.0f;
  float NativeScale = 1.0f;
  static inline GamePhase& currentGamePhase = CurrentGamePhase();

  // Sibling services (set by whoever builds them on this object; may stay null).
  WebConfig* webConfig = nullptr;
  MyWebRequest* webRequest = nullptr;
  AchievementManager* achiveMng = nullptr;
  std::unique_ptr<LanguageManager> langMng;
  UmpManager* UmpMng = nullptr;

  UiGroup* canvGpFade = nullptr;          // full-screen fade layer, alpha 0 clear .. 1 opaque
  engine::GameObject* objLoading = nullptr;
  CommonMessageDialog* commonMsgDlg = nullptr;

  std::map<std::string, int> dicMappingSceneNameWorldNumber;
  static constexpr float FadeInCanvasTime = 0.45f;
  static constexpr float FadeOutCanvasTime = 0.45f;
  static constexpr const char* WorldSceneName = "World";
  static constexpr const char* WorldSceneNameEco = "WorldE";
  static constexpr int WorldPerHoles = 20;
  static constexpr int WorldNum = 10;

  int giftValue = 0;
  std::string giftCode;
  bool analyticsReady = false;
  engine::Ref<engine::AudioSource> audioSourceForCourse;
  int tmpWorldIndexForSound = -1;
  int cntWaitingWebConfigLoaded = 0;
  std::string oldSceneName;
  bool isEndFadeOutScene = false;
  std::function<void()> callbackFadeInCanvas;
  std::function<void()> callbackFadeOutCanvas;
  bool useFadeIn = false;
  engine::Scene* sceneShop = nullptr;
  std::function<void(bool)> callUIRaycasterOnOffForShopDialog;
  std::function<void(bool)> callShowOrHideObjectsAtUIOverlayForShopDialog;
  std::function<void()> callShopWindowStartHidden;
  float retryWebConfigDelaySec = 3.0f;
  bool isLoginLogSent = false;
  std::function<void()> callbackUpdateGiftFinCall;
  int32_t FlagBlack = 0;  // -1 unknown, 0 not blocked, 1 blocked
  std::string MsgForBlack;

  // Whether Start moves on to the title (tools and tests that drive scenes themselves clear it).
  bool loadTitleOnStart = true;

  AppManager();

  // --- Scene changes and fades
  void MoveScene(const std::string& newSceneName, const std::string& oldSceneName, bool useFadeOut,
                 std::function<void()> callbackEndFadeIn = {}, bool useFadeIn = true,
                 std::function<void()> callbackEndFadeOut = {});
  void FadeInScreen(std::function<void()> callbackEndFadeIn = {});
  float GetAlphaFadeCanvas() const;
  void LoadTitleScene();
  void UnloadScene(const std::string& sceneName);
  void UnloadSceneDelay(float delay, const std::string& sceneName);
  void DoForceGC();

  // --- World scenes
  static std::string GetWorldSceneName(int holeNumber);
  static std::string GetWorldSceneNameEco(int holeNumber);
  static std::string GetWorldSceneNameWithWorldIndex(int index);
  static std::string GetWorldSceneNameEcoWithWorldIndex(int index);
  // The scene for a level with the energy-saving setting applied.
  static std::string WorldSceneNameForLevel(int holeNumber, bool energySaving);
  static bool IsWorldSceneExist(const std::string& sceneName);
  static std::string CurrentLoadedWorldSceneName();
  static void SetActiveWorldScene();
  engine::AudioSource* GetWorldAudioSource(int& worldIndexForSound);
  void DestroyAudioSourceForCourse();
  // Every frame-rate switch component in all loaded scenes, inactive ones included.
  static std::vector<OnOffByFrameRate*> GetOnOffByFrameRates();

  // --- Dialogs
  void ShowCommonMessageDialog(const std::string& message, bool isError = false, const std::string& title = "");
  void ShowCommonMessageDialog(const std::string& message, const std::string& sBtn1, bool isError,
                               const std::string& title, std::function<void()> callback);
  void ShowCommonMessageDialog(const std::string& msg, const std::string& button1, bool isStrong1,
                               std::function<void()> callback1, const std::string& title,
                               const std::string& button2, bool isStrong2, std::function<void()> callback2);
  void ShowShopDialog(std::function<void(bool)> callUIRaycasterOnOff,
                      std::function<void(bool)> callShowOrHideObjectsAtUIOverlay,
                      std::function<void()> callShopWindowStartHidden);

  // --- Text
  std::string GetLocalizedStr(const std::string& key, int flagLang = -1) const;
  int GetLocalizedFontSize(const std::vector<int>& fontSizes, int defaultFontSize) const;
  float GetLocalizedScaleX(const std::vector<float>& scaleXs, float defaultScaleX) const;
  const FontAsset* GetFontByPtnKey(const std::string& ptnKey, int flagLang = -1) const;
  static bool IsJP();
  std::string GetTournamentNumber(const std::string& sNumber, int& tmNumber) const;
  static std::string GetPathForSaveShareImage();

  // --- Store stand-ins
  void CheckAndShowStoreReview();
  void OpenAppInStore(const std::string& appID);

  // --- Analytics (a local event log in the data folder)
  void LogEventLogin(bool retry);
  void LogEventEarnVirtualCurrency(const std::string& currencyName, long long value);
  void LogEventSpendVirtualCurrency(const std::string& currencyName, long long value, int kind);
  void LogEventLevelStart(int lv);
  void LogEventLevelEnd(int lv, bool success);
  void LogEventUnlockAchievement(const std::string& achievementName);
  void SetUserPropertyRewardUsingUser(int numRewardAdsEnds);
  static std::string RewardUsingUserTier(int numRewardAdsEnds);
  static std::string AnalyticsLogPath();

  // --- Recording (not available on this platform)
  void StartRecording(std::function<void()> callbackAvailablePreview);
  void DiscardRecordingVideo();
  void ShareRecordingVideo();
  void PreviewRecordingVideo();
  bool CheckRecordedAndConfirmRecording();
  void InitializeReplayKit();
  static bool IsRecordingAPIAvailable() { return false; }

  // --- Remote configuration: load it (retrying with a growing delay while it fails)
  void LoadWebConfig();
  void CallbackWebConfigLoaded();

  // --- Device facts from the native bridge ("1" iPad flag, scale digit, native scale)
  void CallbackNativeSystemCheck(const std::string& text);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void SetFadeAlpha(float a);
  void ShowFadeLayer(bool on);
  void SetUpScenes();
  void TryLoadTitle();
  void OnSceneLoadedForMove(engine::Scene* scene);
  engine::Task FadeInTask();
  engine::Task WaitForOneSceneTask();
  engine::Task WaitForConfigurationTask();
  void WriteAnalyticsEvent(const std::string& name, const std::vector<std::pair<std::string, std::string>>& params);
  void InitializeAnalytics();
  void OnConsentFinished();

  std::string moveTarget_;
  std::shared_ptr<engine::AsyncOperation> moveOp_;
  int loadedConnection_ = 0;
  int unloadedConnection_ = 0;
  int shopConnection_ = 0;
  engine::TweenHandle fadeTween_;
  engine::TaskHandle fadeInTask_;
  float fadeAlpha_ = 0.0f;
  bool fadeShown_ = false;
  std::string userPropertyRewardTier_;
  std::function<void()> recordingPreviewCallback_;

 public:
  // Last value set for the analytics user property "NumRewardedAdsUsed" (tests, tools).
  const std::string& userPropertyRewardTier() const { return userPropertyRewardTier_; }
  bool fadeLayerShown() const { return fadeShown_; }
};

}  // namespace kelvo
