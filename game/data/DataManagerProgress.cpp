// DataManager: level, course, star and ball progress and the ranking scores. None of these
// saves the record; callers save afterwards.
#include <algorithm>

#include "engine/platform/Random.h"
#include "game/data/DataManager.h"
#include "game/data/ProgressTables.h"

namespace kelvo {
namespace {

int32_t At(const std::vector<int32_t>& list, int32_t index, int32_t beyond) {
  if (index < 0 || index >= static_cast<int32_t>(list.size())) return beyond;
  return list[static_cast<size_t>(index)];
}

int32_t SumStrokes(const std::vector<int32_t>& list) {
  int64_t t = 0;
  for (int32_t v : list) t += v;
  return static_cast<int32_t>(t);
}

std::string Localized(std::string_view key) {
  return DataManager::localize ? DataManager::localize(key) : std::string(key);
}

}  // namespace

// ---- levels ---------------------------------------------------------------------------------

void DataManager::UnlockLevel(int32_t index) { playerData.AddOpenFlagAndStars(index, -1); }

void DataManager::ClearLevel(int32_t index, int32_t stars, int32_t strokes) {
  if (index < 0 || index >= static_cast<int32_t>(playerData.listOpenFlagAndStars.size())) return;
  playerData.AddOpenFlagAndStars(index, stars);
  playerData.AddStrokes(index, strokes);
}

int32_t DataManager::GetOpenFlagAndStars(int32_t index) const {
  return At(playerData.listOpenFlagAndStars, index, -2);
}

int32_t DataManager::GetStrokes(int32_t index) const { return At(playerData.listStrokes, index, 0); }

int32_t DataManager::GetMaxOpenHoleNumber() const {
  int32_t result = 0;
  const auto& list = playerData.listOpenFlagAndStars;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] <= -2) break;
    result = static_cast<int32_t>(i) + 1;
  }
  return result;
}

int32_t DataManager::GetRandomLevelOpened() const {
  const int32_t max = GetMaxOpenHoleNumber();
  if (max <= 2) return 1;
  return engine::Random::Range(1, max);  // 1 .. max − 1
}

int32_t DataManager::GetTotalStarsInPage(int32_t n) const {
  const int32_t first = playerData.currentLevelPage * n;
  int32_t sum = 0;
  for (int32_t i = first; i < first + n; ++i) sum += std::max(0, GetOpenFlagAndStars(i));
  return sum;
}

int32_t DataManager::GetTotalStrokesInPage(int32_t n) const {
  const int32_t first = playerData.currentLevelPage * n;
  int32_t sum = 0;
  for (int32_t i = first; i < first + n; ++i) sum += std::max(0, GetStrokes(i));
  return sum;
}

void DataManager::GetStarsStrokes(std::span<int32_t> limits) const {
  if (currentHoleNumber < 1 || limits.size() != 4 || currentHoleNumber > finalLevel) return;
  const int32_t s = kStar3Ary[static_cast<size_t>(currentHoleNumber - 1)];
  if (s < 1 || s > 7) return;
  std::copy(kStarsAry[static_cast<size_t>(s - 1)].begin(), kStarsAry[static_cast<size_t>(s - 1)].end(),
            limits.begin());
}

int32_t DataManager::GetNumOfClearedLevels() const {
  return static_cast<int32_t>(std::count_if(playerData.listOpenFlagAndStars.begin(),
                                            playerData.listOpenFlagAndStars.end(),
                                            [](int32_t v) { return v >= 0; }));
}

int32_t DataManager::TotalStars() const {
  int32_t sum = 0;
  for (int32_t v : playerData.listOpenFlagAndStars)
    if (v > 0) sum += v;
  return sum;
}

int32_t DataManager::GetTotalScore() const {
  const int32_t s = TotalStars();
  if (s == 0) return 0;
  const int32_t t = SumStrokes(playerData.listStrokes);
  const int32_t base = s <= 900 ? 1000 : 1000 + 100 * ((s - 1) / 300);
  const int32_t bonus = std::clamp(base - t, 0, 999);
  return s * 1000 + bonus;
}

int32_t DataManager::GetTotalScore4() const {
  const int32_t s = TotalStars();
  if (s == 0) return 0;
  const int32_t t = SumStrokes(playerData.listStrokes);
  return s * 10000 + std::max(0, 10000 - t);
}

int32_t DataManager::GetTotalScoreCourseMode() const {
  int32_t s = 0;
  for (const auto& [key, v] : playerData.dicCourseOpenFlagStars)
    if (v >= 0) s += v;
  if (s == 0) return 0;
  int32_t t = 0;
  for (const auto& [key, v] : playerData.dicCourseStrokes) t += v;
  return s * 1000 + std::min(999, std::max(0, 1000 - t));
}

// ---- course mode ---------------------------------------------------------------------------

void DataManager::UnlockCourseHole(int32_t course, int32_t hole) {
  playerData.AddCourseOpenFlagStars(GetCourseKey(course, hole), -1);
}

void DataManager::ClearCourseHole(int32_t course, int32_t hole, int32_t stars, int32_t strokes) {
  const int32_t key = GetCourseKey(course, hole);
  playerData.AddCourseOpenFlagStars(key, stars);
  playerData.AddCourseStrokes(key, strokes);
}

int32_t DataManager::GetCourseOpenFlagAndStars(int32_t course, int32_t hole) const {
  auto it = playerData.dicCourseOpenFlagStars.find(GetCourseKey(course, hole));
  return it == playerData.dicCourseOpenFlagStars.end() ? -2 : it->second;
}

int32_t DataManager::GetCourseStrokes(int32_t course, int32_t hole) const {
  auto it = playerData.dicCourseStrokes.find(GetCourseKey(course, hole));
  return it == playerData.dicCourseStrokes.end() ? 0 : it->second;
}

int32_t DataManager::GetTotalStarsInCourse(int32_t course) const {
  int32_t sum = 0;
  for (int32_t h = 1; h <= NumOfHolesInCourse(course); ++h)
    sum += std::max(0, GetCourseOpenFlagAndStars(course, h));
  return sum;
}

int32_t DataManager::GetTotalStrokesInCourse(int32_t course) const {
  int32_t sum = 0;
  for (int32_t h = 1; h <= NumOfHolesInCourse(course); ++h) sum += GetCourseStrokes(course, h);
  return sum;
}

int32_t DataManager::GetMaxOpenHoleNumberInCourse(int32_t course) const {
  int32_t result = 0;
  for (int32_t h = 1; h <= NumOfHolesInCourse(course); ++h) {
    if (GetCourseOpenFlagAndStars(course, h) < -1) break;
    result = h;
  }
  return result;
}

int32_t DataManager::NumOfCourses() { return kNumOfCourses; }

int32_t DataManager::NumOfHolesInCourse(int32_t course) {
  return course >= 1 && course <= kNumOfCourses ? kHolesPerCourse : 0;
}

int32_t DataManager::GetCourseDifficulty(int32_t course) {
  if (course < 1 || course > kNumOfCourses) return 0;
  return kCourseDifficulties[static_cast<size_t>(course - 1)];
}

std::string DataManager::GetCourseName(int32_t course) {
  if (course < 1 || course > kNumOfCourses) return std::string();
  return Localized(kCourseNamesKey[static_cast<size_t>(course - 1)]);
}

void DataManager::GetStarsStrokesForCourse(std::span<int32_t> limits) const {
  if (limits.size() != 4 || currentCourseNumber < 1 || currentCourseHoleNbr < 1 ||
      currentCourseNumber > kNumOfCourses || currentCourseHoleNbr > kHolesPerCourse)
    return;
  const int32_t s = kStar3AryCourse[static_cast<size_t>(currentCourseNumber - 1)]
                                   [static_cast<size_t>(currentCourseHoleNbr - 1)];
  std::copy(kStarsAry[static_cast<size_t>(s - 1)].begin(), kStarsAry[static_cast<size_t>(s - 1)].end(),
            limits.begin());
}

// ---- hole label and balls -------------------------------------------------------------------

std::string DataManager::GetPoleHoleNumberString() const {
  if (isTournament) return "T " + std::to_string(playerData.tournamentPlayerData.tournamentNumber);
  if (isPastTM) return "T " + std::to_string(pastTMNumber);
  if (isCourse) return std::to_string(currentCourseHoleNbr);
  return std::to_string(currentHoleNumber);
}

int32_t DataManager::GetSelectedBallNumber() const {
  return IsLockedBallNumber(playerData.selectedBallNumber) ? 1 : playerData.selectedBallNumber;
}

bool DataManager::IsLockedBallNumber(int32_t ball) const {
  if (ball < 1 || ball > static_cast<int32_t>(playerData.listBalls.size())) return true;
  return !playerData.listBalls[static_cast<size_t>(ball - 1)];
}

void DataManager::AddNewBall(int32_t ball) { playerData.AddNewBall(ball - 1); }

int32_t DataManager::GetNumOfBallsOpened() const {
  return static_cast<int32_t>(
      std::count(playerData.listBalls.begin(), playerData.listBalls.end(), true));
}

int32_t DataManager::GetBallNumberTresureBox(int32_t level) {
  auto it = BallNumberTreTable().find(level);
  return it == BallNumberTreTable().end() ? 0 : it->second;
}

int32_t DataManager::GetBallNumberHoleInOne(int32_t level) {
  auto it = BallNumberHoleInOneTable().find(level);
  return it == BallNumberHoleInOneTable().end() ? 0 : it->second;
}

int32_t DataManager::GetBallNumberStars(int32_t& border) const {
  const int32_t stars = TotalStars();
  const auto& table = BallNumberStarsTable();
  for (auto it = table.rbegin(); it != table.rend(); ++it) {
    if (it->first <= stars) {
      border = it->first;
      return it->second;
    }
  }
  border = 0;
  return 0;
}

std::string DataManager::GetBallGetNote(int32_t ball) {
  return Localized("BallGetNote_" + std::to_string(ball));
}

int32_t DataManager::SetBestStrokesForBonus(int32_t key, int32_t strokes) {
  auto [it, inserted] = playerData.dicStrksForBonus.try_emplace(key, strokes);
  if (inserted) return 0;
  const int32_t old = it->second;
  if (strokes < old) it->second = strokes;
  return old;
}

}  // namespace kelvo
