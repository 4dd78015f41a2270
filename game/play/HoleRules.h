#pragma once
// The arithmetic of one hole, kept free of scenes and objects so that it can be checked on its
// own: stars from stroke thresholds, the physics step rule, bonus-gauge points, the mission
// check and when a clear is worth reporting.
#include <array>
#include <cstdint>

namespace kelvo {

// State of the hole in play, stored as a 32-bit integer.
enum class GameState : int32_t { BallStopped = 0, BallMoving = 1, BallInCup = 2 };

const char* GameStateName(GameState s);

// The four stroke thresholds of a hole: most strokes for three, two and one star, and the limit.
using StrokeThresholds = std::array<int32_t, 4>;

// One row of the star table per three-star stroke count 1..7.
inline constexpr std::array<StrokeThresholds, 7> kStarsRows = {{
    {1, 2, 3, 4},
    {2, 3, 4, 5},
    {3, 4, 5, 7},
    {4, 5, 6, 8},
    {5, 6, 7, 9},
    {6, 7, 8, 10},
    {7, 8, 9, 11},
}};

namespace hole_rules {

inline constexpr float kNormalFixedStep = 0.02f;
inline constexpr float kAccurateFixedStep = 0.008f;
// Below this ball speed (units per second) the accurate step is given up.
inline constexpr float kAccurateStepSpeed = 4.0f;

// Stars for a cup-in with `strokes` on a hole with these thresholds: start at 3, lose one for
// every threshold below the stroke count, stop at the first threshold not below it.
int EarnStarsByThresholds(const StrokeThresholds& stars, int strokes);
// Tournament: 3 for a result better than the tournament best, else 0.
int EarnStarsTournament(int strokes, int tournamentBest);
// Past tournament: 3 unless a stored best exists and is not beaten.
int EarnStarsPastTournament(int strokes, int storedBest);

// The fixed step for the next frame while the ball moves: the accurate step of a shot is given
// up once the ball is slower than 4 units per second; it is never raised here.
float FixedStepWhileMoving(float currentStep, float ballSpeed);

// Bonus-gauge points of a level, mission or course hole before the final floor at 0:
// (b - strokes) * 2 against an earlier bonus best b, else (limit - strokes) * 2 + 2.
int BonusPointsLevel(int previousBonusBest, int strokes, int limit);
// Past tournament: b - strokes against an earlier best b, else limit - strokes + 1.
int BonusPointsPastTournament(int previousBonusBest, int strokes, int limit);

// A mission counts as cleared when the strokes do not exceed its target.
bool MissionCleared(int targetStrokes, int strokes);

// The clear-number report: better than the three-star threshold and a first clear or a new best.
bool ShouldSendClearNumLog(int strokes, int threeStarLimit, int previousBest);
// The best-shot report: at least two better than the three-star threshold, or a new hole-in-one
// on a level whose three-star threshold is 2.
bool ShouldSendBestShotLog(int strokes, int threeStarLimit, int previousBest);
// The clear screen's best mark outside tournaments: an improvement, not a first clear.
bool IsImprovedBest(int previousBest, int strokes);

}  // namespace hole_rules
}  // namespace kelvo
