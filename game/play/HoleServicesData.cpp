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
  return dm && dm->playerData.DtNoTicketTime > engine::Clock::Now();
}

bool HaveShotSupport() {
  DataManager* dm = DM();
  return dm && dm->playerData.DtShotSupportTime > engine::Clock::Now();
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
  if (DataManager* dm = DM()) dm->playerData.ticketsfree += count;
}

void InsertGameLog() {
  if (DataManager* dm = DM()) dm->CountUpGameCnt();
  KLOG_DEBUG("hole", "game log row not written: the play logs are not kept in this build");
}

void InsertShotLog(int numOfRedo, int stroke, const glm::vec3& pos, float shotPower, float direction) {
  KLOG_DEBUG("hole", "shot rcnt={} strk={} pos=({}, {}, {}) pw={} dir={}", numOfRedo, stroke, pos.x, pos.y,
             pos.z, shotPower, direction);
}

void UpdateGameLog(int strokes, int stars, int numOfRedo) {
  KLOG_DEBUG("hole", "game result strokes={} stars={} redos={}", strokes, stars, numOfRedo);
}

void DeleteShotLog() {}

void SendClearNumLog(int strokes) { KLOG_INFO("hole", "clear report due: {} strokes", strokes); }
void SendBestShotLog(int strokes) { KLOG_INFO("hole", "best-shot report due: {} strokes", strokes); }

}  // namespace kelvo::hole_data
