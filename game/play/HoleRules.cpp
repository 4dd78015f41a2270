/*
 * Pure functions that turn stroke counts, limits and earlier bests into stars, step sizes, bonus
 * points and report decisions. They share no state; in the functions taking an earlier best,
 * except the live tournament's, 0 means none yet.
 */
#include "game/play/HoleRules.h"

namespace kelvo {

const char* GameStateName(GameState s) {
  switch (s) {
    case GameState::BallStopped: return "BallStopped";
    case GameState::BallMoving: return "BallMoving";
    case GameState::BallInCup: return "BallInCup";
  }
  // Reached only by an integer outside the enum.
  return "?";
}

namespace hole_rules {

// Thresholds must ascend, since the loop stops at the first one met. With {3, 4, 5, 7}, 5 strokes
// pass 3 and 4 and earn 1 star.
int EarnStarsByThresholds(const StrokeThresholds& stars, int strokes) {
  int earned = 3;
  for (int32_t threshold : stars) {
    if (threshold >= strokes) break;
    --earned;
  }
  // A cup-in past the limit cannot happen in play; never report fewer than none.
  return earned < 0 ? 0 : earned;
}

int EarnStarsTournament(int strokes, int tournamentBest) { return strokes < tournamentBest ? 3 : 0; }

int EarnStarsPastTournament(int strokes, int storedBest) {
  return (storedBest != 0 && strokes >= storedBest) ? 0 : 3;
}

// At exactly 4 units per second the accurate step stays.
float FixedStepWhileMoving(float currentStep, float ballSpeed) {
  if (currentStep < kNormalFixedStep && ballSpeed < kAccurateStepSpeed) return kNormalFixedStep;
  return currentStep;
}

// With limit 7 and no best, 3 strokes give 10. Against a best of 5, 6 strokes give -2, so the
// caller applies the floor.
int BonusPointsLevel(int previousBonusBest, int strokes, int limit) {
  if (previousBonusBest != 0) return (previousBonusBest - strokes) * 2;
  return (limit - strokes) * 2 + 2;
}

int BonusPointsPastTournament(int previousBonusBest, int strokes, int limit) {
  if (previousBonusBest != 0) return previousBonusBest - strokes;
  return limit - strokes + 1;
}

bool MissionCleared(int targetStrokes, int strokes) { return targetStrokes >= strokes; }

bool ShouldSendClearNumLog(int strokes, int threeStarLimit, int previousBest) {
  return strokes < threeStarLimit && (previousBest == 0 || strokes < previousBest);
}

// With threshold 4, 2 strokes report on every clear, 3 never.
bool ShouldSendBestShotLog(int strokes, int threeStarLimit, int previousBest) {
  if (strokes < threeStarLimit - 1) return true;
  return threeStarLimit == 2 && strokes == 1 && (previousBest == 0 || previousBest > 1);
}

bool IsImprovedBest(int previousBest, int strokes) { return previousBest > 0 && strokes < previousBest; }

}  // namespace hole_rules
}  // namespace kelvo
