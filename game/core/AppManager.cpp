/*
 * Brings the application up, leads it to the title and takes it down again. Awake() settles which
 * manager stays, offers it to the lower folders and wires the ports; Start() relies on all of
 * that, then reads the language file, asks for the remote configuration and sorts out the loaded
 * scenes. The title waits in a loop between WaitForConfigurationTask() and TryLoadTitle(), bounded
 * by a counter. OnDestroy() takes back what was handed out.
 */
#include "game/core/AppManager.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "game/ads/UmpManager.h"
#include "game/audio/SoundManager.h"
#include "game/base/AppFrame.h"
#include "game/base/AppManagerPorts.h"
#include "game/net/MyWebRequest.h"
#include "game/net/WebConfig.h"
#include "game/ui/CommonMessageDialog.h"

#include <fmt/format.h>

#include <cstdlib>

namespace kelvo {

void WireAppPorts();  // AppManagerServices.cpp

AppManager* AppManager::Instance = nullptr;

namespace {

// Offers this manager to the folders below it (audio, data, net, ads, ui) for as long as it runs.
void OfferFrame(AppManager* app) {
  // The functions below hold a bare pointer to the manager, so they must be gone before it is. An
  // entry added here needs its matching line in WithdrawFrame().
  AppFrame& f = AppFrame::Get();
  f.ShowCommonMessageDialog = [app](const std::string& message) { app->ShowCommonMessageDialog(message); };
  f.GetLocalizedStr = [app](const std::string& key) { return app->GetLocalizedStr(key); };
  f.GetFontByPtnKey = [app](const std::string& ptnKey) { return app->GetFontByPtnKey(ptnKey); };
  f.DestroyAudioSourceForCourse = [app] { app->DestroyAudioSourceForCourse(); };
  f.LogEventEarnVirtualCurrency = [app](const std::string& c, long long v) { app->LogEventEarnVirtualCurrency(c, v); };
  f.LogEventSpendVirtualCurrency = [app](const std::string& c, long long v, int32_t kind) {
    app->LogEventSpendVirtualCurrency(c, v, kind);
  };
  f.webConfig = [app]() -> engine::Component* { return app->webConfig; };
  f.webRequest = [app]() -> engine::Component* { return app->webRequest; };
  f.umpManager = [app]() -> engine::Component* { return app->UmpMng; };
  f.languageManager = [app] { return app->langMng.get(); };
  f.OfferWebRequest = [](engine::Component* owner, engine::Component* request) {
    auto* web = dynamic_cast<MyWebRequest*>(request);
    // The manager is looked up on the owner's object, not taken from `app`. A filled slot keeps
    // its service, and a request of another type is ignored.
    if (auto* a = owner ? owner->GetComponent<AppManager>() : nullptr; a && web && !a->webRequest) a->webRequest = web;
  };
}

// Empties just what OfferFrame() filled. The entries of the data and identity services have other
// owners and are left alone.
void WithdrawFrame() {
  AppFrame& f = AppFrame::Get();
  f.ShowCommonMessageDialog = nullptr;
  f.GetLocalizedStr = nullptr;
  f.GetFontByPtnKey = nullptr;
  f.DestroyAudioSourceForCourse = nullptr;
  f.LogEventEarnVirtualCurrency = nullptr;
  f.LogEventSpendVirtualCurrency = nullptr;
  f.webConfig = nullptr;
  f.webRequest = nullptr;
  f.umpManager = nullptr;
  f.languageManager = nullptr;
  f.OfferWebRequest = nullptr;
}

}  // namespace

AppManager::AppManager() {
  // Both spellings lead to the same number: "World0" and "WorldE0" give 0.
  for (int i = 0; i < WorldNum; ++i) {
    dicMappingSceneNameWorldNumber[fmt::format("World{}", i)] = i;
    dicMappingSceneNameWorldNumber[fmt::format("WorldE{}", i)] = i;
  }
  // Scenes may share a number, as C1 and C5 do with 10 and C2 and C3 with 11, so a number does not
  // lead back to one scene.
  dicMappingSceneNameWorldNumber["C1"] = 10;
  dicMappingSceneNameWorldNumber["C2"] = 11;
  dicMappingSceneNameWorldNumber["C3"] = 11;
  dicMappingSceneNameWorldNumber["C4"] = 12;
  dicMappingSceneNameWorldNumber["C5"] = 10;
}

void AppManager::Awake() {
  // Debug output stays as the program's flags set it (off unless --verbose).
  engine::Time::SetTargetFrameRate(60);
  // The first manager stays. A second one returns before it offers the frame or wires the ports,
  // and since Instance never points to it, its Start() and OnDestroy() return at once too.
  if (Instance && Instance != this) {
    KLOG_INFO("app", "a second AppManager destroys itself");
    engine::Object::Destroy(gameObject());
    return;
  }
  Instance = this;
  if (!webRequest) webRequest = GetComponent<MyWebRequest>();
  OfferFrame(this);
  engine::GameObject::DontDestroyOnLoad(gameObject());
  currentGamePhase = GamePhase::Launch;
  WireAppPorts();
  langMng = std::make_unique<LanguageManager>();
  if (UmpMng) UmpMng->SetCallbackConsentFormEnd([this] { OnConsentFinished(); });
  giftValue = 0;
  giftCode.clear();
  // The world's music player for the sound manager.
  SoundManager::worldAudioSourceProvider = [](int& index) -> engine::AudioSource* {
    // Set first, so the caller sees -1 when there is no manager to supply an index.
    index = -1;
    return Instance ? Instance->GetWorldAudioSource(index) : nullptr;
  };
  // The analytics stand-in is ready once the frame after wake-up finds its log writable.
  engine::Scheduler::After(0.0f, [this] { InitializeAnalytics(); }, {true, id()});
}

void AppManager::Start() {
  if (Instance != this) return;
  langMng->ReadFile();
  if (commonMsgDlg) commonMsgDlg->gameObject()->SetActive(false);
  // Asked for before SetUpScenes(), because the title's wait looks for the result of this request.
  LoadWebConfig();
  AppPorts::Get().CreateUserIDorSendLoginLog();
  SetUpScenes();
  AppPorts::Get().CheckGoldTicketInUse();
  if (AppPorts::Get().flagEnergySaving()) engine::Time::SetTargetFrameRate(30);
}

void AppManager::OnDestroy() {
  // Without this test, the end of a duplicate would withdraw the frame and the music provider of
  // the manager that stays.
  if (Instance != this) return;
  if (engine::Engine::HasCurrent()) {
    engine::SceneManager::sceneLoaded().Disconnect(loadedConnection_);
    engine::SceneManager::sceneLoaded().Disconnect(shopConnection_);
    engine::SceneManager::sceneUnloaded().Disconnect(unloadedConnection_);
  }
  SoundManager::worldAudioSourceProvider = nullptr;
  Instance = nullptr;
  WithdrawFrame();
}

void AppManager::SetUpScenes() {
  unloadedConnection_ = engine::SceneManager::sceneUnloaded().Connect([this](engine::Scene* s) {
    KLOG_INFO("app", "scene unloaded: {}", s ? s->name() : "?");
    DoForceGC();
  });
  // The unload handler above is connected either way; only the move to the title is optional.
  if (!loadTitleOnStart) return;
  // The persistent scene holds the base scene's survivors; it is not a screen.
  auto screens = [] {
    int n = 0;
    for (engine::Scene* s : engine::SceneManager::LoadedScenes())
      if (s != engine::SceneManager::PersistentScene()) ++n;
    return n;
  };
  // One screen or none means there is nothing to clear away. With BaseScene and one other screen
  // the count is 2, so the other is asked to unload and the task below waits for the count to fall
  // to 1.
  if (screens() <= 1) {
    LoadTitleScene();
    return;
  }
  for (engine::Scene* s : engine::SceneManager::LoadedScenes())
    if (s != engine::SceneManager::PersistentScene() && s->name() != "BaseScene")
      engine::SceneManager::UnloadSceneAsync(s->name());
  StartCoroutine(WaitForOneSceneTask());
}

engine::Task AppManager::WaitForOneSceneTask() {
  // Unloading ends at some later time, so the screens are counted anew each frame until fewer than
  // two are left.
  while (true) {
    int n = 0;
    for (engine::Scene* s : engine::SceneManager::LoadedScenes())
      if (s != engine::SceneManager::PersistentScene()) ++n;
    if (n < 2) {
      if (n == 1 || n == 0) LoadTitleScene();
      co_return;
    }
    co_await engine::NextFrame();
  }
}

void AppManager::LoadTitleScene() { StartCoroutine(WaitForConfigurationTask()); }

// One wait of at most 0.3 s for the remote configuration, ended early by its arrival, so the
// title follows a quick configuration host at once instead of on the next 0.3 s tick.
engine::Task AppManager::WaitForConfigurationTask() {
  const float until = engine::Time::realtimeSinceStartup() + 0.3f;
  // The service is asked directly when the slot is filled, otherwise the port answers. The port's
  // in-memory default is true, which lets the title follow without a wait.
  auto loaded = [this] { return webConfig ? webConfig->Loaded : AppPorts::Get().webConfigLoaded(); };
  while (!loaded() && engine::Time::realtimeSinceStartup() < until) co_await engine::NextFrame();
  TryLoadTitle();
}

void AppManager::TryLoadTitle() {
  const bool loaded = webConfig ? webConfig->Loaded : AppPorts::Get().webConfigLoaded();
  // Each wait that ends without the configuration adds one. Counting from 0, the 22nd wait finds
  // 21 here and goes on, so after about 22 x 0.3 = 6.6 s the title loads without it.
  if (!loaded && cntWaitingWebConfigLoaded < 21) {
    ++cntWaitingWebConfigLoaded;
    LoadTitleScene();
    return;
  }
  MoveScene("Title", "", false, {}, true, {});
  currentGamePhase = GamePhase::BeforeTitle;
}

void AppManager::LoadWebConfig() {
  if (!webConfig) {
    AppPorts::Get().LoadWebConfig();
    return;
  }
  // A download that ended with an error does not return here; it falls through and is started
  // again.
  if (webConfig->Loaded && !webConfig->Error) {
    CallbackWebConfigLoaded();
    return;
  }
  if (webConfig->Loading) return;  // the running download calls back once
  webConfig->ConnectConfigFile([this] { CallbackWebConfigLoaded(); });
}

void AppManager::CallbackWebConfigLoaded() {
  // Success needs no further work. After an error LoadWebConfig() is scheduled again, and its
  // result comes back here, so the tries go on until one succeeds.
  if (!webConfig || !webConfig->Error) return;
  const float delay = WebConfig::NextRetryDelay(retryWebConfigDelaySec);
  KLOG_INFO("app", "remote configuration failed; next try in {} s", delay);
  Invoke(delay, [this] { LoadWebConfig(); }, true);
}

void AppManager::CallbackNativeSystemCheck(const std::string& text) {
  // The text holds one character for IsIPad, one digit for ScreenScale and a number for
  // NativeScale: "122.5" gives true, 2 and 2.5. Anything shorter than three characters leaves the
  // fields unchanged.
  if (text.size() < 3) return;
  IsIPad = text[0] == '1';
  ScreenScale = static_cast<float>(text[1] - '0');
  char* end = nullptr;
  const std::string rest = text.substr(2);
  const float v = std::strtof(rest.c_str(), &end);
  // When no number could be read, strtof leaves `end` at the start and NativeScale keeps its
  // earlier value.
  if (end != rest.c_str()) NativeScale = v;
}

}  // namespace kelvo
