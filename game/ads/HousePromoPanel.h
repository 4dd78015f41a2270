#pragma once
// HousePromoPanel: the on-screen house advertisements of the desktop stand-in networks — a
// full-screen promotion card (interstitial, rewarded video, app-open) and the banner strip and
// medium box. A rewarded promotion counts down; when the countdown has run out the reward is
// earned, and the close button ends it at any time (closing early forfeits the reward). An
// interstitial or app-open promotion can be closed once its countdown has run out.
//
// One panel per process, on a canvas above every screen; Install() creates it and makes it
// the default presenter of the house-ads adapters.
//
// The medium box follows the rectangle slot of the screen on display: every frame it is
// shown, the panel looks up the active object named `kRectangleAdSlotName` and covers that
// rectangle, so a screen only has to lay out its slot, and a hidden screen's slot drops out
// by itself.
#include <cstdint>
#include <map>

#include "engine/core/Component.h"
#include "game/ads/HousePromoPresenter.h"

namespace engine {
class GameObject;
class Text;
class Button;
}  // namespace engine

namespace kelvo {

class HousePromoPanel : public engine::Component, public HousePromoPresenter {
 public:
  static HousePromoPanel* Install();

  void Present(const HousePromo& promo, HousePromoCallbacks callbacks) override;
  void SetStripVisible(int32_t network, AdFormat format, bool visible) override;

  bool isShowing() const { return showing_; }
  float remainingSeconds() const { return remaining_; }
  bool rewardEarned() const { return earned_; }
  // The close button (tests press it through the event system).
  engine::Button* closeButton() const { return close_; }
  // The rectangle advertisement's box (shown while a rectangle is on).
  engine::GameObject* mediumBox() const { return rect_; }
  void Close();

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // The medium box's design size (6:5, like a 300 x 250 rectangle) and where it sits without
  // a slot: centred at the bottom, this far above the screen's edge.
  static constexpr float kBoxWidth = 900.0f, kBoxHeight = 750.0f, kBoxBottom = 230.0f;

 private:
  void Build();
  void Refresh();
  void PlaceMediumBox();

  engine::GameObject* promoRoot_ = nullptr;
  engine::GameObject* banner_ = nullptr;
  engine::GameObject* rect_ = nullptr;
  engine::Text* tag_ = nullptr;
  engine::Text* headline_ = nullptr;
  engine::Text* body_ = nullptr;
  engine::Text* countdown_ = nullptr;
  engine::Text* bannerText_ = nullptr;
  engine::Text* rectText_ = nullptr;
  engine::Button* close_ = nullptr;
  engine::Text* closeLabel_ = nullptr;

  HousePromo promo_;
  HousePromoCallbacks cbs_;
  bool showing_ = false;
  bool openPending_ = false;
  bool earned_ = false;
  float remaining_ = 0;
  std::map<std::pair<int32_t, AdFormat>, bool> strips_;
};

}  // namespace kelvo
