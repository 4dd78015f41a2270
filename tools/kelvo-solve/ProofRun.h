#pragma once
// One play of a hole for the solver and the proof checks: the shots go through the real
// "Game" scene (HoleSimulator), and the run also notes whether the ball touched the hole's
// treasure box on the way, which the solver needs for the treasure levels and the replay
// checks. The ball path is the same as kelvo-sim's for the same shots (same frames, same order
// of shot and step), so the path hash matches.
#include "game/sim/HoleSimulator.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::proof {

struct RunResult {
  bool setupOk = false;
  std::string error;       // why setup failed
  bool cupIn = false;
  bool gameOver = false;
  bool ob = false;         // the last shot ended out of bounds
  bool hasRest = false;    // the ball came to rest after the last shot
  glm::vec3 rest{0.0f};
  int strokes = 0;
  int stars = 0;
  bool hasTreasure = false;      // the hole carries a (shown) treasure box
  bool touchedTreasure = false;  // the ball touched it during the run
  glm::vec3 treasurePos{0.0f};   // where the box stands (world space)
  // The hole has obstacles that move by themselves (rotating segments, doors, animals, turning
  // winds): what the ball meets depends on when a stroke is taken.
  bool hasMovers = false;
  std::string hash;
};

// Plays `options.shots` until the hole is over or the shots run out (options.maxSeconds caps it).
RunResult Play(const SimOptions& options);

// The random source is seeded with this before every play (proofs replay with it).
inline constexpr uint64_t kRandomSeed = 20261223;

// Treasure box objects are named after their template.
inline constexpr const char* kTreasureBoxName = "TreasureBox";

}  // namespace kelvo::proof
