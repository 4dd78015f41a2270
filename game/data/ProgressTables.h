#pragma once
// The fixed progress tables: stroke limits per three-star count, the three-star count of every
// level and course hole, the course catalogue and the ball awards.
#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace kelvo {

inline constexpr int kFinalLevel = 1000;
inline constexpr int kNumOfCourses = 5;
inline constexpr int kHolesPerCourse = 9;
inline constexpr int kNumOfBalls = 40;

// Row s − 1 for three-star count s: most strokes for 3, 2 and 1 stars, and the game-over count.
inline constexpr std::array<std::array<int32_t, 4>, 7> kStarsAry = {{
    {1, 2, 3, 4},
    {2, 3, 4, 5},
    {3, 4, 5, 7},
    {4, 5, 6, 8},
    {5, 6, 7, 9},
    {6, 7, 8, 10},
    {7, 8, 9, 11},
}};

// Three-star count of level n at entry n − 1 (Star3Table.cpp).
extern const std::array<int32_t, 1000> kStar3Ary;

// Three-star counts of the course holes, one row of 9 per course.
inline constexpr std::array<std::array<int32_t, 9>, 5> kStar3AryCourse = {{
    {2, 2, 2, 2, 2, 2, 2, 2, 3},
    {2, 2, 3, 2, 3, 3, 2, 3, 2},
    {2, 2, 2, 2, 3, 2, 3, 2, 2},
    {3, 4, 3, 2, 4, 3, 1, 4, 4},
    {2, 3, 3, 2, 2, 2, 3, 3, 3},
}};

inline constexpr std::array<int32_t, 5> kCourseDifficulties = {1, 2, 3, 4, 3};
inline const std::array<std::string, 5> kCourseNamesKey = {
    "MiniatureFarm1", "TropicalIsle1", "TropicalIsle2", "Suburbs", "MiniatureFarm2"};

// Level number → ball found in the level's treasure box.
const std::map<int32_t, int32_t>& BallNumberTreTable();
// Level number → ball for a hole-in-one on the level.
const std::map<int32_t, int32_t>& BallNumberHoleInOneTable();
// Total stars reached → ball.
const std::map<int32_t, int32_t>& BallNumberStarsTable();

}  // namespace kelvo
