#include "game/physics/PhysicsDataLink.h"

#include "game/audio/SoundManager.h"
#include "game/data/DataManager.h"

namespace kelvo {

namespace {
bool gOB = false, gRedo = false, gLog = false, gLow = false, gSave = false;
const DataManager* gBound = nullptr;  // the data manager the link points at, if any

void PointAtBuiltIn(PhysicsDataLink& l) {
  l.isOBOBCollision = &gOB;
  l.isRedoOrRetry = &gRedo;
  l.IsLogPosRecording = &gLog;
  l.flagBGLowQuality = &gLow;
  l.flagEnergySaving = &gSave;
  l.SetAndSaveKeyBGLowQuality = nullptr;
  gBound = nullptr;
}
}  // namespace

PhysicsDataLink& PhysicsDataLink::Get() {
  static PhysicsDataLink link;
  static bool init = false;
  if (!init) {
    PointAtBuiltIn(link);
    init = true;
  }
  // Follow the data manager of the running game (it wakes with the base scene).
  DataManager* dm = DataManager::Instance;
  if (dm != gBound) {
    if (dm) {
      link.isOBOBCollision = &dm->isOBOBCollision;
      link.isRedoOrRetry = &dm->isRedoOrRetry;
      link.IsLogPosRecording = &dm->IsLogPosRecording;
      link.flagBGLowQuality = &dm->flagBGLowQuality;
      link.flagEnergySaving = &dm->flagEnergySaving;
      link.SetAndSaveKeyBGLowQuality = [](bool on) {
        if (DataManager::Instance) DataManager::Instance->SetAndSaveKeyBGLowQuality(on);
      };
      gBound = dm;
    } else {
      PointAtBuiltIn(link);
      link.AddBallPosLog = nullptr;
    }
  }
  // The ball's path while a tournament stroke is recorded goes into the play log.
  if (!link.AddBallPosLog && gBound)
    link.AddBallPosLog = [](float x, float y, float z) {
      if (DataManager::Instance) DataManager::Instance->AddBallPosLog(x, y, z);
    };
  if (!link.PlaySE)
    link.PlaySE = [](const char* name) {
      if (SoundManager::Instance) SoundManager::Instance->PlaySE(std::string(name));
    };
  if (!link.StopSE)
    link.StopSE = [](const char*) {
      if (SoundManager::Instance) SoundManager::Instance->StopSE();
    };
  return link;
}

void PhysicsDataLink::Reset() {
  PhysicsDataLink& l = Get();
  gOB = gRedo = gLog = gLow = gSave = false;
  if (!gBound) PointAtBuiltIn(l);
  l.AddBallPosLog = nullptr;
  l.PlaySE = nullptr;
  l.StopSE = nullptr;
}

}  // namespace kelvo
