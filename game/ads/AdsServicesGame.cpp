// GameAdsServices: the advertising and consent managers' view of the rest of the game. Every
// call into another service of the game is in this file.
//
// Services that are not part of the game yet answer from memory (MemoryAdsServices defaults).
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ads/AdsServices.h"
#include "game/ads/UmpManager.h"

namespace kelvo {

namespace {

class GameAdsServices : public MemoryAdsServices {
 public:
  bool IsGDPR() const override {
    if (const UmpManager* u = Ump()) return u->IsGDPR();
    return MemoryAdsServices::IsGDPR();
  }
  bool CanShowAds() const override {
    if (const UmpManager* u = Ump()) return u->CanShowAds();
    return MemoryAdsServices::CanShowAds();
  }
  void ShowLocalizedMessage(const std::string& key) override {
    KLOG_INFO("ads", "message: {}", key);
    MemoryAdsServices::ShowLocalizedMessage(key);
  }

 private:
  static const UmpManager* Ump() { return engine::GameObject::FindObjectOfType<UmpManager>(true); }
};

}  // namespace

AdsServices& AdsServices::Game() {
  static GameAdsServices services;
  return services;
}

}  // namespace kelvo
