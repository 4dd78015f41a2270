/*
 * Changes the player's record in memory: progress entries, timed boosts, the starter-bundle window
 * and the progress reset. Stars and opened levels only move up and best strokes only move down, so
 * replaying a level cannot worsen its entry. Each boost has an end time, and the longer-lived ones
 * repeat it as a tick string that must be rewritten with it.
 */
#include "game/data/PlayerData.h"

#include <algorithm>

#include "engine/platform/Clock.h"

namespace kelvo {
namespace {

DateTime Later(DateTime a, DateTime b) { return a < b ? b : a; }

// Grows `list` so that `index` exists, filling with `fill`.
template <class T>
void GrowTo(std::vector<T>& list, int index, T fill) {
  if (index >= static_cast<int>(list.size())) list.resize(static_cast<size_t>(index) + 1, fill);
}

}  // namespace

void PlayerData::CheckListNull() { SetStBundleExpireDtAndNextDt(); }

void PlayerData::AddOpenFlagAndStars(int index, int32_t value) {
  if (index < 0) return;
  if (index >= static_cast<int>(listOpenFlagAndStars.size())) {
    // The gap up to the new index is filled with -2, so levels skipped over stay locked. Within
    // the list the larger value wins: opening (-1) a level that has 2 stars leaves the 2.
    GrowTo(listOpenFlagAndStars, index, -2);
    listOpenFlagAndStars[static_cast<size_t>(index)] = value;
  } else if (value > listOpenFlagAndStars[static_cast<size_t>(index)]) {
    listOpenFlagAndStars[static_cast<size_t>(index)] = value;
  }
}

void PlayerData::AddStrokes(int index, int32_t strokes) {
  if (index < 0) return;
  if (index >= static_cast<int>(listStrokes.size())) {
    GrowTo(listStrokes, index, 0);
    listStrokes[static_cast<size_t>(index)] = strokes;
  } else {
    int32_t& s = listStrokes[static_cast<size_t>(index)];
    // A 0 means no result yet, so the first result replaces it although it is larger; after that
    // only a lower count does.
    if (s == 0 || strokes < s) s = strokes;
  }
}

void PlayerData::AddCourseOpenFlagStars(int32_t key, int32_t value) {
  auto [it, inserted] = dicCourseOpenFlagStars.try_emplace(key, value);
  if (!inserted && value > it->second) it->second = value;
}

void PlayerData::AddCourseStrokes(int32_t key, int32_t strokes) {
  auto [it, inserted] = dicCourseStrokes.try_emplace(key, strokes);
  if (!inserted && strokes < it->second) it->second = strokes;
}

void PlayerData::AddNewBall(int index) {
  if (index < 0) return;
  GrowTo(listBalls, index, false);
  listBalls[static_cast<size_t>(index)] = true;
}

void PlayerData::AddDaysRemoveAds(double days) {
  // Starting from the later time keeps what is left of a running boost: on day 10, adding 3 days
  // to an end on day 12 gives day 15, while an end on day 5 gives day 13.
  DtRemoveAdsTime = Later(engine::Clock::Now(), DtRemoveAdsTime).AddDays(days);
  timeRemoveAds = std::to_string(DtRemoveAdsTime.ticks);
}

void PlayerData::ResetRemoveAds() {
  DtRemoveAdsTime = engine::Clock::Now();
  timeRemoveAds = std::to_string(DtRemoveAdsTime.ticks);
}

void PlayerData::AddDaysShotSupport(double days) {
  DtShotSupportTime = Later(engine::Clock::Now(), DtShotSupportTime).AddDays(days);
  timeShotSupport = std::to_string(DtShotSupportTime.ticks);
}

void PlayerData::ResetShotSupport() {
  DtShotSupportTime = engine::Clock::Now();
  timeShotSupport = std::to_string(DtShotSupportTime.ticks);
}

void PlayerData::AddDaysNoTicket(double days) {
  DtNoTicketTime = Later(engine::Clock::Now(), DtNoTicketTime).AddDays(days);
  timeNoTicket = std::to_string(DtNoTicketTime.ticks);
}

void PlayerData::ResetNoTicket() {
  DtNoTicketTime = engine::Clock::Now();
  timeNoTicket = std::to_string(DtNoTicketTime.ticks);
}

void PlayerData::AddHourGift(double hours) {
  DtGiftTime = Later(engine::Clock::Now(), DtGiftTime).AddHours(hours);
  timeGift = std::to_string(DtGiftTime.ticks);
}

void PlayerData::AddMinuteRwdWaitShotSupport(double minutes) {
  DtRwdWaitShotSupportTime = Later(engine::Clock::Now(), DtRwdWaitShotSupportTime).AddMinutes(minutes);
}

void PlayerData::AddMinuteRwdWaitUnlimited1SR(double minutes) {
  DtRwdWaitUnlimited1SRTime =
      Later(engine::Clock::Now(), DtRwdWaitUnlimited1SRTime).AddMinutes(minutes);
}

void PlayerData::SetStBundleExpireDtAndNextDt() {
  const DateTime now = engine::Clock::Now();
  // Both times must be past. The pause outlasts the 72-hour window, so after opening on day 0 the
  // offer ends on day 3 and cannot reopen until day 30 is over.
  if (DtStBundleExpire < now && DtStBundleNextDisplay < now) {
    DtStBundleExpire = now.AddHours(72);
    DtStBundleNextDisplay = now.AddDays(30);
    IsShownStBundle = false;
  }
}

void PlayerData::InitializeData() {
  listOpenFlagAndStars.clear();
  listStrokes.clear();
  listBalls.clear();
  // The lists must be empty by now, since the Add methods would otherwise keep higher old values.
  // The second call also sizes the list to 501 entries, with 1 to 499 locked; Progress::ClearLevel
  // ignores indexes beyond that list.
  AddOpenFlagAndStars(0, -1);
  AddOpenFlagAndStars(500, -1);
  AddNewBall(0);
  gameCnt = 0;
  currentLevelPage = 0;
  // Ball numbers count from 1, so this selects the ball just granted at index 0.
  selectedBallNumber = 1;
  hashClearedMissionID.clear();
  dicTodayMissionList.clear();
  sentScore = 0;
  playerName.clear();
  dicPTMStrokes.clear();
  dicCourseOpenFlagStars.clear();
  dicCourseStrokes.clear();
  sentScoreCS = 0;
  sentScore4 = 0;
}

}  // namespace kelvo
