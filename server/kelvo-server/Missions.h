#pragma once
// The mission catalogue a new server starts with: missions on levels whose three-star proofs
// ship, each asking for at most the proof's strokes (made by make-missions.py).
#include <cstdint>
#include <span>

namespace kelvo::server {

struct DefaultMission {
  std::int32_t mid, week, lv, strks, ball, reward;
};

std::span<const DefaultMission> DefaultMissions();

}  // namespace kelvo::server
