#pragma once
// Course obstacles that move on their own: sliding doors and rotating segments (on the fixed
// step, so the ball meets them consistently), segments that switch to their next angle each
// time the ball passes a trigger, loose crates, the walking animal, and decorative animators
// (every frame). Doors and rotating segments take their numbers from the course line.
#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/TaskTypes.h"

#include <glm/glm.hpp>

#include <map>
#include <string>
#include <vector>

namespace kelvo {

class CourseBuilder;
class HoleInfo;
struct HoleClock;

class AutoDoor : public engine::Component {
 public:
  engine::Ref<engine::GameObject> doorPiece;
  float offset = 0.0f;
  glm::vec3 startPos{0.0f};
  glm::vec3 endPos{0.0f};
  bool open = true;
  float openSpeed = 0.0f;
  float closeSpeed = 0.0f;
  float timer = 0.0f;
  float delay = 0.0f;
  float elapsedTime = 0.0f;

  void Start() override;
  void FixedUpdate() override;
};

class RotoSegment : public engine::Component {
 public:
  float xSpeed = 0.0f, ySpeed = 0.0f, zSpeed = 0.0f;  // degrees per second about local axes
  float delay = 0.0f;
  float elapsedTime = 0.0f;

  void Start() override;
  void FixedUpdate() override;
};

class SwitchSegment : public engine::Component {
 public:
  int32_t pairNumber = 0;
  engine::Ref<engine::GameObject> target;
  std::vector<glm::vec3> switchingEulerAngles;  // world Euler angles, at least two
  int32_t counter = 0;
  int32_t savedCount = 0;

  void Start() override;
  void SwitchAngle(int32_t pN, bool countUp);
  void SaveCounter() { savedCount = counter; }
  void ResetAngle();
};

class SwitchTrigger : public engine::Component {
 public:
  int32_t pairNumber = 0;
  void OnTriggerEnter(engine::Collider* other) override;
};

// A loose crate: kinematic for its first two frames (so overlapping pieces do not shove it
// while the hole is built), then dynamic and asleep until something hits it.
class Crate : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody> rbody;
  static constexpr float kFallLimit = -100.0f;

  void Awake() override;
  void Update() override;
};

// Named boolean parameters of an animation controller ("Walking", "Eating"); the renderer's
// animation reads them.
class AnimatorParams : public engine::Component {
 public:
  std::map<std::string, bool, std::less<>> bools;
  void SetBool(std::string_view name, bool v) { bools[std::string(name)] = v; }
  bool GetBool(std::string_view name) const {
    auto it = bools.find(name);
    return it != bools.end() && it->second;
  }
};

// The walking animal: idle, walk to the next point, sometimes eat, repeat.
class ChickenWalk : public engine::Component {
 public:
  engine::Ref<AnimatorParams> animator;
  float idleTimeMin = 1.0f, idleTimeMax = 3.0f;
  float moveSpeed = 1.0f;
  float eatTimeMin = 1.0f, eatTimeMax = 2.0f;
  float eatRate = 0.5f;
  std::vector<glm::vec3> movePoints;
  // Template form: points relative to where the animal starts, made world points at start.
  std::vector<glm::vec3> localMovePoints;
  int32_t currentState = 0;  // 0 idle, 1 walking, 2 eating
  int32_t currentPointIndex = 0;
  engine::TimerHandle idTween;
  float JourneyLength = 0.0f;
  float startTime = 0.0f;
  glm::vec3 startPos{0.0f};
  glm::vec3 targetPos{0.0f};

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void IdleToWalking();
  void EatingOrIdle();
  void SetAnim(const char* name, bool v);
  // The hole's clock and random source (from the course builder or the course scene's hole
  // above the animal); the process-wide ones when it stands outside any hole.
  HoleClock* Clock() const;
  float Now() const;
  float Draw(float minInclusive, float maxInclusive);
  engine::Ref<CourseBuilder> builder_;
  engine::Ref<HoleInfo> holeInfo_;
};

// ---- decorative animators (every frame) ----

class ShiftMatOffset : public engine::Component {
 public:
  std::string texturePropName = "_MainTex";
  float xTime = 1.0f, xRate = 0.0f, yMinus = 0.0f;
  glm::vec2 offset{0.0f};

  void Start() override;
  void Update() override;

 private:
  engine::Component* renderer_ = nullptr;
};

class Rotation : public engine::Component {
 public:
  float speed = 2.0f;
  glm::vec3 direction{0, 1, 0};
  void Update() override;
};

class Rotate : public engine::Component {
 public:
  engine::Ref<engine::GameObject> rotationObject;
  int32_t speed = 0;
  void Update() override;
};

class Scales : public engine::Component {
 public:
  float speed_ = 2.0f;
  float scaleMax_ = 3.0f;
  glm::vec3 prevScale{1.0f};
  float MaxScaleX = 0.0f;
  void Start() override;
  void Update() override;
};

class ScrollUV : public engine::Component {
 public:
  glm::vec2 direction{1, 0};
  float speed = 1.0f;
  void Update() override;
};

}  // namespace kelvo
