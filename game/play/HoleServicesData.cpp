// The data calls of one hole that go beyond the record's progress operations: timed boosts,
// the mission being played, free tickets and the play logs.
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "game/data/DataManager.h"
#include "game/physics/CourseBuilder.h"
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"

namespace kelvo::hole_data {

// The calls below each take the pointer from here and test it for null, so without a data manager
// queries give an empty or false answer and writes are dropped.
DataManager* DM() { return DataManager::Instance; }

// isTournament is tested before isPastTM, so with both flags set the running tournament's hole
// line is used. With neither set, ownLine keeps its default.
std::optional<CourseToBuild> CourseToBuildNow() {
  DataManager* dm = DM();
  if (!dm) return std::nullopt;
  CourseToBuild b;
  b.holeNumber = dm->currentHoleNumber;
  b.prebuilt = dm->isCourse;
  if (dm->isTournament)
    b.ownLine = dm->sTournamentHoleData;
  else if (dm->isPastTM)
    b.ownLine = dm->sPastTournamentHoleData;
  return b;
}

bool HaveNoTicket() {
  DataManager* dm = DM();
  return dm && dm->HaveNoTicket();
}

bool HaveShotSupport() {
  DataManager* dm = DM();
  return dm && dm->HaveShotSupport();
}

// Hands out a reference, so a change made by the caller changes the manager's own list. Without a
// manager it is one shared static list: anything added there would still be in it on the next
// call.
std::vector<MissionData>& OfferedMissions() {
  static std::vector<MissionData> none;
  DataManager* dm = DM();
  return dm ? dm->lstMissionData : none;
}

// The mission is copied out of the manager, so the result stays usable after ClearMission. An
// empty result means either no manager or no mission from it.
std::optional<MissionData> GetMissionData() {
  DataManager* dm = DM();
  if (!dm) return std::nullopt;
  if (const MissionData* m = dm->GetMissionData()) return *m;
  return std::nullopt;
}

std::string GetMissionCountInfo() {
  DataManager* dm = DM();
  return dm ? dm->GetMissionCountInfo() : std::string();
}

void ClearMission() {
  if (DataManager* dm = DM()) dm->ClearMission();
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
