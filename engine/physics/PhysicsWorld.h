#pragma once
// The engine's physics subsystem: a Bullet world stepped once per fixed step. After each
// step it walks the contact manifolds, diffs the touching collider pairs against the
// previous step and delivers trigger enter/exit and collision-enter events to every
// component of both objects. The Bullet types stay inside the .cpp files.
#include "engine/core/Engine.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>

namespace engine {

class Collider;
class Rigidbody;

struct PhysicsSettings {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  float sleepTime = 0.5f;                     // seconds below the sleep thresholds
  float bounceThreshold = 0.5f;               // slower impacts do not bounce (units/s)
  int solverIterations = 10;
  // Moves of a static or kinematic collider's Transform longer than this in one step are
  // teleports (no push velocity given to what it touches).
  float teleportDistance = 1.0f;
  float teleportAngleDegrees = 45.0f;
};

class PhysicsWorld : public Subsystem {
 public:
  explicit PhysicsWorld(const PhysicsSettings& settings = {});
  ~PhysicsWorld() override;

  // The physics world of the current engine, or nullptr when none is installed.
  static PhysicsWorld* Current();

  void OnPhysicsStep(float dt) override;

  PhysicsSettings& settings() { return settings_; }
  uint64_t stepCount() const { return stepCount_; }
  int bodyCount() const;
  int touchingPairCount() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  PhysicsSettings settings_;
  std::unique_ptr<Impl> impl_;
  uint64_t stepCount_ = 0;
};

}  // namespace engine
