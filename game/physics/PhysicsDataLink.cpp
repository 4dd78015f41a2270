#include "game/physics/PhysicsDataLink.h"

namespace kelvo {

namespace {
bool gOB = false, gRedo = false, gLog = false, gLow = false, gSave = false;
}

PhysicsDataLink& PhysicsDataLink::Get() {
  static PhysicsDataLink link;
  if (!link.isOBOBCollision) link.isOBOBCollision = &gOB;
  if (!link.isRedoOrRetry) link.isRedoOrRetry = &gRedo;
  if (!link.IsLogPosRecording) link.IsLogPosRecording = &gLog;
  if (!link.flagBGLowQuality) link.flagBGLowQuality = &gLow;
  if (!link.flagEnergySaving) link.flagEnergySaving = &gSave;
  return link;
}

void PhysicsDataLink::Reset() {
  PhysicsDataLink& l = Get();
  gOB = gRedo = gLog = gLow = gSave = false;
  l.flagBGLowQuality = &gLow;
  l.flagEnergySaving = &gSave;
  l.SetAndSaveKeyBGLowQuality = nullptr;
  l.isOBOBCollision = &gOB;
  l.isRedoOrRetry = &gRedo;
  l.IsLogPosRecording = &gLog;
  l.AddBallPosLog = nullptr;
  l.PlaySE = nullptr;
  l.StopSE = nullptr;
}

}  // namespace kelvo
