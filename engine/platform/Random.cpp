/*
 * Produces pseudo-random numbers from four 64-bit words of state and maps them to integer and
 * float ranges. Every RandomStream draw goes through NextU64 and advances that state, so a seed
 * repeats a sequence only if the same calls follow in the same order. Random forwards to one
 * shared stream, locking a mutex for each call; draws from several threads can therefore
 * interleave, even within one Shuffle.
 */
#include "engine/platform/Random.h"

#include <mutex>
#include <random>

namespace engine {
namespace {

uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// k must lie in 1..63, since k = 0 would shift by 64, which is undefined.
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t OsSeed() {
  std::random_device rd;
  return (uint64_t(rd()) << 32) ^ uint64_t(rd());
}

struct Global {
  std::mutex mutex;
  RandomStream stream{OsSeed()};
};

Global& G() {
  static Global g;
  return g;
}

}  // namespace

void RandomStream::Seed(uint64_t seed) {
  uint64_t x = seed;
  // SplitMix64 advances x and maps distinct inputs to distinct outputs, so at most one word can be
  // zero. An all-zero state would make NextU64 return 0 forever.
  for (auto& s : s_) s = SplitMix64(x);
}

uint64_t RandomStream::NextU64() {
  // Taken from the old s_[1], as is t, before the steps below change it; those steps also read
  // words already updated, so their order fixes the sequence.
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

uint64_t RandomStream::Below(uint64_t bound) {
  if (bound == 0) return 0;
  // Reject the low values that would make some residues more likely than others.
  const uint64_t threshold = (0 - bound) % bound;
  // For bound 10 the threshold is 2^64 mod 10 = 6: draws 0 to 5 are rejected and the remaining
  // count is a multiple of 10. A power of two gives threshold 0 and never redraws.
  for (;;) {
    const uint64_t r = NextU64();
    if (r >= threshold) return r % bound;
  }
}

int RandomStream::Range(int minInclusive, int maxExclusive) {
  if (minInclusive == maxExclusive) return minInclusive;
  if (minInclusive < maxExclusive) {
    const uint64_t span = uint64_t(int64_t(maxExclusive) - minInclusive);
    return int(int64_t(minInclusive) + int64_t(Below(span)));
  }
  // Range(5, 2) has span 3, so Below gives 0 to 2 and the result is 3 to 5. The 64-bit arithmetic
  // keeps extreme bounds from overflowing.
  const uint64_t span = uint64_t(int64_t(minInclusive) - maxExclusive);
  return int(int64_t(maxExclusive) + 1 + int64_t(Below(span)));
}

float RandomStream::Value() {
  // 24 random bits over 2^24 - 1 steps: every value is an exact float, 0 and 1 included.
  return float(NextU64() >> 40) / 16777215.0f;
}

float RandomStream::Range(float minInclusive, float maxInclusive) {
  const float t = Value();
  const float v = minInclusive + (maxInclusive - minInclusive) * t;
  // Guard the ends against rounding in the multiply-add.
  const float lo = minInclusive < maxInclusive ? minInclusive : maxInclusive;
  const float hi = minInclusive < maxInclusive ? maxInclusive : minInclusive;
  return v < lo ? lo : (v > hi ? hi : v);
}

int Random::Range(int minInclusive, int maxExclusive) {
  std::lock_guard lock(G().mutex);
  return G().stream.Range(minInclusive, maxExclusive);
}

float Random::Range(float minInclusive, float maxInclusive) {
  std::lock_guard lock(G().mutex);
  return G().stream.Range(minInclusive, maxInclusive);
}

float Random::Value() {
  std::lock_guard lock(G().mutex);
  return G().stream.Value();
}

void Random::Seed(uint64_t seed) {
  std::lock_guard lock(G().mutex);
  G().stream.Seed(seed);
}

void Random::Reseed() {
  const uint64_t seed = OsSeed();
  std::lock_guard lock(G().mutex);
  G().stream.Seed(seed);
}

uint64_t Random::BelowU64(uint64_t bound) {
  std::lock_guard lock(G().mutex);
  return G().stream.Below(bound);
}

}  // namespace engine
