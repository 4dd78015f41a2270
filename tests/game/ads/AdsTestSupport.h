#pragma once
// Shared pieces of the advertising tests: a presenter the test drives by hand, and a base
// object with the three house-ads adapters and the manager over in-memory services.
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Clock.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AdsServices.h"
#include "game/ads/HouseAdsAdapter.h"
#include "game/ads/HousePromoPresenter.h"

namespace kelvo::test {

class ManualPresenter : public HousePromoPresenter {
 public:
  struct Pending {
    HousePromo promo;
    HousePromoCallbacks cbs;
  };
  std::vector<Pending> shown;
  std::map<std::pair<int32_t, AdFormat>, bool> strips;

  void Present(const HousePromo& p, HousePromoCallbacks c) override { shown.push_back({p, std::move(c)}); }
  void SetStripVisible(int32_t n, AdFormat f, bool v) override { strips[{n, f}] = v; }

  Pending& last() { return shown.back(); }
  void Open() { if (last().cbs.opened) last().cbs.opened(); }
  void WatchToEnd() {
    Open();
    if (last().cbs.rewardEarned) last().cbs.rewardEarned();
    last().cbs.closed();
  }
  void CloseEarly() {
    Open();
    last().cbs.closed();
  }
  int VisibleStrips() const {
    int n = 0;
    for (auto& [k, v] : strips) n += v ? 1 : 0;
    return n;
  }
};

// The advertising object of the base scene: the three house-ads adapters (loading at once) shown
// through `presenter`, and the manager over `services` with every format ordered 6, 7, 9. Awake
// and Start still need a frame before the caller initialises the networks.
inline AdsManager* CreateHouseAds(HousePromoPresenter& presenter, MemoryAdsServices& services,
                                  std::map<int32_t, HouseAdsAdapter*>& net) {
  auto* go = engine::GameObject::Create("AdsManager");
  for (int32_t n : {6, 7, 9}) {
    auto* a = go->AddComponent<HouseAdsAdapter>(n);
    a->presenter = &presenter;
    a->loadSeconds = 0.0f;
    net[n] = a;
  }
  auto* ads = go->AddComponent<AdsManager>();
  ads->services = &services;
  for (AdFormat f : {AdFormat::Banner, AdFormat::Rect, AdFormat::Interstitial, AdFormat::Rewarded})
    services.networkIDs[int(f)] = {6, 7, 9};
  return ads;
}

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Clock::SetTestNow(engine::DateTime::FromParts(2026, 12, 23, 10, 0, 0));
    ads = CreateHouseAds(presenter, services, net);
    e.Step(1 / 60.f);  // Awake and Start
    ads->InitializeAdSDKs();
  }
  void TearDown() override { engine::Clock::ClearTest(); }

  // Every network has every format it offers loaded (true) or nothing (false).
  void AllReady(AdFormat f, bool ready) {
    for (auto& [n, a] : net) a->SetReady(f, ready && a->Offers(f));
  }
  void Frames(int n = 2) { e.RunFrames(n, 1 / 60.f); }

  // Services and presenter outlive the engine, whose objects use them until they are gone.
  MemoryAdsServices services;
  ManualPresenter presenter;
  engine::Engine e;
  std::map<int32_t, HouseAdsAdapter*> net;
  AdsManager* ads = nullptr;
};

}  // namespace kelvo::test
