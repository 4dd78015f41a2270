// DataManager: the stroke limits of the current hole and the hole label of the play selection.
// (The level, course, star and ball progress and the ranking scores are Progress's own
// operations over the player's record, Progress.cpp.)
#include "game/data/DataManager.h"

namespace kelvo {

void DataManager::GetStarsStrokes(std::span<int32_t> limits) const {
  Progress::StarLimitsOfLevel(currentHoleNumber, limits);
}

void DataManager::GetStarsStrokesForCourse(std::span<int32_t> limits) const {
  Progress::StarLimitsOfCourseHole(currentCourseNumber, currentCourseHoleNbr, limits);
}

std::string DataManager::GetPoleHoleNumberString() const {
  if (isTournament) return "T " + std::to_string(playerData.tournamentPlayerData.tournamentNumber);
  if (isPastTM) return "T " + std::to_string(pastTMNumber);
  if (isCourse) return std::to_string(currentCourseHoleNbr);
  return std::to_string(currentHoleNumber);
}

}  // namespace kelvo
