/*
 * Covers a seeded random generator: repeatable sequences, range limits, even spread and shuffling.
 * The static functions draw from one shared stream, so every draw shifts the ones after it, and
 * tests reseed before relying on a sequence. Statistical checks use fixed seeds, which makes their
 * outcome the same on each run.
 */
#include "engine/platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numeric>
#include <set>
#include <vector>

namespace engine {
namespace {

// Advances the shared stream, so the order of calls to it matters.
std::vector<int> Draw(int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(Random::Range(0, 1000000));
  return out;
}

TEST(Random, SeedMakesSequencesRepeat) {
  Random::Seed(42);
  const auto a = Draw(50);
  // Taken after the 50 integers, this also shows that the stream is at the same point after both
  // runs.
  const float fa = Random::Value();
  Random::Seed(42);
  const auto b = Draw(50);
  EXPECT_EQ(a, b);
  EXPECT_EQ(Random::Value(), fa);
  Random::Seed(43);
  EXPECT_NE(Draw(50), a);

  // A private stream with the same seed gives the same numbers as the shared one.
  Random::Seed(7);
  RandomStream s(7);
  // Both streams advance once per round and must stay in step.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(s.Range(-5, 5), Random::Range(-5, 5));
}

TEST(Random, KnownSequenceForSeed) {
  // Pins the generator so stored replays and bot runs stay reproducible across builds.
  RandomStream s(0);
  EXPECT_EQ(s.NextU64(), 0x99EC5F36CB75F2B4ull);
  EXPECT_EQ(s.NextU64(), 0xBF6E1F784956452Aull);
}

TEST(Random, IntegerRangesStayInBoundsAndCoverThem) {
  Random::Seed(1);
  // The first bound can be drawn and the second cannot: 1 to 7 gives 1 to 6, and the reversed 5 to
  // 0 gives 1 to 5. Equal bounds return that value.
  struct Case {
    int lo, hi, minSeen, maxSeen;
  } cases[] = {
      {0, 3, 0, 2}, {1, 7, 1, 6}, {-30, -1, -30, -2}, {5, 5, 5, 5}, {5, 0, 1, 5}, {0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    int lo = INT_MAX, hi = INT_MIN;
    // The widest case has 29 values, so 2000 draws make missing either end extremely unlikely.
    for (int i = 0; i < 2000; ++i) {
      const int v = Random::Range(c.lo, c.hi);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, c.minSeen) << c.lo << ".." << c.hi;
    EXPECT_EQ(hi, c.maxSeen) << c.lo << ".." << c.hi;
  }
  for (int i = 0; i < 1000; ++i) {
    // The width of this range is 2^32 - 1, which does not fit in an int.
    const int v = Random::Range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
  }
}

TEST(Random, IntegerRangeIsEvenlySpread) {
  Random::Seed(99);
  constexpr int kBuckets = 10, kDraws = 100000;
  int counts[kBuckets] = {};
  for (int i = 0; i < kDraws; ++i) ++counts[Random::Range(0, kBuckets)];
  for (int c : counts) {
    // The expected count is 10,000 per bucket, and 10 percent either way is allowed.
    EXPECT_GT(c, kDraws / kBuckets * 9 / 10);
    EXPECT_LT(c, kDraws / kBuckets * 11 / 10);
  }
}

TEST(Random, FloatRangesIncludeBothEnds) {
  Random::Seed(3);
  // Both start outside 0 to 1, so the first draw replaces them.
  float lo = 2, hi = -1;
  double sum = 0;
  for (int i = 0; i < 20000; ++i) {
    const float v = Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    sum += v;
    const float r = Random::Range(-30.0f, -1.0f);
    ASSERT_GE(r, -30.0f);
    ASSERT_LE(r, -1.0f);
    // Reversed bounds are accepted and cover the same interval.
    const float rev = Random::Range(1.0f, 0.5f);
    ASSERT_GE(rev, 0.5f);
    ASSERT_LE(rev, 1.0f);
  }
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  EXPECT_NEAR(sum / 20000, 0.5, 0.02);
  EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, ShuffleIsAReproduciblePermutation) {
  std::vector<int> v(20);
  std::iota(v.begin(), v.end(), 0);
  Random::Seed(11);
  auto a = v;
  Random::Shuffle(a);
  Random::Seed(11);
  auto b = v;
  Random::Shuffle(b);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, v);
  // The input was 0 to 19 in order, so sorting must restore it exactly if nothing was lost or
  // repeated.
  std::sort(a.begin(), a.end());
  EXPECT_EQ(a, v);

  // Lists with nothing to swap must pass through unharmed.
  std::vector<int> empty, one{5};
  Random::Shuffle(empty);
  Random::Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{5});

  // Every position receives every element over many shuffles of a small list.
  std::set<std::pair<int, int>> seen;
  for (int round = 0; round < 200; ++round) {
    std::vector<int> w{0, 1, 2, 3};
    Random::Shuffle(w);
    for (int i = 0; i < 4; ++i) seen.insert({i, w[i]});
  }
  // Four positions times four values make 16 pairs.
  EXPECT_EQ(seen.size(), 16u);
}

}  // namespace
}  // namespace engine
