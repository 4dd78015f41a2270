// GameAdsServices: the advertising and consent managers' view of the rest of the game. Every
// call into another service of the game is in this file. Where a service does not exist (a
// screen opened on its own, a tool), the in-memory answers of MemoryAdsServices stand in.
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "game/ads/AdsServices.h"
#include "game/ads/UmpManager.h"
#include "game/audio/SoundManager.h"
#include "game/base/AppFrame.h"
#include "game/data/DataManager.h"
#include "game/net/WebConfig.h"

namespace kelvo {

namespace {

// No service pointer is kept: each answer looks its service up at the moment of the call, so one
// that appears or goes away later is noticed by the next call. Deriving from MemoryAdsServices
// supplies the fallback answers and the storage behind them.
class GameAdsServices : public MemoryAdsServices {
 public:
  // ---- player: the data manager
  bool IsAdsOn() const override { return Data() ? Data()->IsAdsOn() : MemoryAdsServices::IsAdsOn(); }
  bool IsAdsFree() const override { return Data() ? Data()->IsAdsFree() : MemoryAdsServices::IsAdsFree(); }
  bool AdsRewardOn() const override { return Data() ? Data()->AdsRewardOn : MemoryAdsServices::AdsRewardOn(); }
  int32_t GetMaxOpenHoleNumber() const override {
    return Data() ? Data()->GetMaxOpenHoleNumber() : MemoryAdsServices::GetMaxOpenHoleNumber();
  }
  int32_t GetCountAd(AdFormat f) const override {
    DataManager* d = Data();
    // Counters kept in memory are separate from the data manager's. They are not carried over when
    // a data manager appears later.
    if (!d) return MemoryAdsServices::GetCountAd(f);
    switch (f) {
      case AdFormat::Banner: return d->CountAdBanner;
      case AdFormat::Rect: return d->CountAdRect;
      case AdFormat::Interstitial: return d->CountAdInste;
      case AdFormat::Rewarded: return d->CountAdReward;
      // A format without a stored counter reads as 0, and SetAndSaveCountAd drops writes for it in
      // the same way.
      default: return 0;
    }
  }
  void SetAndSaveCountAd(AdFormat f, int32_t n) override {
    DataManager* d = Data();
    if (!d) return MemoryAdsServices::SetAndSaveCountAd(f, n);
    switch (f) {
      case AdFormat::Banner: d->SetAndSaveCountAdBanner(n); break;
      case AdFormat::Rect: d->SetAndSaveCountAdRect(n); break;
      case AdFormat::Interstitial: d->SetAndSaveCountAdInste(n); break;
      case AdFormat::Rewarded: d->SetAndSaveCountAdReward(n); break;
      default: break;
    }
  }

  // ---- remote configuration
  std::vector<int32_t> AdNetworkIDs(AdFormat f) const override {
    const WebConfig* w = Config();
    if (!w) return MemoryAdsServices::AdNetworkIDs(f);
    switch (f) {
      case AdFormat::Banner: return w->AdBannerNetworkIDs;
      case AdFormat::Rect: return w->AdRectNetworkIDs;
      case AdFormat::Interstitial: return w->AdInsteNetworkIDs;
      case AdFormat::Rewarded: return w->AdRewardNetworkIDs;
      // An empty list gives the rotation no network to try for this format.
      default: return {};
    }
  }
  int32_t GetIntervalSecInste(int32_t openedHoleNumber) const override {
    const WebConfig* w = Config();
    // The hole number matters only with a configuration; the in-memory answer ignores it and
    // returns one fixed interval.
    return w ? w->GetIntervalSecInste(openedHoleNumber) : MemoryAdsServices::GetIntervalSecInste(openedHoleNumber);
  }
  int32_t GetLaunchAdSleepJudgeMin() const override {
    const WebConfig* w = Config();
    return w ? w->GetLaunchAdSleepJudgeMin() : MemoryAdsServices::GetLaunchAdSleepJudgeMin();
  }
  int32_t GetLaunchAdIntervalMin() const override {
    const WebConfig* w = Config();
    return w ? w->GetLaunchAdIntervalMin() : MemoryAdsServices::GetLaunchAdIntervalMin();
  }

  // ---- consent: the consent manager on the application object
  bool IsGDPR() const override {
    // Without a consent manager the inherited fields answer, by default "not GDPR" here and "may
    // show" in CanShowAds.
    if (const UmpManager* u = Ump()) return u->IsGDPR();
    return MemoryAdsServices::IsGDPR();
  }
  bool CanShowAds() const override {
    if (const UmpManager* u = Ump()) return u->CanShowAds();
    return MemoryAdsServices::CanShowAds();
  }

  // ---- music and messages
  void StopBGMForAds() override {
    // Without a sound manager this does nothing; the call counters of the base class are not
    // advanced either.
    if (SoundManager::Instance) SoundManager::Instance->StopBGMForAds();
  }
  void FadeInBGMForAds() override {
    if (SoundManager::Instance) SoundManager::Instance->FadeInBGMForAds();
  }
  void ShowLocalizedMessage(const std::string& key) override {
    const AppFrame& frame = AppFrame::Get();
    // Both hooks are needed, one to turn the key into text and one to show it. If either is unset,
    // the untranslated key is logged and added to the in-memory messages.
    if (frame.ShowCommonMessageDialog && frame.GetLocalizedStr) {
      frame.ShowCommonMessageDialog(frame.GetLocalizedStr(key));
      return;
    }
    KLOG_INFO("ads", "message (no message dialog): {}", key);
    MemoryAdsServices::ShowLocalizedMessage(key);
  }

 private:
  static DataManager* Data() { return DataManager::Instance; }
  static const WebConfig* Config() {
    // The slot of the application frame has priority. If it is unset, or yields null or an object
    // of another type, the search among the game objects follows. That can also find nothing, so
    // callers must test the result.
    if (const auto& slot = AppFrame::Get().webConfig)
      if (auto* w = dynamic_cast<WebConfig*>(slot())) return w;
    return engine::GameObject::FindObjectOfType<WebConfig>(true);
  }
  static const UmpManager* Ump() {
    // The lookup order is the same as in Config(): the frame's slot first, then the search, with
    // nullptr possible at the end.
    if (const auto& slot = AppFrame::Get().umpManager)
      if (auto* u = dynamic_cast<UmpManager*>(slot())) return u;
    return engine::GameObject::FindObjectOfType<UmpManager>(true);
  }
};

}  // namespace

AdsServices& AdsServices::Game() {
  // Built on the first call and kept until the program ends, so a holder may store the address, as
  // AppOpenAdHolder does. The in-memory fallback values are therefore shared by all callers too.
  static GameAdsServices services;
  return services;
}

}  // namespace kelvo
