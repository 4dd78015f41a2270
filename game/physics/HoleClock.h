#pragma once
// HoleClock: a hole's own clock and chance. Obstacles that move by time or act by chance (the
// wandering animals) read these instead of the process-wide clock and random source, so a hole
// plays the same from its start whatever the process ran before it (the title, other holes, the
// solver's earlier plays). A level's hole keeps one on its CourseBuilder, each hole of a course
// scene one on its HoleInfo; the hole controller starts the one of the hole it opens.
#include "engine/platform/Random.h"

#include <cstdint>

namespace kelvo {

// The seed of every hole's own random source: each play of a hole draws the same chances.
inline constexpr uint64_t kHoleRandomSeed = 20261223;

struct HoleClock {
  double origin = 0.0;
  engine::RandomStream random{kHoleRandomSeed};

  void Start(double now, uint64_t seed = kHoleRandomSeed) {
    origin = now;
    random.Seed(seed);
  }
  // Seconds since Start, as the float the obstacles compute with.
  float Now() const;
};

}  // namespace kelvo
