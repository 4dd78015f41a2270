#pragma once
// The level generator: one numbered level as course records, deterministic from a seed, the
// level number and a variant (a regenerated level takes the next variant).
//
// A level is a path of 4 x 4 tiles on a grid: a railed tee lane, straight lanes, corners
// (railed on their outer edges), slopes and surface zones, ending in the railed dead-end cup.
// The number of turns and obstacles follows the level's three-star count; obstacle kinds
// open up with the level number (see kObstacleIntro) and are combined later on.
#include "game/physics/CourseRecord.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvo::levelgen {

struct PathPoint {
  glm::vec3 position;  // tile centre at its floor height (the slope's middle for slopes)
  std::string kind;    // "tee", "straight", "corner", "slope", "zone", "cup"
};

struct Level {
  int number = 0;
  int variant = 0;
  int star3 = 0;
  int turns = 0;
  bool holeInOne = false;   // in the hole-in-one table: a straight lane to the cup
  bool treasure = false;    // in the treasure table: carries a TreasureBox
  std::vector<std::string> obstacles;  // kinds placed (zones and slopes included)
  std::vector<PathPoint> path;         // tee first, cup last
  std::vector<CourseRecord> records;
};

struct ObstacleIntro {
  const char* kind;
  int firstLevel;
};
extern const std::vector<ObstacleIntro> kObstacleIntro;

bool IsHoleInOneLevel(int level);
bool IsTreasureLevel(int level);

Level GenerateLevel(uint64_t seed, int level, int variant);
// A hole of the same kind with its own three-star count: `number` sets how far along the
// obstacle catalogue it is, `salt` tells holes of the same number apart (course holes).
Level GenerateHole(uint64_t seed, int number, int star3, int variant, bool holeInOne, bool treasure, uint64_t salt);

// The level's plan for the solver and for statistics (no records).
nlohmann::json LevelPlanJson(const Level& level);

}  // namespace kelvo::levelgen
