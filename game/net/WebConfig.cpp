/*
 * Loads a JSON configuration document over HTTP and answers queries from it, with built-in
 * defaults until one is in force. ConnectConfigFile first tries the copy on disk, then starts a
 * coroutine that downloads a new one; both routes end in ApplyDocument, which fills webConfigData,
 * the advertising lists and the interval table. A download that decodes is also written back to
 * disk for the next start. Loading keeps a second download from starting while one runs. The
 * getters keep no copies, so a refreshed document shows at the next query.
 */
#include "game/net/WebConfig.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Device.h"
#include "engine/platform/Folders.h"
#include "engine/platform/Random.h"
#include "game/base/AppFrame.h"
#include "game/base/DeploySettings.h"
#include "game/base/Languages.h"
#include "game/net/MyWebRequest.h"

namespace kelvo {

WebConfig::WebConfig() {
  // URLBase has to be set first, because configURL is built from it once, here; changing URLBase
  // later leaves configURL as it was.
  URLBase = DeploySettings::Current().configURLBase;
#if defined(__ANDROID__)
  configURL = URLBase + SKU + "A" + ".txt";
#else
  configURL = URLBase + SKU + ".txt";
#endif
}

bool WebConfig::IsJapanese() const {
  const auto& language = AppFrame::Get().flagLanguage;
  // flagLanguage may be unset; that counts as not Japanese, so the callers take the entry for the
  // other languages.
  return language && language() == kLanguageJapanese;
}

float WebConfig::NextRetryDelay(float& retryDelaySec) {
  // The old value is returned and the doubled one is left in the reference for the next failure:
  // 200 returns 200 and leaves 300, because 400 is over the cap. The start must be above zero,
  // since doubling 0 stays 0.
  const float now = retryDelaySec;
  retryDelaySec *= 2.0f;
  if (retryDelaySec > 300.0f) retryDelaySec = 300.0f;
  return now;
}

std::filesystem::path WebConfig::StoredDocumentPath() {
  return engine::Folders::Get().persistentData / "webconfig.json";
}

namespace {

std::optional<std::string> ReadWhole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A first start has no file and ends here. An empty file gives an empty text instead, which
  // FromJson then refuses.
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Written beside and renamed, so a crash never leaves half a document.
void WriteWhole(const std::filesystem::path& p, const std::string& body) {
  std::error_code ec;
  const std::filesystem::path tmp = p.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    // The flush is part of the test because a full disk may show only when the buffer is written
    // out; without it a short file could replace the good one.
    if (!out || !(out << body) || !out.flush()) {
      KLOG_DEBUG("net", "the configuration document cannot be kept in {}", p.string());
      return;
    }
  }
  // The stream must be closed by now, since some platforms refuse to rename an open file. The
  // error_code form reports a failure without throwing.
  std::filesystem::rename(tmp, p, ec);
  if (ec) KLOG_DEBUG("net", "the configuration document cannot be kept: {}", ec.message());
}

}  // namespace

void WebConfig::ConnectConfigFile(std::function<void()> callback) {
  // The stored function is the one called when the running download ends.
  callbackConfigLoaded = std::move(callback);
  if (!triedStoredDocument_ && !Loaded) {
    // Set before the read, so a missing or unreadable copy is tried once and not again at every
    // retry.
    triedStoredDocument_ = true;
    if (auto body = ReadWhole(StoredDocumentPath())) {
      if (auto doc = WebConfigData::FromJson(*body)) {
        ApplyDocument(std::move(*doc), IsJapanese());
        usingStoredDocument = true;
        KLOG_INFO("net", "configuration of the last start in force; refreshing it");
      }
    }
  }
  // The new callback has already replaced the stored one, so an earlier caller still waiting on
  // this download is no longer called.
  if (Loading) {
    KLOG_DEBUG("net", " skip for now loading .... ");
    return;
  }
  StartCoroutine(ConnectConfigFileTask());
}

engine::Task WebConfig::ConnectConfigFileTask() {
  Loading = true;
  if (!usingStoredDocument) Loaded = false;  // a kept document stays in force while it refreshes
  // Taken before the wait, so a language switch during the download does not affect which interval
  // table is chosen.
  const bool japaneseAtStart = IsJapanese();
  engine::Future<engine::HttpResponse> reply;
  engine::HttpClient::Instance().Get(configURL, std::chrono::seconds(WWWRequestTimeOut),
                                     [reply](const engine::HttpResponse& r) mutable { reply.Set(r); });
  const engine::HttpResponse response = co_await reply;

  std::optional<WebConfigData> doc;
  if (response.ok()) doc = WebConfigData::FromJson(response.body);
  if (!doc) {
    // The previous document, if any, stays in force; a body that is no JSON object counts
    // as a failed download, so the retry schedule fetches it again.
    const std::string error = !response.error.empty() ? response.error
                              : !response.ok()        ? "HTTP " + std::to_string(response.status)
                                                      : "the document is not a JSON object";
    KLOG_DEBUG("net", "Error:{}", error);
    Error = true;
  } else {
    ApplyDocument(std::move(*doc), japaneseAtStart);
    // Only a body that has decoded gets here, so a bad reply cannot overwrite the kept copy.
    WriteWhole(StoredDocumentPath(), response.body);
  }
  // Cleared before the callback, which may then call ConnectConfigFile again at once. The callback
  // also runs after a failure, so it has to look at Error to tell the two apart.
  Loading = false;
  if (callbackConfigLoaded) {
    // A copy is called because the callback may assign callbackConfigLoaded through
    // ConnectConfigFile, which would destroy the function while it runs.
    auto cb = callbackConfigLoaded;
    cb();
  }
}

void WebConfig::ApplyDocument(WebConfigData doc, bool japaneseAtStart) {
  webConfigData = std::move(doc);
  const WebConfigData& d = *webConfigData;
  if (!d.intervalSecInste.empty()) {
    ParseIntervalTable(LanguageEntry(d.intervalSecInste, japaneseAtStart), listIntervalInsteSecKeys,
                       listIntervalInsteSecValues);
  }
  // The network lists follow the device's language, whereas the interval table above follows the
  // game's language flag.
  const bool systemJapanese = engine::DeviceLanguage() == engine::SystemLanguage::Japanese;
  auto rebuild = [&](const std::vector<std::string>& pair, std::vector<int32_t>& list) {
    if (pair.empty()) return;  // missing or empty: the list keeps its content
    // With the pair {"2,1", "1"} a Japanese device gets {2, 1} and any other gets {1}.
    list = ParseNetworkList(LanguageEntry(pair, systemJapanese));
  };
  rebuild(d.adOrderBannerV45, AdBannerNetworkIDs);
  rebuild(d.adOrderRectV45, AdRectNetworkIDs);
  rebuild(d.adOrderInsteV45, AdInsteNetworkIDs);
  rebuild(d.adOrderRewardV45, AdRewardNetworkIDs);
  BannerReloadSec = d.adBannerReloadSec;
  RectReloadSec = d.adBannerReloadSec;
  UpdateAppSvURLSaved();
  Loaded = true;
  Error = false;
}

void WebConfig::UpdateAppSvURLSaved() {
  if (!webConfigData || !webConfigData->hasAppSvURL || webConfigData->appSvURL.empty()) return;
  const std::string& url = webConfigData->appSvURL;
  AppFrame& frame = AppFrame::Get();
  if (frame.appServerURL && frame.SetAppServerURL) {
    // Compared first, so an unchanged URL does not trigger another save at every refresh.
    if (url != frame.appServerURL()) frame.SetAppServerURL(url);
    return;
  }
  // Without the data singleton (tools, tests) the request layer's base URL takes it.
  if (auto* web = MyWebRequest::Get(); web && web->fallbackAppSVURL != url) web->fallbackAppSVURL = url;
}

std::string WebConfig::GetShopGuideURL() const { return webConfigData ? webConfigData->shopGuideURL : ""; }
std::string WebConfig::GetShareFormat() const {
  return webConfigData ? LanguageEntry(webConfigData->shareFormat, IsJapanese()) : "";
}
std::string WebConfig::GetShareURL() const {
  return webConfigData ? LanguageEntry(webConfigData->shareURL, IsJapanese()) : "";
}
int32_t WebConfig::GetRewardShotSupportWaitMinute() const {
  // The 30 stands in when there is no document at all; a document without this key yields the
  // record's own default, 0.
  return webConfigData ? webConfigData->rewardShotSupportWaitMinute : 30;
}
int32_t WebConfig::GetRewardShotSupportHitRate() const {
  return webConfigData ? webConfigData->rewardShotSupportHitRate : 1;
}
int32_t WebConfig::GetRewardUnlimited1SRWaitMinute() const {
  return webConfigData ? webConfigData->rewardUnlimited1SRWaitMinute : 30;
}
int32_t WebConfig::GetRewardUnlimited1SRHitRate() const {
  return webConfigData ? webConfigData->rewardUnlimited1SRHitRate : 1;
}
std::string WebConfig::GetYoyakuCode() const { return webConfigData ? webConfigData->yoyakuCode : ""; }
int32_t WebConfig::GetYoyakuValue() const { return webConfigData ? webConfigData->yoyakuValue : 0; }

std::string WebConfig::GetMyAdURL() const {
  if (!webConfigData) return "";
  const auto& list = IsJapanese() ? webConfigData->myadURLJP : webConfigData->myadURLEN;
  // Must come before the draw, as an empty list has no valid index. For three entries the index
  // has to be 0 to 2, so Range must leave out its upper bound.
  if (list.empty()) return "";
  return list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}

std::string WebConfig::GetTitleTopMsg() const {
  return webConfigData ? LanguageEntry(webConfigData->titleTopMsg, IsJapanese()) : "";
}

int32_t WebConfig::GetIntervalSecInste(int32_t openedHoleNumber) const {
  if (!webConfigData || listIntervalInsteSecKeys.empty() ||
      listIntervalInsteSecKeys.size() != listIntervalInsteSecValues.size()) {
    return 0;
  }
  // The first key above the hole number wins, so the keys must ascend. With "10:60,50:120", hole 9
  // gives 60, hole 10 gives 120 and hole 50 runs past the table and gives 0.
  for (std::size_t i = 0; i < listIntervalInsteSecKeys.size(); ++i) {
    if (listIntervalInsteSecKeys[i] > openedHoleNumber) return listIntervalInsteSecValues[i];
  }
  return 0;
}

int32_t WebConfig::GetLaunchAdSleepJudgeMin() const {
  return webConfigData ? webConfigData->launchAdSleepJudgeMin : 0;
}
int32_t WebConfig::GetLaunchAdIntervalMin() const { return webConfigData ? webConfigData->launchAdIntervalMin : 0; }

}  // namespace kelvo
