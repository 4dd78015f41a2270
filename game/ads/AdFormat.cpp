/*
 * Gives formats their log names and tells which network number serves which format, a test the
 * rotation in AdsManager applies before it asks a network to show.
 */
#include "game/ads/AdFormat.h"

namespace kelvo {

std::string_view AdFormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Rect: return "rectangle";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::AppOpen: return "app-open";
  }
  // Reached only by a number cast to AdFormat that matches no enumerator, such as 7.
  return "?";
}

bool AdNetworkOffers(int32_t network, AdFormat format) {
  switch (network) {
    case kAdNetworkPrimary: return true;
    case kAdNetworkMediation: return format != AdFormat::AppOpen;
    case kAdNetworkThird:
      return format == AdFormat::Banner || format == AdFormat::Interstitial ||
             format == AdFormat::Rewarded;
    default: return false;
  }
}

}  // namespace kelvo
