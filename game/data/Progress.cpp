// Progress: level, course, star and ball progress and the ranking scores, over the player's
// record. None of these saves the record; callers save afterwards.
#include <algorithm>

#include "engine/platform/Random.h"
#include "game/data/Progress.h"

#include "game/data/DataManager.h"
#include "game/data/ProgressTables.h"

namespace kelvo {
namespace {

// Reads outside the list return `beyond`, so callers can ask about any index: -2 (locked) for
// stars, 0 (none) for strokes.
int32_t At(const std::vector<int32_t>& list, int32_t index, int32_t beyond) {
  if (index < 0 || index >= static_cast<int32_t>(list.size())) return beyond;
  return list[static_cast<size_t>(index)];
}

int32_t SumStrokes(const std::vector<int32_t>& list) {
  int64_t t = 0;
  for (int32_t v : list) t += v;
  return static_cast<int32_t>(t);
}

// Without an installed localizer the key itself is returned, so the text is never missing.
std::string Localized(std::string_view key) {
  return DataManager::localize ? DataManager::localize(key) : std::string(key);
}

}  // namespace

// ---- levels ---------------------------------------------------------------------------------

void Progress::UnlockLevel(int32_t index) { record_.AddOpenFlagAndStars(index, -1); }

void Progress::ClearLevel(int32_t index, int32_t stars, int32_t strokes) {
  // Only an index already covered by the stars list is recorded, so this call never lengthens that
  // list. The strokes list may be shorter and grows as needed.
  if (index < 0 || index >= static_cast<int32_t>(record_.listOpenFlagAndStars.size())) return;
  record_.AddOpenFlagAndStars(index, stars);
  record_.AddStrokes(index, strokes);
}

int32_t Progress::GetOpenFlagAndStars(int32_t index) const {
  return At(record_.listOpenFlagAndStars, index, -2);
}

int32_t Progress::GetStrokes(int32_t index) const { return At(record_.listStrokes, index, 0); }

int32_t Progress::GetMaxOpenHoleNumber() const {
  int32_t result = 0;
  const auto& list = record_.listOpenFlagAndStars;
  for (size_t i = 0; i < list.size(); ++i) {
    // Counting stops at the first locked level, so a level opened further on does not count: {3,
    // 1, -1, -2, -1} gives 3.
    if (list[i] <= -2) break;
    result = static_cast<int32_t>(i) + 1;
  }
  return result;
}

int32_t Progress::GetRandomLevelOpened() const {
  const int32_t max = GetMaxOpenHoleNumber();
  // With fewer than two open levels the range below would be empty, and with two it would hold
  // only 1. For a larger count the highest open level is left out: 5 gives 1 to 4.
  if (max <= 2) return 1;
  return engine::Random::Range(1, max);  // 1 .. max − 1
}

int32_t Progress::GetTotalStarsInPage(int32_t n) const {
  // Pages count from 0 and `n` is the number of levels on each: page 2 with n = 20 covers indexes
  // 40 to 59.
  const int32_t first = record_.currentLevelPage * n;
  int32_t sum = 0;
  // The clamp keeps the -2 and -1 state codes from being subtracted from the star total.
  for (int32_t i = first; i < first + n; ++i) sum += std::max(0, GetOpenFlagAndStars(i));
  return sum;
}

int32_t Progress::GetTotalStrokesInPage(int32_t n) const {
  const int32_t first = record_.currentLevelPage * n;
  int32_t sum = 0;
  for (int32_t i = first; i < first + n; ++i) sum += std::max(0, GetStrokes(i));
  return sum;
}

void Progress::StarLimitsOfLevel(int32_t level, std::span<int32_t> limits) {
  if (level < 1 || limits.size() != 4 || level > kFinalLevel) return;
  // The level's entry is not a limit itself but a row number from 1 to 7 in kStarsAry; any other
  // value leaves `limits` untouched.
  const int32_t s = kStar3Ary[static_cast<size_t>(level - 1)];
  if (s < 1 || s > 7) return;
  std::copy(kStarsAry[static_cast<size_t>(s - 1)].begin(), kStarsAry[static_cast<size_t>(s - 1)].end(),
            limits.begin());
}

int32_t Progress::GetNumOfClearedLevels() const {
  return static_cast<int32_t>(std::count_if(record_.listOpenFlagAndStars.begin(),
                                            record_.listOpenFlagAndStars.end(),
                                            [](int32_t v) { return v >= 0; }));
}

int32_t Progress::TotalStars() const {
  int32_t sum = 0;
  for (int32_t v : record_.listOpenFlagAndStars)
    if (v > 0) sum += v;
  return sum;
}

int32_t Progress::GetTotalScore() const {
  const int32_t s = TotalStars();
  if (s == 0) return 0;
  const int32_t t = SumStrokes(record_.listStrokes);
  // The stroke allowance is 1000 up to 900 stars, then rises by 100 for every further 300: 901 to
  // 1200 stars give 1300, and 1201 gives 1400.
  const int32_t base = s <= 900 ? 1000 : 1000 + 100 * ((s - 1) / 300);
  // Holding the bonus to 0..999 keeps it below the worth of one star, so strokes only rank players
  // with equal stars. With 901 stars and 1100 strokes the bonus is 200 and the score 901200.
  const int32_t bonus = std::clamp(base - t, 0, 999);
  return s * 1000 + bonus;
}

int32_t Progress::GetTotalScore4() const {
  const int32_t s = TotalStars();
  if (s == 0) return 0;
  const int32_t t = SumStrokes(record_.listStrokes);
  // Here a star is worth 10000 and the allowance is fixed: 100 stars in 250 strokes score 1009750.
  // Strokes beyond 10000 take nothing more away.
  return s * 10000 + std::max(0, 10000 - t);
}

int32_t Progress::GetTotalScoreCourseMode() const {
  int32_t s = 0;
  for (const auto& [key, v] : record_.dicCourseOpenFlagStars)
    if (v >= 0) s += v;
  if (s == 0) return 0;
  int32_t t = 0;
  for (const auto& [key, v] : record_.dicCourseStrokes) t += v;
  // The allowance stays at 1000 whatever the star count: 30 stars in 120 strokes score 30880.
  return s * 1000 + std::min(999, std::max(0, 1000 - t));
}

// ---- course mode ---------------------------------------------------------------------------

void Progress::UnlockCourseHole(int32_t course, int32_t hole) {
  record_.AddCourseOpenFlagStars(PlayerData::GetCourseKey(course, hole), -1);
}

void Progress::ClearCourseHole(int32_t course, int32_t hole, int32_t stars, int32_t strokes) {
  const int32_t key = PlayerData::GetCourseKey(course, hole);
  // Unlike ClearLevel, this needs no earlier entry: a hole that was never unlocked gets its
  // entries here.
  record_.AddCourseOpenFlagStars(key, stars);
  record_.AddCourseStrokes(key, strokes);
}

int32_t Progress::GetCourseOpenFlagAndStars(int32_t course, int32_t hole) const {
  auto it = record_.dicCourseOpenFlagStars.find(PlayerData::GetCourseKey(course, hole));
  // A hole without an entry is locked. The key is course x 100 + hole, so hole 7 of course 3 is
  // looked up as 307.
  return it == record_.dicCourseOpenFlagStars.end() ? -2 : it->second;
}

int32_t Progress::GetCourseStrokes(int32_t course, int32_t hole) const {
  auto it = record_.dicCourseStrokes.find(PlayerData::GetCourseKey(course, hole));
  return it == record_.dicCourseStrokes.end() ? 0 : it->second;
}

int32_t Progress::GetTotalStarsInCourse(int32_t course) const {
  int32_t sum = 0;
  for (int32_t h = 1; h <= NumOfHolesInCourse(course); ++h)
    sum += std::max(0, GetCourseOpenFlagAndStars(course, h));
  return sum;
}

int32_t Progress::GetTotalStrokesInCourse(int32_t course) const {
  int32_t sum = 0;
  for (int32_t h = 1; h <= NumOfHolesInCourse(course); ++h) sum += GetCourseStrokes(course, h);
  return sum;
}

int32_t Progress::GetMaxOpenHoleNumberInCourse(int32_t course) const {
  int32_t result = 0;
  for (int32_t h = 1; h <= NumOfHolesInCourse(course); ++h) {
    // As with levels, the first locked hole ends the count, while an open but uncleared hole (-1)
    // still counts.
    if (GetCourseOpenFlagAndStars(course, h) < -1) break;
    result = h;
  }
  return result;
}

int32_t Progress::NumOfCourses() { return kNumOfCourses; }

int32_t Progress::NumOfHolesInCourse(int32_t course) {
  // An unknown course has no holes, so the loops over holes do not run and the course totals come
  // out as 0.
  return course >= 1 && course <= kNumOfCourses ? kHolesPerCourse : 0;
}

int32_t Progress::GetCourseDifficulty(int32_t course) {
  if (course < 1 || course > kNumOfCourses) return 0;
  return kCourseDifficulties[static_cast<size_t>(course - 1)];
}

std::string Progress::GetCourseName(int32_t course) {
  if (course < 1 || course > kNumOfCourses) return std::string();
  return Localized(kCourseNamesKey[static_cast<size_t>(course - 1)]);
}

void Progress::StarLimitsOfCourseHole(int32_t course, int32_t hole, std::span<int32_t> limits) {
  if (limits.size() != 4 || course < 1 || hole < 1 || course > kNumOfCourses || hole > kHolesPerCourse) return;
  const int32_t s = kStar3AryCourse[static_cast<size_t>(course - 1)][static_cast<size_t>(hole - 1)];
  std::copy(kStarsAry[static_cast<size_t>(s - 1)].begin(), kStarsAry[static_cast<size_t>(s - 1)].end(),
            limits.begin());
}

// ---- hole label and balls -------------------------------------------------------------------

int32_t Progress::GetSelectedBallNumber() const {
  // A locked or out-of-range selection, such as the record's default 0, is shown as ball 1; the
  // stored selection is not changed.
  return IsLockedBallNumber(record_.selectedBallNumber) ? 1 : record_.selectedBallNumber;
}

bool Progress::IsLockedBallNumber(int32_t ball) const {
  if (ball < 1 || ball > static_cast<int32_t>(record_.listBalls.size())) return true;
  return !record_.listBalls[static_cast<size_t>(ball - 1)];
}

// Callers count balls from 1 and the record from 0. Ball 0 becomes index -1, which the record
// ignores.
void Progress::AddNewBall(int32_t ball) { record_.AddNewBall(ball - 1); }

int32_t Progress::GetNumOfBallsOpened() const {
  return static_cast<int32_t>(
      std::count(record_.listBalls.begin(), record_.listBalls.end(), true));
}

int32_t Progress::GetBallNumberTresureBox(int32_t level) {
  auto it = BallNumberTreTable().find(level);
  return it == BallNumberTreTable().end() ? 0 : it->second;
}

int32_t Progress::GetBallNumberHoleInOne(int32_t level) {
  auto it = BallNumberHoleInOneTable().find(level);
  return it == BallNumberHoleInOneTable().end() ? 0 : it->second;
}

int32_t Progress::GetBallNumberStars(int32_t& border) const {
  const int32_t stars = TotalStars();
  const auto& table = BallNumberStarsTable();
  // Walking down from the highest border finds the best one reached: 120 stars give border 100 and
  // ball 4. Below 10 stars both border and result are 0.
  for (auto it = table.rbegin(); it != table.rend(); ++it) {
    if (it->first <= stars) {
      border = it->first;
      return it->second;
    }
  }
  border = 0;
  return 0;
}

std::string Progress::GetBallGetNote(int32_t ball) {
  return Localized("BallGetNote_" + std::to_string(ball));
}

int32_t Progress::SetBestStrokesForBonus(int64_t key, int32_t strokes) {
  auto [it, inserted] = record_.dicStrksForBonus.try_emplace(key, strokes);
  if (inserted) return 0;
  // Copied before the update, because the caller gets the previous best: with 5 stored, a result
  // of 3 returns 5 and stores 3, while 6 returns 5 and changes nothing. A first result returns 0.
  const int32_t old = it->second;
  if (strokes < old) it->second = strokes;
  return old;
}

}  // namespace kelvo
