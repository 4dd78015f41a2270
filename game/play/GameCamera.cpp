/*
 * Keeps the ball camera's pivot on the ball, turns either camera from player input, and makes
 * course objects between camera and ball invisible. On each LateUpdate the ball camera checks
 * whether its pose changed, moves to the ball, refreshes the hidden objects if needed, and then
 * turns. Turning also hands the yaw to the controller, so the shot guide follows the view. Showing
 * and hiding share the object list and faded_: showing must come first, because it restores and
 * empties faded_ before hiding fills it again.
 */
#include "game/play/GameCamera.h"

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Time.h"
#include "game/physics/BallBase.h"
#include "game/physics/FloorMerge.h"
#include "game/play/GameController.h"

#include <algorithm>

namespace kelvo {
namespace {

// Compares squared length, so vectors closer than 0.00001 count as equal; a shift of 0.001 gives
// 0.000001 and counts as a change.
bool SameVec(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

// Sets the alpha of every material below `g`. The colour itself stays: course pieces are
// coloured by their materials, and white would wipe that out.
void SetAlpha(engine::GameObject* g, float alpha) {
  for (engine::MeshRenderer* r : g->GetComponentsInChildren<engine::MeshRenderer>(true))
    for (engine::Material& m : r->materials) m.color.a = alpha;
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
  if (!isCourseCamera)
    if (GameController* gc = gameCtrl.Get()) gc->DrawShotSupportDir(Yaw());
}

void GameCamera::SetCameraEnable(bool isOn) {
  gameObject()->SetActive(isOn);
  if (isOn) {
    ShowAllCourseObjects();
    HideCourseObjects();
  } else {
    // Alpha belongs to the objects, not to this camera, so pieces left faded would be missing from
    // the other camera's view too.
    ShowAllCourseObjects();
  }
}

void GameCamera::SetCourseObjectListAndHoleNumberObject(const std::vector<engine::GameObject*>& list,
                                                        engine::GameObject* holeNumber) {
  listCourseObjects.clear();
  for (engine::GameObject* g : list) listCourseObjects.emplace_back(g);
  objHoleNumber = holeNumber;
  // No list has this length, so the next show makes a full pass even if the new list is as long as
  // the old one.
  shownInFull_ = static_cast<size_t>(-1);
}

void GameCamera::ShowAllCourseObjects() {
  // With 40 objects the first show resets all 40; a later one resets just the few in faded_.
  // Growing the list to 41 brings another full pass.
  if (shownInFull_ != listCourseObjects.size()) {
    for (auto& ref : listCourseObjects)
      if (engine::GameObject* g = ref.Get()) SetAlpha(g, 1.0f);
    shownInFull_ = listCourseObjects.size();
  } else {
    // Since the full pass only HideCourseObjects has changed their alpha.
    for (auto& ref : faded_)
      if (engine::GameObject* g = ref.Get()) SetAlpha(g, 1.0f);
  }
  faded_.clear();
  if (engine::GameObject* sign = objHoleNumber.Get()) sign->SetActive(true);
}

void GameCamera::HideCourseObjects() {
  if (isCourseCamera) return;
  GameController* gc = gameCtrl.Get();
  if (!gc || !gc->IsBallStoppedStatus()) return;
  BallBase* ball = ballBase.Get();
  if (!ball) return;
  engine::Camera* cam = GetComponentInChildren<engine::Camera>(true);
  // The cast must start at the child camera: the pivot sits on the ball, so from there the
  // distance would be about zero.
  const glm::vec3 from = cam ? cam->transform()->position() : transform()->position();
  const glm::vec3 to = ball->transform()->position();
  const float dist = glm::length(to - from);
  if (dist < 1e-4f) return;
  // The cast stops at nine tenths of the way, 9 units out of 10, which leaves what lies right
  // around the ball visible.
  for (const engine::RaycastHit& hit :
       engine::Physics::SphereCastAll(from, 0.05f, (to - from) / dist, dist * 0.9f, engine::kAllLayers)) {
    if (!hit.collider) continue;
    engine::GameObject* g = hit.collider->gameObject();
    // A merged floor stands for the pieces it was made of: fade the piece that was hit.
    if (auto* merged = g->GetComponent<MergedFloor>())
      if (engine::GameObject* piece = merged->PieceOfTriangle(hit.triangleIndex)) g = piece;
    // The tag may sit on the hit object or on its direct parent; higher ancestors are not
    // searched.
    engine::GameObject* tagged = g->CompareTag("CourseObject") ? g : nullptr;
    if (!tagged)
      if (engine::Transform* p = g->transform()->parent(); p && p->gameObject()->CompareTag("CourseObject"))
        tagged = p->gameObject();
    if (!tagged) continue;
    SetAlpha(tagged, 0.0f);
    // Only the listed objects are shown again (an object tagged below a listed one stays).
    if (std::find(listCourseObjects.begin(), listCourseObjects.end(), tagged) != listCourseObjects.end())
      faded_.emplace_back(tagged);
    if (g->name == "Pole")
      if (engine::GameObject* sign = objHoleNumber.Get()) sign->SetActive(false);
  }
}

float GameCamera::Yaw() const { return engine::WrapAngle(transform()->localEulerAngles().y); }

void GameCamera::LateUpdate() {
  if (!isCourseCamera) {
    BallBase* ball = ballBase.Get();
    // Returning here skips Turn as well, so rotate input has no effect after cup-in.
    if (!ball || ball->isInCup) return;  // the view freezes at cup-in
    engine::Transform* t = transform();
    // The stored pose is from before the last follow and turn, so a movement made in one frame is
    // noticed in the next.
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
  if (angle < -1.0f || angle > 1.0f) {
    // Scaled by frame time to keep the speed independent of frame rate: angle 40, sensitivity 1
    // and 0.02 seconds turn the pivot by -0.8 degrees.
    transform()->Rotate(glm::vec3(0.0f, -angle * sensitivity * engine::Time::deltaTime(), 0.0f),
                        engine::Space::Self);
    if (!isCourseCamera)
      if (GameController* gc = gameCtrl.Get()) gc->DrawShotSupportDir(Yaw());
  }
}

}  // namespace kelvo
