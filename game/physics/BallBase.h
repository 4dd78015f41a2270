#pragma once
// BallBase: the golf ball. The engine's rigid body moves it; this component gives every
// collider the ball's material, turns a shot into a velocity change, decides when the ball
// is at rest, and on every fixed step of a fast roll casts along the path (so a fast ball
// does not sink into or pass through a course surface) and corrects kicks at the joints
// between course pieces. It reports rest, out of bounds and cup-in to the hole controller.
#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/Rigidbody.h"

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace kelvo {

class GameController;

class BallBase : public engine::Component {
 public:
  // Material given to every collider of the ball (from the ball template).
  float dynamicFriction = 0.3f;
  float staticFriction = 0.3f;
  float bounciness = 0.5f;
  engine::PhysicsMaterialCombine fricCombine = engine::PhysicsMaterialCombine::Average;
  engine::PhysicsMaterialCombine bounceCombine = engine::PhysicsMaterialCombine::Average;
  float powerUpMultiple = 1.0f;
  float minSqrMagnitudeForCastingRay = 10.0f;
  bool isMoving = false;
  bool isInCup = false;
  engine::Rigidbody* ballRigidBody = nullptr;
  glm::vec3 prevVelocity{0.0f};
  glm::vec3 prevPos{0.0f};
  float radius = 0.0f;
  int32_t maskForCast = 0;
  int32_t maskForConn = 0;
  bool isDropBall = false;
  std::vector<engine::Collider*> collidersThis;
  int32_t frameAddForceNow = 0;
  float reduceVelocityByCollider = 1.0f;
  bool skipChekcCollision = false;
  int32_t cntFixedFrame = 0;

  // Binds the controller (anything with ReadyToShot(), OutOfCourse() and CupIn(), normally
  // the GameController) and schedules the settle cast for the next frame.
  template <class Controller>
  void Initialize(Controller* gameCtrl) {
    engine::ObjectId owner{};
    if constexpr (std::is_base_of_v<engine::Component, Controller>)
      if (gameCtrl) owner = static_cast<engine::Component*>(gameCtrl)->id();
    Callbacks cb;
    if (gameCtrl) {
      cb.readyToShot = [gameCtrl] { gameCtrl->ReadyToShot(); };
      cb.outOfCourse = [gameCtrl] { gameCtrl->OutOfCourse(); };
      cb.cupIn = [gameCtrl] { gameCtrl->CupIn(); };
    }
    InitializeWith(std::move(cb), owner);
  }

  void HitBall(const glm::vec3& direction, float hitPower);
  void StopBall();
  void DropBall();
  glm::vec3 GetBallVelocity() const;
  void BallOut();
  void CupIn();
  void SetCollisionDetectionMode(engine::CollisionDetectionMode mode, float borderSpeed);
  void SetColliderTopSphere(bool isOn);
  bool CastShpere(const glm::vec3& pos, const glm::vec3& dir, float& hitDistance, float& moveDistance,
                  glm::vec3& pointHit, engine::Collider*& hitCollider);
  void SetPhysicMateralValue();
  void SetPhysicMateraBounceCombineAveTmp();
  void SetPhysicMateraBounceCombineRestore();

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  // The settle cast after Initialize (public for tests that build a ball by hand).
  void SettleOnSurface();

  struct Callbacks {
    std::function<void()> readyToShot, outOfCourse, cupIn;
  };
  bool hasController() const { return hasController_; }

 private:
  void InitializeWith(Callbacks cb, engine::ObjectId owner);
  bool ControllerAlive() const;
  void SetBounceCombineAll(engine::PhysicsMaterialCombine mode);

  Callbacks callbacks_;
  engine::ObjectId controllerId_{};
  bool hasController_ = false;
  bool setUp_ = false;
};

}  // namespace kelvo
