#pragma once
#include <filesystem>
// WebConfig: fetches the remote configuration document once per run and keeps it. It lets the
// operators change the game server's base URL, sharing and title texts, rewarded-trial timing,
// the pre-registration code and the advertising set-up without a release; every value has a
// fallback, so the game runs on those when the document cannot be fetched. A component on the
// application object (the application manager's `webConfig`), which drives loading and retries.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/time/Task.h"

namespace kelvo {

// The document: one JSON object, any key may be missing. A language pair is a list of one
// text (for every language) or two (Japanese, then every other language); integer entries are
// kept as their decimal text.
struct WebConfigData {
  std::string appSvURL;
  bool hasAppSvURL = false;
  std::string shopGuideURL;
  std::vector<std::string> shareFormat, shareURL;
  std::vector<std::string> myadURLJP, myadURLEN;
  std::vector<std::string> adOrderBanner, adOrderRect, adOrderInste, rewardAdOrder;  // not read
  std::vector<int32_t> intervalMinInste;                                           // not read
  std::vector<std::string> insteWaitMsgJP, insteWaitMsgEN;                         // not read
  int32_t rewardShotSupportWaitMinute = 0;
  int32_t rewardShotSupportHitRate = 0;
  int32_t rewardUnlimited1SRWaitMinute = 0;
  int32_t rewardUnlimited1SRHitRate = 0;
  std::string yoyakuCode;
  int32_t yoyakuValue = 0;
  int32_t attDialog = 0, flagOfferwall = 0;  // not read
  std::vector<std::string> titleTopMsg;
  std::string nextVersion;  // not read
  std::vector<std::string> intervalSecInste;
  int32_t launchAdSleepJudgeMin = 0;
  int32_t launchAdIntervalMin = 0;
  std::vector<std::string> adOrderBannerV45, adOrderRectV45, adOrderInsteV45, adOrderRewardV45;
  int32_t adBannerReloadSec = 0;
  int32_t adRectReloadSec = 0;  // not read

  // Nothing when the text is not a JSON object. A key of another type than expected is taken
  // as missing.
  static std::optional<WebConfigData> FromJson(std::string_view text);
};

class WebConfig : public engine::Component {
 public:
  static constexpr const char* SKU = "9011";
  static constexpr int WWWRequestTimeOut = 6;  // seconds
  static constexpr const char* DefaultAdnetworkID = "0";

  WebConfig();

  std::string URLBase;    // the configuration host's base URL (deploy setting configURLBase)
  std::string configURL;  // URLBase + SKU (+ "A" on Android) + ".txt"

  bool Loading = false;
  bool Loaded = false;
  bool Error = false;
  std::optional<WebConfigData> webConfigData;
  std::function<void()> callbackConfigLoaded;

  std::vector<int32_t> AdBannerNetworkIDs, AdRectNetworkIDs, AdInsteNetworkIDs, AdRewardNetworkIDs;
  int32_t BannerReloadSec = 600;
  int32_t RectReloadSec = 600;
  std::vector<int32_t> listIntervalInsteSecKeys, listIntervalInsteSecValues;

  // Downloads and applies the document, then calls `callback` (see the .cpp for the steps).
  // The first call puts the document of the last successful download in force at once (it is
  // kept in the data folder), so a start without a network does not wait for the host; the
  // download then refreshes it.
  void ConnectConfigFile(std::function<void()> callback);
  // Where the last downloaded document is kept.
  static std::filesystem::path StoredDocumentPath();
  bool usingStoredDocument = false;

 private:
  bool triedStoredDocument_ = false;

 public:

  std::string GetShopGuideURL() const;
  std::string GetShareFormat() const;
  std::string GetShareURL() const;
  int32_t GetRewardShotSupportWaitMinute() const;
  int32_t GetRewardShotSupportHitRate() const;
  int32_t GetRewardUnlimited1SRWaitMinute() const;
  int32_t GetRewardUnlimited1SRHitRate() const;
  std::string GetYoyakuCode() const;
  int32_t GetYoyakuValue() const;
  std::string GetMyAdURL() const;
  std::string GetTitleTopMsg() const;
  int32_t GetIntervalSecInste(int32_t openedHoleNumber) const;
  int32_t GetLaunchAdSleepJudgeMin() const;
  int32_t GetLaunchAdIntervalMin() const;

  // Makes the document's appSvURL the base URL (and saves it) when present, non-empty and
  // different from the current one.
  void UpdateAppSvURLSaved();

  // Applies a downloaded document as a successful download does (steps 5a-5e).
  void ApplyDocument(WebConfigData doc, bool japaneseAtStart);

  // The retry schedule of the application manager: the delay to wait now, and the next one
  // (doubled, at most 300 s).
  static float NextRetryDelay(float& retryDelaySec);

  // The language entry of a pair: the first for Japanese or a one-entry list, else the second;
  // empty for an empty list.
  static std::string LanguageEntry(const std::vector<std::string>& pair, bool japanese);
  // "10:60,50:120,x:9" -> keys {10, 50, 0}, values {60, 120, 9}.
  static void ParseIntervalTable(const std::string& text, std::vector<int32_t>& keys, std::vector<int32_t>& values);
  // "2,x,1" -> {2, 1}.
  static std::vector<int32_t> ParseNetworkList(const std::string& text);

 private:
  engine::Task ConnectConfigFileTask();
  bool IsJapanese() const;  // the game's language flag
};

}  // namespace kelvo
