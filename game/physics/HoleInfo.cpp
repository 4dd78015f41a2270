/*
 * Gathers a hole's tagged direct children when it starts, and lets callers show its pole or stop
 * its moving parts.
 */
#include "game/physics/HoleInfo.h"

#include "game/physics/obstacles/Obstacles.h"

namespace kelvo {

void HoleInfo::Start() {
  // Emptied first so that a repeated Start does not list a child twice.
  listCourseObjects.clear();
  for (engine::Transform* c : transform()->children())
    if (c->gameObject()->CompareTag("CourseObject")) listCourseObjects.push_back(c->gameObject());
}

void HoleInfo::SetPoleOnOff(bool isOn) {
  if (engine::GameObject* pole = objPole.Get()) pole->SetActive(isOn);
}

void HoleInfo::StopAutoMovingObject() {
  for (RotoSegment* r : gameObject()->GetComponentsInChildren<RotoSegment>(true)) r->SetEnabled(false);
  for (AutoDoor* d : gameObject()->GetComponentsInChildren<AutoDoor>(true)) d->SetEnabled(false);
}

}  // namespace kelvo
