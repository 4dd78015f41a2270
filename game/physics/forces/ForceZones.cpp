/*
 * Applies forces to balls in trigger volumes. BallVolume turns enter and exit events into a list
 * of colliders, from which Booster and Wind push the distinct balls on each physics step, while
 * Jumper gives one impulse on entry. The jump stamps the rendered frame on the ball, and Push
 * skips a ball stamped in the current frame.
 */
#include "game/physics/forces/ForceZones.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "game/physics/BallBase.h"
#include "game/physics/CourseObjectJson.h"

#include <algorithm>

namespace kelvo {

namespace {
// The ball a force may act on: has a BallBase and is not dropping.
BallBase* PushableBall(engine::Collider* other) {
  if (!other) return nullptr;
  BallBase* b = other->gameObject()->GetComponent<BallBase>();
  return b && !b->isDropBall ? b : nullptr;
}

engine::Rigidbody* BodyOf(BallBase* b) {
  return b->ballRigidBody ? b->ballRigidBody : b->GetComponent<engine::Rigidbody>();
}

void Push(const std::vector<BallBase*>& balls, const glm::vec3& force) {
  const int frame = engine::Time::frameCount();
  for (BallBase* b : balls) {
    // Dropping is checked here because BallVolume lists dropping balls too; one that stops
    // dropping inside the volume is pushed from then on without entering again.
    if (b->isDropBall || b->frameAddForceNow == frame) continue;
    if (engine::Rigidbody* rb = BodyOf(b)) rb->AddForce(force, engine::ForceMode::Force);
  }
}
}  // namespace

void BallVolume::OnTriggerEnter(engine::Collider* other) {
  if (!other || !other->gameObject()->GetComponent<BallBase>()) return;
  for (auto& r : inside_)
    if (r.Get() == other) return;
  inside_.emplace_back(other);
}

void BallVolume::OnTriggerExit(engine::Collider* other) {
  // Also clears out entries whose collider no longer resolves.
  std::erase_if(inside_, [other](const engine::Ref<engine::Collider>& r) { return !r || r.Get() == other; });
}

// Push adds the force once per entry, so a ball listed for two colliders would get it twice.
std::vector<BallBase*> BallVolume::BallsInside() const {
  std::vector<BallBase*> out;
  for (auto& r : inside_)
    if (engine::Collider* c = r.Get())
      if (BallBase* b = c->gameObject()->GetComponent<BallBase>())
        if (std::find(out.begin(), out.end(), b) == out.end()) out.push_back(b);
  return out;
}

void Booster::FixedUpdate() {
  const glm::vec3 fwd = transform()->forward();
  const float len = glm::length(fwd);
  // Normalised so that the force has the size of boosterPower; a zero vector is passed on as it
  // is, which avoids dividing by zero.
  Push(BallsInside(), boosterPower * (len > 0 ? fwd / len : fwd));
}

void Jumper::OnTriggerEnter(engine::Collider* other) {
  BallBase* b = PushableBall(other);
  if (!b) return;
  const int frame = engine::Time::frameCount();
  // A ball stamped at frame 100 is refused up to frame 110 and can jump again from 111. The stamp
  // is on the ball, so the wait holds across different pads.
  if (frame <= b->frameAddForceNow + kFramesBetweenJumps) return;
  b->frameAddForceNow = frame;
  if (engine::Rigidbody* rb = BodyOf(b)) rb->AddForce(jumpPower * transform()->up(), engine::ForceMode::Impulse);
}

void Wind::FixedUpdate() {
  engine::GameObject* ind = windIndicator.Get();
  if (!ind) return;
  Push(BallsInside(), windPower * ind->transform()->forward());
}

void RegisterForceZoneComponents() {
  using engine::ComponentRegistry;
  using nlohmann::json;
  ComponentRegistry::Register("Booster", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* c = g.AddComponent<Booster>();
    c->boosterPower = jsonf::Float(j, "boosterPower", 0);
    return c;
  });
  ComponentRegistry::Register("Jumper", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* c = g.AddComponent<Jumper>();
    c->jumpPower = jsonf::Float(j, "jumpPower", 0);
    return c;
  });
  ComponentRegistry::Register("Wind", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* c = g.AddComponent<Wind>();
    c->windIndicator = jsonf::Object(g, j, "windIndicator");
    c->windPower = jsonf::Float(j, "windPower", 0);
    return c;
  });
}

}  // namespace kelvo
