#pragma once
// The network rotation of one show: walk the format's order list from the stored counter,
// ask each network the format offers to show, and stop at the first that starts showing or
// after one pass over the list. The counter to store afterwards is one past the last index
// tried, so consecutive shows move through the list and a network that could not show is
// tried after the one behind it next time.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kelvo {

struct AdRotationResult {
  bool shown = false;
  int32_t network = 0;          // the network that showed (0 when none)
  int32_t nextCounter = 0;      // the counter to store
  std::vector<int32_t> tried;   // networks asked, in order (unknown numbers included)
};

// `offers(network)` says whether the format has that network; `tryShow(network)` asks it.
// A negative stored counter (a damaged value) starts from index 0 instead of indexing outside
// the list.
AdRotationResult RunAdRotation(std::span<const int32_t> order, int32_t counter,
                               const std::function<bool(int32_t)>& offers,
                               const std::function<bool(int32_t)>& tryShow);

}  // namespace kelvo
