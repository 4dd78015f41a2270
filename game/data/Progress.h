#pragma once
// Progress: what the player has opened and cleared (levels, course holes, balls) and the
// scores that follow from it, read from and written to the player's record. The data service
// owns one over its record and forwards its operations of the same names; tests and tools can
// use one over any record. Nothing here saves: callers save the record afterwards.
#include <cstdint>
#include <span>
#include <string>

#include "game/data/PlayerData.h"

namespace kelvo {

class Progress {
 public:
  static constexpr int32_t kFinalLevel = 1000;

  explicit Progress(PlayerData& record) : record_(record) {}

  // ---- levels (index = level number − 1)
  void UnlockLevel(int32_t index);
  void ClearLevel(int32_t index, int32_t stars, int32_t strokes);
  int32_t GetOpenFlagAndStars(int32_t index) const;  // -2 locked, -1 open, 0..3 stars
  int32_t GetStrokes(int32_t index) const;
  int32_t GetMaxOpenHoleNumber() const;
  int32_t GetRandomLevelOpened() const;
  int32_t GetTotalStarsInPage(int32_t n) const;
  int32_t GetTotalStrokesInPage(int32_t n) const;
  int32_t GetNumOfClearedLevels() const;
  int32_t TotalStars() const;
  int32_t GetTotalScore() const;
  int32_t GetTotalScore4() const;
  int32_t GetTotalScoreCourseMode() const;
  // The stroke limits of three, two, one star and game over for a level (1..1000) or a course
  // hole; `limits` (four entries) is left as it is for a number out of range.
  static void StarLimitsOfLevel(int32_t level, std::span<int32_t> limits);
  static void StarLimitsOfCourseHole(int32_t course, int32_t hole, std::span<int32_t> limits);

  // ---- course mode
  void UnlockCourseHole(int32_t course, int32_t hole);
  void ClearCourseHole(int32_t course, int32_t hole, int32_t stars, int32_t strokes);
  int32_t GetCourseOpenFlagAndStars(int32_t course, int32_t hole) const;
  int32_t GetCourseStrokes(int32_t course, int32_t hole) const;
  int32_t GetTotalStarsInCourse(int32_t course) const;
  int32_t GetTotalStrokesInCourse(int32_t course) const;
  int32_t GetMaxOpenHoleNumberInCourse(int32_t course) const;
  static int32_t NumOfCourses();
  static int32_t NumOfHolesInCourse(int32_t course);
  static int32_t GetCourseDifficulty(int32_t course);
  static std::string GetCourseName(int32_t course);

  // ---- balls
  int32_t GetSelectedBallNumber() const;
  bool IsLockedBallNumber(int32_t ball) const;
  void AddNewBall(int32_t ball);
  int32_t GetNumOfBallsOpened() const;
  static int32_t GetBallNumberTresureBox(int32_t level);
  static int32_t GetBallNumberHoleInOne(int32_t level);
  int32_t GetBallNumberStars(int32_t& border) const;
  static std::string GetBallGetNote(int32_t ball);
  int32_t SetBestStrokesForBonus(int64_t key, int32_t strokes);

 private:
  PlayerData& record_;
};

}  // namespace kelvo
