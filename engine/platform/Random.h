#pragma once
// The random source game code uses. One process-wide stream, seeded from the operating system
// at first use; Seed() makes every draw after it reproducible (tests, bots, replays).
// The generator (xoshiro256**, seeded through SplitMix64) and the mapping of raw numbers to
// ranges are our own code, so a seed gives the same sequence on every compiler and platform.
#include <cstdint>
#include <iterator>
#include <utility>

namespace engine {

// An independent generator, for code that wants its own reproducible stream.
class RandomStream {
 public:
  explicit RandomStream(uint64_t seed = 0) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t NextU64();
  // Uniform integer in [0, bound), without modulo bias; 0 when bound is 0.
  uint64_t Below(uint64_t bound);
  // Integer range: [minInclusive, maxExclusive). Equal bounds give minInclusive; reversed
  // bounds give a value in (maxExclusive, minInclusive].
  int Range(int minInclusive, int maxExclusive);
  // Float range: [minInclusive, maxInclusive], in either order of the bounds.
  float Range(float minInclusive, float maxInclusive);
  // Uniform in [0, 1], both ends included.
  float Value();

 private:
  uint64_t s_[4];
};

class Random {
 public:
  static int Range(int minInclusive, int maxExclusive);
  static float Range(float minInclusive, float maxInclusive);
  static float Value();
  // A fair coin.
  static bool Bool() { return Range(0, 2) == 1; }
  // Deterministic sequence from here on.
  static void Seed(uint64_t seed);
  // Back to an unpredictable seed from the operating system.
  static void Reseed();

  // Fisher-Yates shuffle of a random-access range into a uniformly random order.
  template <class It>
  static void Shuffle(It first, It last) {
    const auto n = last - first;
    for (auto i = n - 1; i > 0; --i) {
      const auto j = static_cast<decltype(i)>(BelowU64(static_cast<uint64_t>(i) + 1));
      if (j != i) std::iter_swap(first + i, first + j);
    }
  }
  template <class C>
  static void Shuffle(C& container) {
    Shuffle(std::begin(container), std::end(container));
  }

 private:
  static uint64_t BelowU64(uint64_t bound);
};

}  // namespace engine
