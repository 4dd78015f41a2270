#include "game/play/GameCamera.h"

#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "game/physics/BallBase.h"
#include "game/play/GameController.h"

namespace kelvo {
namespace {

bool SameVec(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

}  // namespace

void GameCamera::SetGameController(GameController* ctrl) { gameCtrl = ctrl; }

void GameCamera::SetBall(BallBase* ball, const glm::quat& startCameraRotation) {
  ballBase = ball;
  transform()->SetRotation(startCameraRotation);
  if (ball) transform()->SetPosition(ball->transform()->position());
}

void GameCamera::SetRotateAngleAdjustment(float value) {
  transform()->Rotate(glm::vec3(0.0f, value, 0.0f), engine::Space::Self);
}

void GameCamera::SetCameraEnable(bool isOn) {
  gameObject()->SetActive(isOn);
  if (isOn) {
    ShowAllCourseObjects();
    HideCourseObjects();
  } else {
    ShowAllCourseObjects();
  }
}

void GameCamera::SetCourseObjectListAndHoleNumberObject(const std::vector<engine::GameObject*>& list,
                                                        engine::GameObject* holeNumber) {
  listCourseObjects.clear();
  for (engine::GameObject* g : list) listCourseObjects.emplace_back(g);
  objHoleNumber = holeNumber;
}

void GameCamera::ShowAllCourseObjects() {
  if (engine::GameObject* sign = objHoleNumber.Get()) sign->SetActive(true);
}

void GameCamera::HideCourseObjects() {
  // Only a resting ball is looked for; the transparency itself belongs to the renderer.
  if (GameController* gc = gameCtrl.Get(); !gc || !gc->IsBallStoppedStatus()) return;
}

float GameCamera::Yaw() const { return engine::WrapAngle(transform()->localEulerAngles().y); }

void GameCamera::LateUpdate() {
  if (!isCourseCamera) {
    BallBase* ball = ballBase.Get();
    if (!ball || ball->isInCup) return;  // the view freezes at cup-in
    engine::Transform* t = transform();
    const bool changed = !SameVec(t->position(), lastPosition) || !SameVec(t->localEulerAngles(), lastAngle);
    lastPosition = t->position();
    lastAngle = t->localEulerAngles();
    t->SetPosition(ball->transform()->position());
    if (changed) {
      ShowAllCourseObjects();
      HideCourseObjects();
    }
  }
  Turn();
}

void GameCamera::Turn() {
  if (angle < -1.0f || angle > 1.0f)
    transform()->Rotate(glm::vec3(0.0f, -angle * sensitivity * engine::Time::deltaTime(), 0.0f),
                        engine::Space::Self);
}

}  // namespace kelvo
