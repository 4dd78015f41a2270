/*
 * Builds a clear screen with a ticket label and a video button, then carries one reward round
 * through the ads manager. Build has to run first, because it fills the pointers the other methods
 * follow. A press checks readiness and asks for the show, and the result callback updates the
 * counters and redraws the label.
 */
#pragma once
// A small reward screen for the end-to-end advertising tests: a ticket counter and a
// "watch a video" button wired the way the game's screens use the advertising manager
// (ready check, show, reward in the callback, the not-ready message otherwise), over the
// house-ads adapters and the on-screen house panel.
#include <string>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/render/Input.h"
#include "engine/ui/UIBuilder.h"
#include "game/ads/AdsComponents.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AdsServices.h"
#include "game/ads/HouseAdsAdapter.h"
#include "game/ads/HousePromoPanel.h"

namespace kelvo::test {

struct RewardScreen {
  AdsManager* ads = nullptr;
  HousePromoPanel* panel = nullptr;
  engine::Button* watch = nullptr;
  engine::Text* tickets = nullptr;
  int ticketCount = 10;
  int rewardsGranted = 0;
  int callbacks = 0;

  void Build(MemoryAdsServices& services) {
    using namespace engine::ui;
    panel = HousePromoPanel::Install();
    ads = CreateAdsManagerObject();
    ads->services = &services;
    for (AdFormat f : {AdFormat::Banner, AdFormat::Rect, AdFormat::Interstitial, AdFormat::Rewarded})
      services.networkIDs[int(f)] = {6, 7, 9};

    engine::Canvas* canvas = CreateCanvas("ClearScreen", 0);
    CreateImage(canvas->transform(), "Background", {0.55f, 0.78f, 0.95f, 1})
        ->GetComponent<engine::RectTransform>()->Stretch();
    auto* title = CreateText(canvas->transform(), "Title", "Hole cleared!", 96, {1, 1, 1, 1});
    title->outlineWidth = 4;
    PlaceAt(title->GetComponent<engine::RectTransform>(), {0.5f, 0.8f}, {0, 0}, {1000, 160});
    tickets = CreateText(canvas->transform(), "Tickets", "", 64, {1, 0.9f, 0.3f, 1});
    tickets->outlineWidth = 3;
    PlaceAt(tickets->GetComponent<engine::RectTransform>(), {0.5f, 0.65f}, {0, 0}, {1000, 120});
    watch = CreateButton(canvas->transform(), "WatchVideo", "Watch a video: +3 tickets", {0.95f, 0.45f, 0.15f, 1}, 52);
    PlaceAt(watch->GetComponent<engine::RectTransform>(), {0.5f, 0.45f}, {0, 0}, {860, 170});
    // The handler keeps this object's address, so the screen must stay in place while the button
    // can be clicked.
    watch->onClick.Connect([this] { OnClickWatch(); });
    Redraw();
  }

  void OnClickWatch() {
    if (!ads->IsRewardAdsReady()) {
      ads->ShowNotReadyVideoMessage();
      return;
    }
    // The show can be refused even after the ready check, and the player then gets the same
    // message. A show that ends without a reward still raises callbacks but leaves the tickets at
    // 10 instead of 13.
    if (!ads->ShowReward([this](bool rewarded) {
          ++callbacks;
          if (rewarded) {
            ticketCount += 3;
            ++rewardsGranted;
          }
          Redraw();
        }))
      ads->ShowNotReadyVideoMessage();
  }
  void Redraw() { tickets->SetText(fmt::format("Tickets: {}", ticketCount)); }

  // Null when network n is not a house adapter.
  HouseAdsAdapter* Net(int32_t n) { return dynamic_cast<HouseAdsAdapter*>(ads->Network(n)); }
};

// Needs a RectTransform on the same object. A rect at (100, 200) sized 860 x 170 gives (530, 285).
inline glm::vec2 CentreOf(engine::Component* c) {
  engine::UIRect r = c->GetComponent<engine::RectTransform>()->screenRect();
  return {r.x + r.width / 2, r.y + r.height / 2};
}

}  // namespace kelvo::test
