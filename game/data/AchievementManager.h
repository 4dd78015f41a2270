#pragma once
// AchievementManager: the fixed table of the eleven achievement ladders and, for each, the step
// the player is on and how far along it he is. A step is reached when its measured value
// passes the step's target; its ticket reward is claimed by hand, and the claims are kept in
// the player record (DataManager::GetAchievementFlag). Lives on the application manager's
// object; the application manager holds it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace kelvo {

class DataManager;

struct AchievementItemData {
  int32_t achivementID = 0;
  std::string sName;  // localisation key of the displayed name
  std::vector<int32_t> targetValues;
  std::vector<int32_t> rewardTickets;
};

class AchievementManager : public engine::Component {
 public:
  static constexpr int32_t MaxVal = 99999;
  std::map<int32_t, AchievementItemData> dicAchievementItems;
  // The record measured and claimed against; null: the data singleton.
  DataManager* data = nullptr;

  AchievementManager();
  void Start() override;

  void SetAchievementItems();
  std::vector<int32_t> GetAchievementKeys() const;
  // Progress of one achievement: the fill of its first unclaimed step (1 or more: the reward
  // waits). Unknown numbers give 0 with step 1, start 0, end 1, reward 0 and empty texts.
  float CallGetRateFunction(int32_t number, int32_t& step, int32_t& startVal, int32_t& endVal, int32_t& reward,
                            std::string& sName, std::string& sUnit) const;
  float GetPercentageAchieved(int32_t number, int32_t value, int32_t& step, int32_t& startVal, int32_t& endVal,
                              int32_t& reward, std::string& sName) const;
  bool IsCompletedAchievement(int32_t number, int32_t step) const;
  int32_t GetNumOfRewards(int32_t number, int32_t step) const;
  // Achievements with a reward waiting (each counted once).
  int32_t CheckAllAchievement() const;
  // The value an achievement's targets are compared with (0 for unknown numbers).
  int32_t MeasuredValue(int32_t number) const;

 private:
  DataManager* DM() const;
};

}  // namespace kelvo
