#pragma once
// TreasureBoxScript: the treasure box placed on some level courses. The first time a ball
// touches it the lid swings open (110° over 0.5 s), the box's sound plays and the star-ball
// effect appears; a second later the effect's sound plays while the effect rises 100 units
// (local vertical) over 2 s at constant speed; 1.5 s after the touch `callbackOpen` runs (the
// controller points it at the treasure ball dialog). Later touches do nothing.
#include "engine/base/Object.h"
#include "engine/core/Component.h"

#include <functional>
#include <string>

namespace engine {
class Collider;
struct Collision;
}  // namespace engine

namespace kelvo {

class TreasureBoxScript : public engine::Component {
 public:
  engine::Ref<engine::GameObject> objTop;      // the lid, turned about its hinge
  engine::Ref<engine::GameObject> psStarBall;  // the star-ball effect, hidden until opened
  bool flagBallHit = false;
  std::function<void()> callbackOpen;

  static constexpr float kLidDegrees = 110.0f;
  static constexpr float kLidSeconds = 0.5f;
  static constexpr float kRiseDelay = 1.0f;
  static constexpr float kRiseSeconds = 2.0f;
  float riseDistance = 100.0f;
  static constexpr float kCallbackFirst = 0.6f;   // the callback comes 0.6 s and then 0.9 s
  static constexpr float kCallbackSecond = 0.9f;  // after the touch: 1.5 s in all

  void OnCollisionEnter(const engine::Collision& c) override;
  void OnTriggerEnter(engine::Collider* other) override;
  // What a touch by a ball does (also for tests and tools).
  void Open();
  // The lid's opening turn about its local X axis, in degrees: the turn about the hinge that
  // lifts the lid's free edge (about local left when the lid reaches forward from the hinge).
  float LidTurnDegrees() const;

 private:
  static bool IsBall(const engine::GameObject* g);
  void PlaySE(const std::string& name);
};

// Registers "TreasureBoxScript" with the component registry (fields "objTop", "psStarBall":
// paths below the box; "riseDistance").
void RegisterTreasureBoxScript();

}  // namespace kelvo
