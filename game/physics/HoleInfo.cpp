#include "game/physics/HoleInfo.h"

#include "game/physics/CourseBuilder.h"

namespace kelvo {

void HoleInfo::Start() {
  listCourseObjects.clear();
  for (engine::Transform* c : transform()->children())
    if (c->gameObject()->CompareTag("CourseObject")) listCourseObjects.push_back(c->gameObject());
}

void HoleInfo::SetPoleOnOff(bool isOn) {
  if (engine::GameObject* pole = objPole.Get()) pole->SetActive(isOn);
}

void HoleInfo::StopAutoMovingObject() {
  // The moving obstacles belong to the physics module; it registers how to stop them with
  // the sub-data kinds that configure them.
  for (const char* kind : {"RotoSegment", "AutoDoor"})
    if (const CourseSubDataTarget* t = CourseBuilder::FindSubDataTarget(kind); t && t->stopAll)
      t->stopAll(*gameObject());
}

}  // namespace kelvo
