/*
 * Checks how an advertising rotation picks a network from an order list and a stored counter. The
 * counter modulo the list length gives the starting place, and the returned counter tells the next
 * call where to start.
 */
#include <set>

#include <gtest/gtest.h>

#include "game/ads/AdRotation.h"

namespace kelvo {
namespace {

struct RotationCase {
  const char* name;
  std::vector<int32_t> order;
  int32_t counter;
  std::set<int32_t> ready;  // networks that can show
  bool shown;
  int32_t network;
  int32_t nextCounter;
  std::vector<int32_t> tried;
};

// With counter 4 and three entries the walk starts at 4 % 3 = 1, network 7. Every entry tried adds
// one, and a walk that shows nothing adds one more: 4 + 3 + 1 = 8.
TEST(AdRotation, WalksTheOrderFromTheStoredCounter) {
  const std::vector<RotationCase> cases = {
      {"first choice shows", {6, 7, 9}, 4, {6, 7, 9}, true, 7, 5, {7}},
      {"falls through to the next", {6, 7, 9}, 4, {9}, true, 9, 6, {7, 9}},
      {"nobody can show", {6, 7, 9}, 4, {}, false, 0, 8, {7, 9, 6}},
      {"wraps around the list", {6, 7, 9}, 2, {6}, true, 6, 4, {9, 6}},
      {"empty list fails at once", {}, 3, {6, 7, 9}, false, 0, 4, {}},
      {"unknown number is skipped", {6, 8, 9}, 1, {6, 9}, true, 9, 3, {8, 9}},
      {"damaged negative counter starts at 0", {6, 7, 9}, -5, {6, 7, 9}, true, 6, 1, {6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> asked;
    auto r = RunAdRotation(
        c.order, c.counter, [](int32_t n) { return n == 6 || n == 7 || n == 9; },
        [&](int32_t n) {
          asked.push_back(n);
          return c.ready.count(n) > 0;
        });
    EXPECT_EQ(r.shown, c.shown);
    EXPECT_EQ(r.network, c.network);
    EXPECT_EQ(r.nextCounter, c.nextCounter);
    // An unknown network counts as tried although it is not asked.
    EXPECT_EQ(r.tried, c.tried);
    // A network the format does not have is never asked.
    for (int32_t n : asked) EXPECT_NE(n, 8);
  }
}

// Adding one to the largest int32_t would overflow, so the counter restarts.
TEST(AdRotation, CounterAtTheTopOfItsRangeWrapsToZero) {
  auto r = RunAdRotation(std::vector<int32_t>{6}, 2147483647, [](int32_t) { return true; },
                         [](int32_t) { return true; });
  EXPECT_TRUE(r.shown);
  EXPECT_EQ(r.nextCounter, 0);
}

}  // namespace
}  // namespace kelvo
