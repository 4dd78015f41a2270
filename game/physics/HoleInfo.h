#pragma once
// HoleInfo: the descriptor of one hole of a prebuilt course scene (course mode). It says where
// the course camera goes for the hole, holds the hole's flag pole, and collects the hole's
// course objects, which the camera fades when they hide the ball.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/physics/HoleClock.h"

#include <glm/glm.hpp>

#include <vector>

namespace kelvo {

class HoleInfo : public engine::Component {
 public:
  int32_t holeNumber = 0;  // the hole's number within its course
  engine::Ref<engine::GameObject> tfCourseCameraPivot;
  glm::vec3 courseCameraLocalPosition{0.0f};
  glm::vec3 courseCameraLocalEulerAngle{0.0f};
  engine::Ref<engine::GameObject> objPole;
  // Direct children tagged "CourseObject", collected at start.
  std::vector<engine::GameObject*> listCourseObjects;
  // This hole's clock and chance; started when the hole is the one played.
  HoleClock clock;

  void Start() override;
  const std::vector<engine::GameObject*>& GetCouseObjectList() const { return listCourseObjects; }
  // Shows or hides the flag pole.
  void SetPoleOnOff(bool isOn);
  // Disables every rotating segment and door under the hole (holes not being played).
  void StopAutoMovingObject();
};

}  // namespace kelvo
