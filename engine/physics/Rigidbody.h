#pragma once
// A simulated body. Colliders on its object and below it (that have no closer Rigidbody)
// form its shape. Dynamic bodies write their pose back to the Transform after each step;
// a pose set on the Transform between steps teleports the body. Kinematic bodies follow
// their Transform (or MovePosition/MoveRotation) and push dynamic bodies they touch.
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct BodySlot;  // the physics world's record of this body

enum class CollisionDetectionMode { Discrete = 0, Continuous = 1 };
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Freeze flags, combinable.
enum RigidbodyConstraints : int {
  kConstraintsNone = 0,
  kFreezePositionX = 1 << 1,
  kFreezePositionY = 1 << 2,
  kFreezePositionZ = 1 << 3,
  kFreezeRotationX = 1 << 4,
  kFreezeRotationY = 1 << 5,
  kFreezeRotationZ = 1 << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody final : public Component {
 public:
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float m);
  // Linear and angular drag: velocity decays by 1/(1 + drag·dt) per second of travel.
  float drag() const { return drag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool g);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool k);
  CollisionDetectionMode collisionDetectionMode() const { return cdMode_; }
  void SetCollisionDetectionMode(CollisionDetectionMode m);
  int constraints() const { return constraints_; }
  void SetConstraints(int flags);
  // A body slower than sleepThreshold (units/s) and sleepAngularThreshold (rad/s) for the
  // world's sleep time goes to sleep; its velocities then read exactly zero.
  float sleepThreshold() const { return sleepThreshold_; }
  void SetSleepThreshold(float v);
  float sleepAngularThreshold() const { return sleepAngularThreshold_; }
  void SetSleepAngularThreshold(float v);

  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);  // wakes the body
  glm::vec3 angularVelocity() const;     // radians per second, world axes
  void SetAngularVelocity(const glm::vec3& w);

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

  void Sleep();
  bool IsSleeping() const;
  void WakeUp();

  // The body's pose in the simulation (equal to the Transform after each step).
  glm::vec3 position() const;
  glm::quat rotation() const;
  // Kinematic bodies: the pose to reach at the end of the next step (contacts see the move
  // as velocity). Other bodies: a teleport.
  void MovePosition(const glm::vec3& p);
  void MoveRotation(const glm::quat& q);

  void OnEnable() override;
  void OnDisable() override;

  BodySlot* slot_ = nullptr;  // owned by the physics world

 private:
  friend class PhysicsWorld;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  CollisionDetectionMode cdMode_ = CollisionDetectionMode::Discrete;
  int constraints_ = kConstraintsNone;
  float sleepThreshold_ = 0.15f;
  float sleepAngularThreshold_ = 0.6f;
  // Values held while the body is not in a world.
  glm::vec3 velocity_{0.0f};
  glm::vec3 angularVelocity_{0.0f};
  bool wantSleep_ = false;
};

}  // namespace engine
