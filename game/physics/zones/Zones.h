#pragma once
// The small components on course trigger volumes and colliders that watch for the ball
// (recognised by the tag "ball" on the touching collider's object) and act on it through
// its BallBase: the cup judge, the two out-of-bounds detectors, the material-swap zone, the
// zone around the cup, the connection-collider collector and the course-mode tee marker.
#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/TaskTypes.h"

#include <vector>

namespace kelvo {

class BallBase;

// The ball behind a collider, when its object is tagged "ball" and has a BallBase.
BallBase* BallOf(engine::Collider* other);

// The cup: a ball that stays judgeDelay seconds inside the volume is in.
class HoleTrigger : public engine::Component {
 public:
  float judgeDelay = 0.2f;
  engine::Ref<engine::GameObject> objEntered;

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

 private:
  void Judge();
};

// An out-of-bounds volume: the ball is out at once (unless an out-of-bounds collision is
// already being judged).
class OutTrigger : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider* other) override;
};

// An out-of-bounds floor: a ball touching it is out 0.5 s later, unless a redo or retry
// comes first. One fall is reported once.
class OBCollision : public engine::Component {
 public:
  engine::TimerHandle idDelay;
  static constexpr float kDelay = 0.5f;

  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnDestroy() override;

 private:
  engine::Ref<BallBase> ball_;
};

// Swaps a course surface's material while the ball is inside, and scales the ball's path
// correction by reduceVelocityRate.
class ChangeColliderArea : public engine::Component {
 public:
  engine::Ref<engine::Collider> targetMeshCollider;
  engine::PhysicsMaterialPtr toPhysicMaterial;
  float reduceVelocityRate = 1.0f;
  engine::PhysicsMaterialPtr orgPhysicMaterial;

  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
};

// Around the cup: a slow ball switches to plain discrete collision detection.
class AroundHole : public engine::Component {
 public:
  static constexpr float kBorderSpeed = 5.0f;
  void OnTriggerEnter(engine::Collider* other) override;
};

// Collects the course colliders overlapping its volume while the course loads (through a
// temporary rigid body, removed after 0.1 s) and can switch them off for one frame.
class ConnColliderSwitch : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Collider>> listConnectedCourseColliders;
  engine::Ref<engine::Rigidbody> rigidbody;
  static constexpr float kBodyLifetime = 0.1f;

  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OffCollider(engine::Collider* excludeCol);
};

// Marks the tee of a course-mode hole.
class StartGrass : public engine::Component {
 public:
  engine::Ref<engine::GameObject> objBallPoint;
};

}  // namespace kelvo
