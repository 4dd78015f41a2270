#pragma once
// Trigger volumes that push the ball: a booster strip along its forward axis, a jump pad up
// its up axis, and a wind area along its indicator's forward axis. They skip a ball that is
// dropping back after a return, and coordinate through BallBase::frameAddForceNow so a jump
// impulse is never mixed with a push in the same rendered frame.
#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

#include <vector>

namespace kelvo {

class BallBase;

// Keeps the balls whose colliders are inside this object's trigger volume.
class BallVolume : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  // Each ball inside (once, however many of its colliders are in).
  std::vector<BallBase*> BallsInside() const;

 private:
  std::vector<engine::Ref<engine::Collider>> inside_;
};

class Booster : public BallVolume {
 public:
  float boosterPower = 0.0f;
  void FixedUpdate() override;
};

class Jumper : public engine::Component {
 public:
  float jumpPower = 0.0f;
  static constexpr int kFramesBetweenJumps = 10;
  void OnTriggerEnter(engine::Collider* other) override;
};

class Wind : public BallVolume {
 public:
  engine::Ref<engine::GameObject> windIndicator;
  float windPower = 0.0f;
  void FixedUpdate() override;
};

}  // namespace kelvo
