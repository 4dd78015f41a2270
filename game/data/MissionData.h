#pragma once
// MissionData: one mission offered by the server — clear level `lv` again in at most `strks`
// strokes (with ball `ball` when it is above 0) for `reward` free tickets.
#include <cstdint>

namespace kelvo {

struct MissionData {
  int32_t mid = 0;     // mission number (positive for a real mission)
  int32_t week = 0;    // week value sent by the server (kept, not used)
  int32_t lv = 0;      // level to play
  int32_t strks = 0;   // most strokes for the mission to count as cleared
  int32_t ball = 0;    // ball that must be used; 0 or less for any ball
  int32_t reward = 0;  // free tickets given on clearing
  bool isCleared = false;
};

}  // namespace kelvo
