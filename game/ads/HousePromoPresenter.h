#pragma once
// HousePromoPresenter: puts the house advertisements of the desktop stand-in networks on the
// screen. A full-screen promotion (interstitial, rewarded video, app-open) is presented with
// Present; a banner or rectangle is a strip switched on and off with SetStripVisible.
//
// The process has one default presenter. Without a screen it is TimedHousePromoPresenter,
// which behaves like a player who watches every promotion to its end; the desktop game
// installs the on-screen panel (HousePromoPanel) in its place.
#include <cstdint>
#include <functional>
#include <string>

#include "game/ads/AdFormat.h"

namespace kelvo {

// The name of the rectangle a screen reserves for the rectangle advertisement. While an active
// object of that name exists (its screen is shown), the medium box goes over it, scaled to fit
// with its 300 x 250 shape; without one it sits at the bottom above the banner strip.
inline constexpr const char* kRectangleAdSlotName = "RectangleAdSlot";

struct HousePromo {
  int32_t network = 0;
  AdFormat format = AdFormat::Interstitial;
  // How long the promotion runs before it may be closed with its reward (rewarded), or
  // closes by itself (the timed presenter).
  float countdownSeconds = 5.0f;
  std::string headline;
  std::string body;
};

struct HousePromoCallbacks {
  std::function<void()> opened;                          // on screen
  std::function<void()> rewardEarned;                    // rewarded: the countdown ran out
  std::function<void()> closed;                          // gone (after opened)
  std::function<void(const std::string&)> failedToOpen;  // instead of opened/closed
};

class HousePromoPresenter {
 public:
  virtual ~HousePromoPresenter() = default;
  virtual void Present(const HousePromo& promo, HousePromoCallbacks callbacks) = 0;
  virtual void SetStripVisible(int32_t /*network*/, AdFormat /*format*/, bool /*visible*/) {}

  // The process-wide presenter (the timed one unless another was installed).
  static HousePromoPresenter& Default();
  // Installs `p` (not owned; nullptr goes back to the timed presenter).
  static void SetDefault(HousePromoPresenter* p);
};

// Opens each promotion on the next frame and closes it when its countdown has run out in real
// time, with the reward for a rewarded one. Needs a running engine.
class TimedHousePromoPresenter : public HousePromoPresenter {
 public:
  void Present(const HousePromo& promo, HousePromoCallbacks callbacks) override;
};

// The texts of the house promotions, one per network and format.
HousePromo MakeHousePromo(int32_t network, AdFormat format, float countdownSeconds);

}  // namespace kelvo
