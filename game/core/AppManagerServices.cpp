// AppManager: message dialogs, the shop hook, texts, analytics (a local event log), the store
// stand-ins and the recording hooks.
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "engine/platform/Folders.h"
#include "engine/platform/OpenUrl.h"
#include "engine/time/Scheduler.h"
#include "game/ads/AdsManager.h"
#include "game/ads/UmpManager.h"
#include "game/base/AppManagerPorts.h"
#include "game/base/DeploySettings.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/ui/CommonMessageDialog.h"
#include "game/ui/DialogBaseController.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <fstream>

namespace kelvo {

// --- The ports point at the data service while it exists, else at the in-memory defaults.

void WireAppPorts() {
  AppPorts& p = AppPorts::Get();
  auto& m = AppPorts::memory();
  // The instance is looked up on each call, not captured, so the data service may appear or
  // disappear after the wiring and the ports follow.
  auto dm = [] { return DataManager::Instance; };
  p.SEVolume = [dm, &m] { return dm() ? dm()->SEVolume : m.seVolume; };
  p.BGMVolume = [dm, &m] { return dm() ? dm()->BGMVolume : m.bgmVolume; };
  p.FlagLanguage = [dm, &m] {
    if (!dm()) return m.language;
    const int lang = dm()->FlagLanguage;
    // A stored language outside 0 to kLanguageCount - 1 falls back to 0, so callers can index by
    // language. The in-memory value is passed on unchecked.
    return lang >= 0 && lang < kLanguageCount ? lang : 0;
  };
  p.flagEnergySaving = [dm, &m] { return dm() ? dm()->flagEnergySaving : m.energySaving; };
  p.flagRec = [dm, &m] { return dm() ? dm()->flagRec : m.rec; };
  // Writes to one place only: the in-memory value without a data service, otherwise the saved
  // settings.
  p.SetFlagRec = [dm, &m](bool v) {
    if (!dm()) {
      m.rec = v;
      return;
    }
    // Either answer to the recording question also stops asking (the display flag goes off).
    dm()->SetAndSaveKeyRec(v);
    dm()->SetAndSaveKeyRecDisp(false);
  };
  p.highestOpenLevel = [dm, &m] { return dm() ? dm()->GetMaxOpenHoleNumber() : m.highestOpenLevel; };
  p.ticketCount = [dm, &m] {
    // Free and bought tickets are reported as one total: 3 free and 2 bought give 5.
    return dm() ? dm()->playerData.ticketsfree + dm()->playerData.ticketsbuy : m.tickets;
  };
  p.isCourse = [dm, &m] { return dm() ? dm()->isCourse : m.isCourse; };
  p.SetCurrentLevel = [dm, &m](int lv) {
    // The in-memory copy is written even when the data service exists, so both hold the same level
    // after a call. The same goes for flagGoGame below.
    m.currentLevel = lv;
    if (dm()) dm()->currentHoleNumber = lv;
  };
  p.flagGoGame = [dm, &m] { return dm() ? dm()->flagGoGame : m.flagGoGame; };
  p.SetFlagGoGame = [dm, &m](bool v) {
    m.flagGoGame = v;
    if (dm()) dm()->flagGoGame = v;
  };
  // This port has no in-memory counterpart and does nothing without the data service.
  p.CheckGoldTicketInUse = [dm] {
    if (dm()) dm()->CheckGoldTicketInUse();
  };
  // Lets the data service translate through whichever AppManager exists at the time of the call;
  // without one the key itself is shown.
  DataManager::localize = [](std::string_view key) {
    return AppManager::Instance ? AppManager::Instance->GetLocalizedStr(std::string(key)) : std::string(key);
  };
}

// --- Dialogs

void AppManager::ShowCommonMessageDialog(const std::string& message, bool /*isError*/, const std::string& title) {
  // An empty second label with an empty callback stands for a dialog with one button. The isError
  // argument has no effect on this path.
  ShowCommonMessageDialog(message, GetLocalizedStr("OK_Default"), false, {}, title, "", false, {});
}

void AppManager::ShowCommonMessageDialog(const std::string& message, const std::string& sBtn1, bool /*isError*/,
                                         const std::string& title, std::function<void()> callback) {
  ShowCommonMessageDialog(message, sBtn1, false, std::move(callback), title, "", false, {});
}

// The shorter overloads end up here, so this is the one place that touches the dialog object.
void AppManager::ShowCommonMessageDialog(const std::string& msg, const std::string& button1, bool isStrong1,
                                         std::function<void()> callback1, const std::string& title,
                                         const std::string& button2, bool isStrong2,
                                         std::function<void()> callback2) {
  // Without a dialog the message only reaches the log and neither callback is called, so a caller
  // must not rely on an answer arriving.
  if (!commonMsgDlg) {
    KLOG_WARN("app", "no message dialog for: {}", msg);
    return;
  }
  // The dialog object may be inactive between uses, so it is switched on before being asked to
  // show.
  commonMsgDlg->gameObject()->SetActive(true);
  commonMsgDlg->ShowDialog(msg, button1, isStrong1, std::move(callback1), title, button2, isStrong2,
                           std::move(callback2));
}

// The three callbacks are stored on the object because they are needed after this call returns:
// when the shop scene arrives and while its dialog lives. A second call replaces them.
void AppManager::ShowShopDialog(std::function<void(bool)> callUIRaycasterOnOff,
                                std::function<void(bool)> callShowOrHideObjectsAtUIOverlay,
                                std::function<void()> callStartHidden) {
  callUIRaycasterOnOffForShopDialog = std::move(callUIRaycasterOnOff);
  callShowOrHideObjectsAtUIOverlayForShopDialog = std::move(callShowOrHideObjectsAtUIOverlay);
  callShopWindowStartHidden = std::move(callStartHidden);
  // The caller's UI stops taking input before the load begins, so it cannot be used while the shop
  // is on its way. The dialog's last callback or a failed load turns it back on.
  if (callUIRaycasterOnOffForShopDialog) callUIRaycasterOnOffForShopDialog(false);
  // Keeps a single shop listener if the shop is requested again before the first load has arrived.
  engine::SceneManager::sceneLoaded().Disconnect(shopConnection_);
  shopConnection_ = engine::SceneManager::sceneLoaded().Connect([this](engine::Scene* scene) {
    // Other scenes may load first; the connection is kept until the shop itself arrives and is
    // then removed, so each request is handled once.
    if (!scene || scene->name() != "Shop") return;
    engine::SceneManager::sceneLoaded().Disconnect(shopConnection_);
    shopConnection_ = 0;
    sceneShop = scene;
    if (DialogBaseController* dlg = DialogBaseController::FindIn(scene)) {
      dlg->ShowDialog(
          [] {},
          [this] {
            if (callShowOrHideObjectsAtUIOverlayForShopDialog) callShowOrHideObjectsAtUIOverlayForShopDialog(true);
            if (callShopWindowStartHidden) callShopWindowStartHidden();
          },
          [this] {
            // Gives input back to the caller's UI, then forgets the scene before requesting its
            // unload, so sceneShop does not keep pointing at a scene that is going away.
            if (callUIRaycasterOnOffForShopDialog) callUIRaycasterOnOffForShopDialog(true);
            sceneShop = nullptr;
            engine::SceneManager::UnloadSceneAsync("Shop");
          });
    } else {
      KLOG_ERROR("app", "the shop scene has no dialog");
    }
    if (callShowOrHideObjectsAtUIOverlayForShopDialog) callShowOrHideObjectsAtUIOverlayForShopDialog(false);
  });
  // A null result means no load was started and the listener would wait for nothing. It is removed
  // and the input switched off above is restored, or the caller's UI would stay dead.
  if (!engine::SceneManager::LoadSceneAsync("Shop")) {
    KLOG_ERROR("app", "no shop scene");
    engine::SceneManager::sceneLoaded().Disconnect(shopConnection_);
    shopConnection_ = 0;
    if (callUIRaycasterOnOffForShopDialog) callUIRaycasterOnOffForShopDialog(true);
  }
}

// --- Text

std::string AppManager::GetLocalizedStr(const std::string& key, int flagLang) const {
  // The value -1 selects the language in the settings; any other number is passed on as given.
  const int lang = flagLang == -1 ? AppPorts::Get().FlagLanguage() : flagLang;
  // Without a language manager the key is returned, so callers get some text rather than an empty
  // string.
  return langMng ? langMng->LocalizedString(key, lang) : key;
}

int AppManager::GetLocalizedFontSize(const std::vector<int>& fontSizes, int defaultFontSize) const {
  // Font size and horizontal scale follow the current language setting and have no override. They
  // go through static functions, so they work while langMng is null.
  return LanguageManager::GetLocalizedFontSize(fontSizes, defaultFontSize, AppPorts::Get().FlagLanguage());
}

float AppManager::GetLocalizedScaleX(const std::vector<float>& scaleXs, float defaultScaleX) const {
  return LanguageManager::GetLocalizedScaleX(scaleXs, defaultScaleX, AppPorts::Get().FlagLanguage());
}

const FontAsset* AppManager::GetFontByPtnKey(const std::string& ptnKey, int flagLang) const {
  const int lang = flagLang == -1 ? AppPorts::Get().FlagLanguage() : flagLang;
  // The result is null when there is no language manager, which callers must expect.
  return langMng ? langMng->GetFontByPtnKey(ptnKey, lang) : nullptr;
}

// Asks for the language of the device, not the one chosen in the game, so the two can differ.
bool AppManager::IsJP() { return engine::DeviceLanguage() == engine::SystemLanguage::Japanese; }

std::string AppManager::GetTournamentNumber(const std::string& sNumber, int& tmNumber) const {
  tmNumber = 0;
  const char* b = sNumber.data();
  auto [p, ec] = std::from_chars(b, b + sNumber.size(), tmNumber);
  // The entire text must be a number: "12" gives 12, while "12a" stops at the letter and gives 0,
  // as does an empty string. Checking only the error code would accept "12a" as 12.
  if (ec != std::errc() || p != b + sNumber.size()) {
    KLOG_WARN("app", "tournament number '{}' is not a number", sNumber);
    tmNumber = 0;
  }
  // The text is built from the original string even when parsing failed; only tmNumber tells the
  // caller about the failure.
  return FormatLocalized(GetLocalizedStr("TM_Number_Fmt"), {sNumber});
}

std::string AppManager::GetPathForSaveShareImage() {
  return (engine::Folders::Get().temporaryCache / "Kelvoshot_Screenshot.jpg").string();
}

// --- Store stand-ins: the store page is a deploy setting opened in the browser.

void AppManager::CheckAndShowStoreReview() {
  const std::string& url = DeploySettings::Current().storePageURL;
  if (!engine::OpenUrl(url)) KLOG_ERROR("app", "review: cannot open the store page {}", url);
}

void AppManager::OpenAppInStore(const std::string& appID) {
  // The page comes from the deploy settings, so appID does not select it and only appears in the
  // log.
  const std::string& url = DeploySettings::Current().storePageURL;
  KLOG_INFO("app", "store page for {}", appID);
  if (!engine::OpenUrl(url)) KLOG_ERROR("app", "cannot open the store page {}", url);
}

// --- Analytics

std::string AppManager::AnalyticsLogPath() {
  return (engine::Folders::Get().persistentData / "analytics_events.jsonl").string();
}

void AppManager::InitializeAnalytics() {
  std::error_code ec;
  // The error code overload does not throw. If the folder cannot be made, opening the file below
  // fails and reports it.
  std::filesystem::create_directories(engine::Folders::Get().persistentData, ec);
  // Append mode creates a missing file and leaves earlier events in place, so this serves as a
  // write test.
  std::ofstream f(AnalyticsLogPath(), std::ios::app);
  if (!f) {
    KLOG_ERROR("app", "analytics unavailable: cannot write {}", AnalyticsLogPath());
    return;
  }
  f.close();
  // Must be set before the first event, because WriteAnalyticsEvent drops everything while it is
  // false.
  analyticsReady = true;
  WriteAnalyticsEvent("app_open", {{"session_timeout_minutes", "30"}});
}

void AppManager::WriteAnalyticsEvent(const std::string& name,
                                     const std::vector<std::pair<std::string, std::string>>& params) {
  // This is the gate for the event methods that do not check for themselves: events logged before
  // initialisation are dropped, not queued.
  if (!analyticsReady) return;
  nlohmann::json j;
  j["time"] = engine::Clock::Now().ToString();
  j["event"] = name;
  // An event without parameters, such as "login", gets no "params" entry at all.
  for (auto& [k, v] : params) j["params"][k] = v;
  std::ofstream f(AnalyticsLogPath(), std::ios::app);
  // Each event is one JSON object on its own line; dump() escapes line breaks inside values, so
  // they cannot split a record. If the file cannot be opened, the event is dropped without a
  // message.
  if (f) f << j.dump() << '\n';
}

void AppManager::LogEventLogin(bool retry) {
  if (!analyticsReady) {
    // The second attempt comes 3 seconds later and passes false, so there is at most one retry and
    // no endless chain.
    if (retry) Invoke(3.0f, [this] { LogEventLogin(false); }, true);
    return;
  }
  WriteAnalyticsEvent("login", {});
}

void AppManager::LogEventEarnVirtualCurrency(const std::string& currencyName, long long value) {
  WriteAnalyticsEvent("earn_virtual_currency",
                      {{"virtual_currency_name", currencyName}, {"value", std::to_string(value)}});
}

void AppManager::LogEventSpendVirtualCurrency(const std::string& currencyName, long long value, int kind) {
  // Kind 0 is logged as "RedoShot" and any other value as "ResetTmScore".
  WriteAnalyticsEvent("spend_virtual_currency", {{"item_name", kind != 0 ? "ResetTmScore" : "RedoShot"},
                                                 {"value", std::to_string(value)},
                                                 {"virtual_currency_name", currencyName}});
}

void AppManager::LogEventLevelStart(int lv) { WriteAnalyticsEvent("level_start", {{"level_name", std::to_string(lv)}}); }

void AppManager::LogEventLevelEnd(int lv, bool success) {
  WriteAnalyticsEvent("level_end", {{"level_name", std::to_string(lv)}, {"success", success ? "1" : "0"}});
}

void AppManager::LogEventUnlockAchievement(const std::string& achievementName) {
  WriteAnalyticsEvent("unlock_achievement", {{"achievement_id", achievementName}});
}

// The tests run in ascending order and each relies on the earlier ones having failed, so new tiers
// must keep that order. A count of 5 stops at "3-5", 6 gives "5-10" and 1001 reaches the last
// line. Negative counts are treated as 0.
std::string AppManager::RewardUsingUserTier(int n) {
  if (n <= 0) return "0";
  if (n == 1) return "1";
  if (n == 2) return "2";
  if (n <= 5) return "3-5";
  if (n <= 10) return "5-10";
  if (n <= 20) return "11-20";
  if (n <= 50) return "21-50";
  if (n <= 100) return "51-100";
  if (n <= 200) return "101-200";
  if (n <= 500) return "201-500";
  if (n <= 1000) return "501-1000";
  return "1001-";
}

void AppManager::SetUserPropertyRewardUsingUser(int numRewardAdsEnds) {
  // Before analytics is ready the tier is not stored either, so userPropertyRewardTier() keeps its
  // previous value.
  if (!analyticsReady) return;
  userPropertyRewardTier_ = RewardUsingUserTier(numRewardAdsEnds);
  WriteAnalyticsEvent("set_user_property", {{"NumRewardedAdsUsed", userPropertyRewardTier_}});
}

// --- Recording: this platform has no screen recorder.

void AppManager::InitializeReplayKit() { KLOG_INFO("app", "screen recording: not available"); }

void AppManager::StartRecording(std::function<void()> callbackAvailablePreview) {
  // With the recording setting off the call has no effect, and a callback stored earlier is left
  // in place.
  if (!AppPorts::Get().flagRec()) return;
  recordingPreviewCallback_ = std::move(callbackAvailablePreview);
  KLOG_INFO("app", "screen recording: not available");
}

void AppManager::DiscardRecordingVideo() {
  Invoke(0.1f, [] { KLOG_DEBUG("app", "no recording to discard"); }, true);
}

// Returns false at once, before the player answers, so sharing and previewing both end in this
// question. The answer arrives later through the dialog callbacks and only changes the setting
// that StartRecording reads.
bool AppManager::CheckRecordedAndConfirmRecording() {
  // No preview ever exists: ask whether to record next time.
  ShowCommonMessageDialog(
      GetLocalizedStr("Msg_CurrentPlayNotRecorded"), GetLocalizedStr("DoNotRecord"), false,
      [] { AppPorts::Get().SetFlagRec(false); }, GetLocalizedStr("RecordingSettings"),
      GetLocalizedStr("Record_ON"), true, [] {
        AppPorts::Get().SetFlagRec(true);
        KLOG_INFO("app", "screen recording: not available");
      });
  return false;
}

void AppManager::ShareRecordingVideo() {
  if (CheckRecordedAndConfirmRecording()) KLOG_INFO("app", "share: not available");
}

void AppManager::PreviewRecordingVideo() {
  if (CheckRecordedAndConfirmRecording()) KLOG_INFO("app", "preview: not available");
}

void AppManager::OnConsentFinished() {
  // A missing consent manager is treated like a refusal: the advertising SDKs are not initialised
  // unless it exists and permits requests.
  if (UmpMng && UmpMng->CanRequestAds()) {
    if (AdsManager::Instance) AdsManager::Instance->InitializeAdSDKs();
  } else {
    KLOG_INFO("app", "consent: advertisements may not be requested");
  }
}

}  // namespace kelvo
