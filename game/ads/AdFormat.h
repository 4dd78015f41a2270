#pragma once
// The advertisement formats and the network numbers used in the remote configuration's order
// lists.
#include <cstdint>
#include <string_view>

namespace kelvo {

enum class AdFormat : int32_t {
  Banner = 0,
  Rect = 1,          // the medium box of the clear, game-over and pause screens
  Interstitial = 2,  // full screen between holes
  Rewarded = 3,      // watched by choice for a reward
  AppOpen = 4,       // full screen when the game returns to the foreground
};
constexpr int kAdFormatCount = 5;

// Network numbers of the order lists.
constexpr int32_t kAdNetworkPrimary = 6;    // banner, rectangle, interstitial, rewarded, app-open
constexpr int32_t kAdNetworkMediation = 7;  // banner, rectangle (its medium box), interstitial, rewarded
constexpr int32_t kAdNetworkThird = 9;      // banner, interstitial, rewarded

std::string_view AdFormatName(AdFormat f);

// Whether network `network` serves `format` at all (a number outside 6, 7, 9 serves nothing).
bool AdNetworkOffers(int32_t network, AdFormat format);

}  // namespace kelvo
