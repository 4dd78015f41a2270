#include "game/ads/AdRotation.h"

#include <limits>

namespace kelvo {

namespace {
// Counters only ever grow by one; keep them inside 0..INT32_MAX when they reach the end.
int32_t Next(int64_t c) {
  if (c < 0) return 0;
  if (c > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(c);
}
}  // namespace

AdRotationResult RunAdRotation(std::span<const int32_t> order, int32_t counter,
                               const std::function<bool(int32_t)>& offers,
                               const std::function<bool(int32_t)>& tryShow) {
  AdRotationResult r;
  int64_t c = counter < 0 ? 0 : counter;
  const int64_t n = static_cast<int64_t>(order.size());
  for (int64_t reCnt = 0; reCnt < n; ++reCnt) {
    int32_t network = order[static_cast<size_t>(c % n)];
    r.tried.push_back(network);
    if (offers(network) && tryShow(network)) {
      r.shown = true;
      r.network = network;
      break;
    }
    ++c;
  }
  r.nextCounter = Next(c + 1);
  return r;
}

}  // namespace kelvo
