#pragma once
// GameCamera: a camera pivot turned about its vertical axis, with the real camera as a child.
// The ball camera follows the ball and gives the stroke its direction; the course camera is
// the overview of the hole. Turning input comes from the controller's rotate buttons.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace kelvo {

class BallBase;
class GameController;

class GameCamera : public engine::Component {
 public:
  float sensitivity = 1.0f;
  bool isCourseCamera = false;
  float angle = 0.0f;  // turning input; the pivot turns by -angle * sensitivity deg/s while |angle| > 1
  glm::vec3 lastAngle{0.0f};
  glm::vec3 lastPosition{0.0f};
  engine::Ref<BallBase> ballBase;
  std::vector<engine::Ref<engine::GameObject>> listCourseObjects;
  engine::Ref<engine::GameObject> objHoleNumber;
  engine::Ref<GameController> gameCtrl;

  void SetGameController(GameController* ctrl);
  // Follows `ball`; the pivot takes `startCameraRotation` and moves to the ball.
  void SetBall(BallBase* ball, const glm::quat& startCameraRotation);
  void SetRotateAngle(float a) { angle = a; }
  // Turns the pivot about its own vertical axis by `value` degrees at once.
  void SetRotateAngleAdjustment(float value);
  void SetCameraEnable(bool isOn);
  void SetCourseObjectListAndHoleNumberObject(const std::vector<engine::GameObject*>& list,
                                              engine::GameObject* holeNumber);
  // See-through of course objects between camera and ball: drawn by the renderer, which
  // reads the hidden flags set here.
  void ShowAllCourseObjects();
  void HideCourseObjects();

  // The pivot's local Y angle in degrees, [0, 360).
  float Yaw() const;

  void LateUpdate() override;

 private:
  void Turn();

  // The course objects HideCourseObjects made see-through, which the next show brings back;
  // and the length of listCourseObjects when it was last shown in full (a new or longer list
  // is shown in full once, so that the camera does not walk every object each frame).
  std::vector<engine::Ref<engine::GameObject>> faded_;
  size_t shownInFull_ = static_cast<size_t>(-1);
};

}  // namespace kelvo
