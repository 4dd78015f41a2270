/*
 * Keeps a table of achievements, each a list of targets with a ticket reward at the same position,
 * and works out how far the player has come. CallGetRateFunction takes the measured value from the
 * data manager and passes it to GetPercentageAchieved, which looks for the first step not yet
 * claimed. Steps count from 1, while the lists are indexed from 0. Claim flags are read from the
 * data manager and never set here.
 */
#include "game/data/AchievementManager.h"

#include <cmath>

#include "game/data/DataManager.h"

namespace kelvo {

namespace {

// first, first + by, ... up to last.
std::vector<int32_t> Every(int32_t by, int32_t first, int32_t last) {
  // Every(20, 320, 1000) gives 320, 340 and so on to 1000, 35 values. The step must be above zero
  // or the loop would not end.
  std::vector<int32_t> v;
  for (int32_t x = first; x <= last; x += by) v.push_back(x);
  return v;
}

std::vector<int32_t> Join(std::initializer_list<std::vector<int32_t>> parts) {
  std::vector<int32_t> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

std::vector<int32_t> Repeat(int32_t value, int32_t count) { return std::vector<int32_t>(size_t(count), value); }

std::string Localized(std::string_view key) {
  return DataManager::localize ? DataManager::localize(key) : std::string(key);
}

}  // namespace

// The table is ready from construction, before Start runs. Start fills it again, and since filling
// begins with a clear, the result is the same.
AchievementManager::AchievementManager() { SetAchievementItems(); }

void AchievementManager::Start() { SetAchievementItems(); }

// A data manager set on this object takes precedence over the global one.
DataManager* AchievementManager::DM() const { return data ? data : DataManager::Instance; }

void AchievementManager::SetAchievementItems() {
  dicAchievementItems.clear();
  auto add = [this](int32_t id, const char* name, std::vector<int32_t> targets, std::vector<int32_t> rewards) {
    dicAchievementItems[id] = AchievementItemData{id, name, std::move(targets), std::move(rewards)};
  };
  // Both lists of an entry must have the same length, since rewards are looked up by the step
  // found in the targets. Here that is 9 + 35 = 44 targets and 8 + 35 + 1 = 44 rewards; count
  // again after changing either list.
  add(1, "LevelsCleared", Join({{10, 30, 50, 70, 100, 150, 200, 250, 300}, Every(20, 320, 1000)}),
      Join({{3, 3, 3, 3, 5, 6, 7, 8}, Repeat(10, 35), {30}}));
  add(2, "Score", Join({{50, 100, 200, 300, 400, 500, 600, 700, 750, 800, 850, 900}, Every(60, 960, 3000)}),
      Join({{3, 3, 3, 5, 6, 8, 10, 12, 15, 20, 25}, Repeat(30, 35), {100}}));
  // The one list that runs downwards, as a smaller rank is better. GetPercentageAchieved
  // recognises this by comparing the first two targets.
  add(3, "RankingAchievement", {10000, 5000, 3000, 2000, 1000, 500, 300, 200, 100},
      {3, 5, 7, 10, 15, 20, 25, 30, 40});
  add(4, "BallAcquisition", {10, 30, 50, 70, 90, 100}, {3, 5, 7, 10, 15, 20});
  add(5, "MissionsCompletion", Join({{1, 5, 10, 20, 30, 40, 50, 70, 100, 150}, Every(50, 200, 600)}),
      Join({{3, 5, 7, 10, 12, 15, 20, 25, 30, 40}, Every(10, 50, 130)}));
  add(6, "TournamentsJoined", Join({{1, 5, 10, 20, 30, 50, 70, 100, 150}, Every(30, 180, 600), Every(100, 700, 2000)}),
      Join({{3, 5, 7, 10, 12, 15, 20, 25, 30}, Every(5, 35, 100), Repeat(100, 15)}));
  add(7, "TotalTournamentPoints", Join({{1, 5, 10, 20, 30, 50, 70, 100}, Every(100, 200, 1000)}),
      {3, 5, 7, 10, 12, 15, 20, 25, 30, 35, 40, 50, 60, 70, 80, 90, 100});
  add(8, "TotalTournamentMedals", {1, 3, 5, 10, 20, 30, 50, 70, 100, 150, 200, 250, 300},
      {10, 15, 20, 25, 30, 35, 40, 50, 60, 150, 200, 250, 300});
  add(9, "LoginDays", Join({{2, 3, 5, 7, 10, 15, 30, 60, 100, 200, 365}, Every(100, 500, 3000)}),
      Join({{2, 3, 3, 5, 7, 10, 12, 15, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100, 100, 100, 100, 150},
            Every(10, 160, 300)}));
  add(10, "TicketsUsed", {1, 10, 30, 100, 300, 500, 1000, 2000, 3000, 5000, 7000, 10000, 15000, 20000, 25000, 30000},
      {3, 4, 5, 7, 10, 15, 20, 30, 40, 50, 60, 70, 100, 100, 100, 100});
  add(11, "Score(Course)", {10, 20, 30, 40, 60, 81, 108, 135}, {3, 3, 3, 5, 5, 10, 20, 30});
}

std::vector<int32_t> AchievementManager::GetAchievementKeys() const {
  std::vector<int32_t> keys;
  for (const auto& [k, v] : dicAchievementItems) keys.push_back(k);
  return keys;
}

int32_t AchievementManager::MeasuredValue(int32_t number) const {
  const DataManager* dm = DM();
  if (!dm) return 0;
  switch (number) {
    case 1: return dm->GetNumOfClearedLevels();
    // Targets are in thousands and the division drops the rest: a total of 57,900 measures as 57,
    // which meets the target 50 but not 100.
    case 2: return dm->GetTotalScore() / 1000;
    // A minimum rank of 0 is replaced by MaxVal, because for falling targets a low value counts as
    // reached and 0 would meet every one of them.
    case 3: return dm->GetMinRank() == 0 ? MaxVal : dm->GetMinRank();
    case 4: {
      // Single precision and ties to even, as the percentage shown in the ball select.
      const float pct = static_cast<float>(dm->GetNumOfBallsOpened()) / 40.0f * 100.0f;
      // 5 balls of 40 are 12.5 percent and round to 12, while 15 balls are 37.5 and round to 38.
      return static_cast<int32_t>(std::nearbyint(pct));
    }
    case 5: return dm->GetNumOfCompletedMissions();
    case 6: return dm->GetTmClearedHoles();
    case 7: return dm->GetTmTotalPt();
    case 8: return dm->GetTmTotalMedals();
    case 9: return dm->GetLoginDays();
    case 10: return dm->GetNumOfUsedTickets();
    case 11: return dm->GetTotalScoreCourseMode() / 1000;
    default: return 0;
  }
}

float AchievementManager::GetPercentageAchieved(int32_t number, int32_t value, int32_t& step, int32_t& startVal,
                                                int32_t& endVal, int32_t& reward, std::string& sName) const {
  step = 1;
  // The outputs are filled before the lookup, so an unknown number or an empty target list still
  // leaves the caller with defined values.
  startVal = 0;
  endVal = 1;
  reward = 0;
  sName.clear();
  auto it = dicAchievementItems.find(number);
  const DataManager* dm = DM();
  if (it == dicAchievementItems.end() || it->second.targetValues.empty()) return 0.0f;
  const AchievementItemData& item = it->second;
  const auto& t = item.targetValues;
  const int32_t n = static_cast<int32_t>(t.size());
  const bool ascending = n < 2 || t[0] < t[1];
  // The first step has no earlier target to measure from, so a rising list starts at 0 and a
  // falling one at MaxVal.
  int32_t start = ascending ? 0 : MaxVal;
  float result = 0.0f;
  step = 0;
  endVal = 0;
  for (int32_t i = 1; i <= n; ++i) {
    step = i;
    endVal = t[size_t(i - 1)];
    // Without a data manager every step counts as unclaimed, so the search stops at step 1.
    const bool claimed = dm && dm->GetAchievementFlag(number, i) != 0;
    if (!claimed) {
      // A reached step keeps the rate 1, and the search stops there even if later targets are
      // reached too, so steps come up for claiming in order.
      result = 1.0f;
      if (ascending && value < endVal) {
        // The rate covers only the stretch since the previous target. For achievement 1 with step
        // 1 claimed and 20 levels cleared, it is (20 - 10) / (30 - 10) = 0.5.
        result = static_cast<float>(value - start) / static_cast<float>(endVal - start);
      } else if (!ascending && endVal < value) {
        // The same measure for a falling list. With the target 10000 claimed and a rank of 7500,
        // it is 1 - (7500 - 5000) / (10000 - 5000) = 0.5.
        result = 1.0f - static_cast<float>(value - endVal) / static_cast<float>(start - endVal);
      }
      break;
    }
    // The start is not moved past the last step. When all steps are claimed, the loop ends on the
    // last one with its own range and a rate of 0.
    if (i < n) start = endVal;
    result = 0.0f;
  }
  startVal = start;
  reward = item.rewardTickets[size_t(step - 1)];
  sName = item.sName;
  return result;
}

float AchievementManager::CallGetRateFunction(int32_t number, int32_t& step, int32_t& startVal, int32_t& endVal,
                                              int32_t& reward, std::string& sName, std::string& sUnit) const {
  sUnit.clear();
  // These bounds go with the cases in MeasuredValue. A new achievement needs a table entry, a case
  // there and a wider range here.
  if (number < 1 || number > 11 || !dicAchievementItems.contains(number)) {
    step = 1;
    startVal = 0;
    endVal = 1;
    reward = 0;
    sName.clear();
    return 0.0f;
  }
  const float rate = GetPercentageAchieved(number, MeasuredValue(number), step, startVal, endVal, reward, sName);
  if (number == 3) sUnit = Localized("RankUnit");
  if (number == 4) sUnit = "%";
  if (number == 7) sUnit = "pt";
  return rate;
}

bool AchievementManager::IsCompletedAchievement(int32_t number, int32_t step) const {
  auto it = dicAchievementItems.find(number);
  const DataManager* dm = DM();
  if (it == dicAchievementItems.end() || !dm) return false;
  // True just for the last step once it is claimed; an earlier step gives false even when claimed.
  return step == static_cast<int32_t>(it->second.targetValues.size()) && dm->GetAchievementFlag(number, step) != 0;
}

int32_t AchievementManager::GetNumOfRewards(int32_t number, int32_t step) const {
  auto it = dicAchievementItems.find(number);
  const DataManager* dm = DM();
  if (it == dicAchievementItems.end() || step < 1 || step > static_cast<int32_t>(it->second.rewardTickets.size()))
    return 0;
  // A claimed step is worth nothing more. Without a data manager the claim cannot be checked and
  // the reward from the table is returned.
  if (dm && dm->GetAchievementFlag(number, step) != 0) return 0;
  return it->second.rewardTickets[size_t(step - 1)];
}

int32_t AchievementManager::CheckAllAchievement() const {
  int32_t count = 0;
  for (int32_t number : GetAchievementKeys()) {
    int32_t step = 0, s = 0, e = 0, r = 0;
    std::string name, unit;
    // Counts achievements, not steps: one with several reached steps waiting adds 1, and one with
    // all steps claimed has the rate 0 and adds nothing.
    if (CallGetRateFunction(number, step, s, e, r, name, unit) >= 1.0f) ++count;
  }
  return count;
}

}  // namespace kelvo
