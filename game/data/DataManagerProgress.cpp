// DataManager: level, course, star and ball progress and the ranking scores, forwarded to
// Progress over the player's record (Progress.cpp); the hole label of the play selection.
#include "game/data/DataManager.h"
#include "game/data/Progress.h"

namespace kelvo {

// Only const operations run on it, so the record is not changed through it.
const Progress DataManager::ReadProgress() const { return Progress(const_cast<PlayerData&>(playerData)); }

// ---- levels ---------------------------------------------------------------------------------

void DataManager::UnlockLevel(int32_t index) { Progress(playerData).UnlockLevel(index); }
void DataManager::ClearLevel(int32_t index, int32_t stars, int32_t strokes) {
  Progress(playerData).ClearLevel(index, stars, strokes);
}
int32_t DataManager::GetOpenFlagAndStars(int32_t index) const { return ReadProgress().GetOpenFlagAndStars(index); }
int32_t DataManager::GetStrokes(int32_t index) const { return ReadProgress().GetStrokes(index); }
int32_t DataManager::GetMaxOpenHoleNumber() const { return ReadProgress().GetMaxOpenHoleNumber(); }
int32_t DataManager::GetRandomLevelOpened() const { return ReadProgress().GetRandomLevelOpened(); }
int32_t DataManager::GetTotalStarsInPage(int32_t n) const { return ReadProgress().GetTotalStarsInPage(n); }
int32_t DataManager::GetTotalStrokesInPage(int32_t n) const { return ReadProgress().GetTotalStrokesInPage(n); }
void DataManager::GetStarsStrokes(std::span<int32_t> limits) const {
  Progress::StarLimitsOfLevel(currentHoleNumber, limits);
}
int32_t DataManager::GetNumOfClearedLevels() const { return ReadProgress().GetNumOfClearedLevels(); }
int32_t DataManager::TotalStars() const { return ReadProgress().TotalStars(); }
int32_t DataManager::GetTotalScore() const { return ReadProgress().GetTotalScore(); }
int32_t DataManager::GetTotalScore4() const { return ReadProgress().GetTotalScore4(); }
int32_t DataManager::GetTotalScoreCourseMode() const { return ReadProgress().GetTotalScoreCourseMode(); }

// ---- course mode ---------------------------------------------------------------------------

void DataManager::UnlockCourseHole(int32_t course, int32_t hole) { Progress(playerData).UnlockCourseHole(course, hole); }
void DataManager::ClearCourseHole(int32_t course, int32_t hole, int32_t stars, int32_t strokes) {
  Progress(playerData).ClearCourseHole(course, hole, stars, strokes);
}
int32_t DataManager::GetCourseOpenFlagAndStars(int32_t course, int32_t hole) const {
  return ReadProgress().GetCourseOpenFlagAndStars(course, hole);
}
int32_t DataManager::GetCourseStrokes(int32_t course, int32_t hole) const {
  return ReadProgress().GetCourseStrokes(course, hole);
}
int32_t DataManager::GetTotalStarsInCourse(int32_t course) const { return ReadProgress().GetTotalStarsInCourse(course); }
int32_t DataManager::GetTotalStrokesInCourse(int32_t course) const {
  return ReadProgress().GetTotalStrokesInCourse(course);
}
int32_t DataManager::GetMaxOpenHoleNumberInCourse(int32_t course) const {
  return ReadProgress().GetMaxOpenHoleNumberInCourse(course);
}
int32_t DataManager::NumOfCourses() { return Progress::NumOfCourses(); }
int32_t DataManager::NumOfHolesInCourse(int32_t course) { return Progress::NumOfHolesInCourse(course); }
int32_t DataManager::GetCourseDifficulty(int32_t course) { return Progress::GetCourseDifficulty(course); }
std::string DataManager::GetCourseName(int32_t course) { return Progress::GetCourseName(course); }
void DataManager::GetStarsStrokesForCourse(std::span<int32_t> limits) const {
  Progress::StarLimitsOfCourseHole(currentCourseNumber, currentCourseHoleNbr, limits);
}

// ---- hole label and balls -------------------------------------------------------------------

std::string DataManager::GetPoleHoleNumberString() const {
  if (isTournament) return "T " + std::to_string(playerData.tournamentPlayerData.tournamentNumber);
  if (isPastTM) return "T " + std::to_string(pastTMNumber);
  if (isCourse) return std::to_string(currentCourseHoleNbr);
  return std::to_string(currentHoleNumber);
}

int32_t DataManager::GetSelectedBallNumber() const { return ReadProgress().GetSelectedBallNumber(); }
bool DataManager::IsLockedBallNumber(int32_t ball) const { return ReadProgress().IsLockedBallNumber(ball); }
void DataManager::AddNewBall(int32_t ball) { Progress(playerData).AddNewBall(ball); }
int32_t DataManager::GetNumOfBallsOpened() const { return ReadProgress().GetNumOfBallsOpened(); }
int32_t DataManager::GetBallNumberTresureBox(int32_t level) { return Progress::GetBallNumberTresureBox(level); }
int32_t DataManager::GetBallNumberHoleInOne(int32_t level) { return Progress::GetBallNumberHoleInOne(level); }
int32_t DataManager::GetBallNumberStars(int32_t& border) const { return ReadProgress().GetBallNumberStars(border); }
std::string DataManager::GetBallGetNote(int32_t ball) { return Progress::GetBallGetNote(ball); }
int32_t DataManager::SetBestStrokesForBonus(int32_t key, int32_t strokes) {
  return Progress(playerData).SetBestStrokesForBonus(key, strokes);
}

}  // namespace kelvo
