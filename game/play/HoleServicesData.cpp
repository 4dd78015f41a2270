// The data calls of one hole that go beyond the record's progress operations: timed boosts,
// the mission being played, free tickets and the play logs.
#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "game/data/DataManager.h"
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"

namespace kelvo::hole_data {

DataManager* DM() { return DataManager::Instance; }

bool HaveNoTicket() {
  DataManager* dm = DM();
  return dm && dm->HaveNoTicket();
}

bool HaveShotSupport() {
  DataManager* dm = DM();
  return dm && dm->HaveShotSupport();
}

std::vector<MissionData>& OfferedMissions() {
  static std::vector<MissionData> missions;
  return missions;
}

std::optional<MissionData> GetMissionData() {
  DataManager* dm = DM();
  if (!dm) return std::nullopt;
  for (const MissionData& m : OfferedMissions())
    if (m.mid == dm->currentMissionID) return m;
  return std::nullopt;
}

std::string GetMissionCountInfo() {
  const auto& list = OfferedMissions();
  int cleared = 0;
  for (const MissionData& m : list) cleared += m.isCleared ? 1 : 0;
  return list.empty() ? std::string() : "( " + std::to_string(cleared) + "/" + std::to_string(list.size()) + " )";
}

void ClearMission() {
  DataManager* dm = DM();
  if (!dm || dm->currentMissionID <= 0) return;
  dm->playerData.hashClearedMissionID.insert(dm->currentMissionID);
  for (MissionData& m : OfferedMissions())
    if (m.mid == dm->currentMissionID) m.isCleared = true;
}

void AddTicketFree(int count) {
  if (DataManager* dm = DM()) dm->AddTicketFree(count);
}

void InsertGameLog() {
  if (DataManager* dm = DM()) dm->InsertGameLog();
}

void InsertShotLog(int numOfRedo, int stroke, const glm::vec3& pos, float shotPower, float direction) {
  if (DataManager* dm = DM()) dm->InsertShotLog(numOfRedo, stroke, pos.x, pos.y, pos.z, shotPower, direction);
}

void UpdateGameLog(int strokes, int stars, int numOfRedo) {
  if (DataManager* dm = DM()) dm->UpdateGameLog(strokes, stars, numOfRedo);
}

void DeleteShotLog() {
  if (DataManager* dm = DM()) dm->DeleteShotLog();
}

void SendClearNumLog(int strokes) {
  if (DataManager* dm = DM()) dm->SendClearNumLog(strokes);
}

void SendBestShotLog(int strokes) {
  if (DataManager* dm = DM()) dm->SendBestShotLog(strokes);
}

}  // namespace kelvo::hole_data
