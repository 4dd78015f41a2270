/*
 * Moves and animates course obstacles and creates them from data. Doors and rotating segments
 * advance on the physics step once their delay has passed, while switch segments turn when a ball
 * enters a trigger with their pair number. Walkers cycle through idle, walking and eating by
 * delayed callbacks, with Update moving them along the path. They take time and chance from the
 * hole's clock if one is found above them. The registration at the end builds the components from
 * JSON and maps four course-line numbers onto doors and rotating segments.
 */
#include "game/physics/obstacles/Obstacles.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/platform/Random.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Task.h"
#include "engine/time/Time.h"
#include "game/physics/BallBase.h"
#include "game/physics/CourseBuilder.h"
#include "game/physics/CourseObjectJson.h"
#include "game/physics/HoleInfo.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace kelvo {

// ---- AutoDoor ----------------------------------------------------------------------------

void AutoDoor::Start() {
  engine::GameObject* piece = doorPiece.Get();
  if (!piece) return;
  startPos = piece->transform()->localPosition();
  // The piece's up axis is brought into this object's space, which is the space of localPosition
  // when the piece is its direct child. The offset is used only here, so it must be set before
  // Start runs.
  endPos = startPos + offset * transform()->InverseTransformDirection(piece->transform()->up());
  elapsedTime = 0.0f;
}

void AutoDoor::FixedUpdate() {
  engine::GameObject* piece = doorPiece.Get();
  if (!piece) return;
  const float dt = engine::Time::fixedDeltaTime();
  elapsedTime += dt;
  if (elapsedTime < delay) return;
  engine::Transform* t = piece->transform();
  if (open) {
    // The timer is the share of the travel done, so openSpeed is in travels per second: 0.5 opens
    // the door in 2 s.
    if (timer <= 1.0f) timer += openSpeed * dt;
    if (timer < 1.0f) {
      t->SetLocalPosition(glm::mix(startPos, endPos, std::clamp(timer, 0.0f, 1.0f)));
    } else {
      // Sets the exact end position, since the last step can overshoot 1. The excess is dropped
      // and the closing leg begins on the next step, with no pause between.
      t->SetLocalPosition(endPos);
      open = false;
      timer = 0.0f;
    }
  } else {
    if (timer <= 1.0f) timer += closeSpeed * dt;
    if (timer < 1.0f) {
      t->SetLocalPosition(glm::mix(endPos, startPos, std::clamp(timer, 0.0f, 1.0f)));
    } else {
      t->SetLocalPosition(startPos);
      open = true;
      timer = 0.0f;
    }
  }
}

// ---- RotoSegment -------------------------------------------------------------------------

void RotoSegment::Start() { elapsedTime = 0.0f; }

void RotoSegment::FixedUpdate() {
  const float dt = engine::Time::fixedDeltaTime();
  elapsedTime += dt;
  // The delay holds back only the beginning; elapsedTime keeps growing, so once it is reached the
  // segment turns on each step.
  if (delay > elapsedTime) return;
  transform()->Rotate(glm::vec3(xSpeed, ySpeed, zSpeed) * dt, engine::Space::Self);
}

// ---- SwitchSegment -----------------------------------------------------------------------

void SwitchSegment::Start() {
  // With fewer than two angles there is nothing to switch between, so the component removes itself
  // and leaves the object in place.
  if (switchingEulerAngles.size() < 2) {
    engine::Object::Destroy(this);
    return;
  }
  counter = 0;
  if (engine::GameObject* t = target.Get()) {
    const glm::vec3 now = t->transform()->eulerAngles();
    for (size_t i = 0; i < switchingEulerAngles.size(); ++i) {
      // Finds the entry the target already stands at, so that the first trigger moves on to the
      // one after it. The match allows a distance of about 0.00001 and does not wrap angles: 0 and
      // 360 count as different. Without a match the counter stays 0.
      const glm::vec3 d = switchingEulerAngles[i] - now;
      if (glm::dot(d, d) < 9.9999994e-11f) {
        counter = static_cast<int32_t>(i);
        break;
      }
    }
  }
}

void SwitchSegment::SwitchAngle(int32_t pN, bool countUp) {
  if (pN != pairNumber || switchingEulerAngles.empty()) return;
  // Wraps around: with three angles the counter runs 0, 1, 2, 0.
  if (countUp) counter = (counter + 1) % static_cast<int32_t>(switchingEulerAngles.size());
  // Needed for ResetAngle, whose saved count may lie outside the list.
  counter = std::clamp(counter, 0, static_cast<int32_t>(switchingEulerAngles.size()) - 1);
  if (engine::GameObject* t = target.Get()) t->transform()->SetEulerAngles(switchingEulerAngles[counter]);
}

void SwitchSegment::ResetAngle() {
  counter = savedCount;
  // Passing its own pair number gets through the check in SwitchAngle, and false applies the saved
  // entry without advancing.
  SwitchAngle(pairNumber, false);
}

void SwitchTrigger::OnTriggerEnter(engine::Collider* other) {
  if (!other) return;
  BallBase* b = other->gameObject()->GetComponent<BallBase>();
  if (!b || b->isDropBall) return;
  // The search starts at the trigger's parent, so segments beside the trigger or below its
  // siblings are reached; a trigger without a parent searches from itself.
  engine::Transform* p = transform()->parent();
  engine::GameObject* root = p ? p->gameObject() : gameObject();
  for (SwitchSegment* s : root->GetComponentsInChildren<SwitchSegment>()) s->SwitchAngle(pairNumber, true);
}

// ---- Crate -------------------------------------------------------------------------------

namespace {
// Holds the body as a Ref and resolves it after the waits, because the crate may be destroyed in
// those two frames.
engine::Task CrateSettle(engine::Ref<engine::Rigidbody> body) {
  co_await engine::NextFrame();
  co_await engine::NextFrame();
  if (engine::Rigidbody* rb = body.Get()) {
    // Made dynamic first and then put to sleep, so that the crate rests where it was placed until
    // something wakes it.
    rb->SetIsKinematic(false);
    rb->Sleep();
  }
}
}  // namespace

void Crate::Awake() {
  rbody = GetComponent<engine::Rigidbody>();
  if (engine::Rigidbody* rb = rbody.Get()) {
    // Kinematic until CrateSettle has run, so that gravity and contacts do not shift the crate in
    // its first frames.
    rb->SetIsKinematic(true);
    StartCoroutine(CrateSettle(rbody));
  }
}

void Crate::Update() {
  if (transform()->position().y < kFallLimit) gameObject()->SetActive(false);
}

// ---- ChickenWalk -------------------------------------------------------------------------

void ChickenWalk::SetAnim(const char* name, bool v) {
  if (AnimatorParams* a = animator.Get()) a->SetBool(name, v);
}

// Looked up on each call, because the clock is a member of the builder or the hole info and goes
// away with it. The builder wins; null means that neither was found.
HoleClock* ChickenWalk::Clock() const {
  if (CourseBuilder* b = builder_.Get()) return &b->holeClock;
  if (HoleInfo* h = holeInfo_.Get()) return &h->clock;
  return nullptr;
}

float ChickenWalk::Now() const {
  if (HoleClock* c = Clock()) return c->Now();
  return engine::Time::time();
}

// Draws come in sequence from a stream shared by the whole hole, so adding, removing or reordering
// one changes the later choices too.
float ChickenWalk::Draw(float minInclusive, float maxInclusive) {
  if (HoleClock* c = Clock()) return c->random.Range(minInclusive, maxInclusive);
  return engine::Random::Range(minInclusive, maxInclusive);
}

void ChickenWalk::Start() {
  // A level's hole is under its builder, a course scene's under its HoleInfo.
  builder_ = GetComponentInParent<CourseBuilder>();
  if (!builder_) holeInfo_ = GetComponentInParent<HoleInfo>();
  // World points from the data take precedence. Local ones are converted once, here, so moving the
  // object's parents later does not move the path.
  if (movePoints.empty())
    for (const glm::vec3& p : localMovePoints) movePoints.push_back(transform()->TransformPoint(p));
  currentState = 0;
  currentPointIndex = 0;
  IdleToWalking();
}

void ChickenWalk::IdleToWalking() {
  const float wait = Draw(idleTimeMin, idleTimeMax);
  idTween = Invoke(wait, [this] {
    // Without points nothing is scheduled again, so the animal stays idle.
    if (movePoints.empty()) return;
    SetAnim("Walking", true);
    SetAnim("Eating", false);
    currentState = 1;
    startTime = Now();
    // Walks from the stored point rather than from where the animal stands. With three points the
    // legs are 0 to 1, 1 to 2 and 2 to 0, and the first leg places the animal on point 0.
    startPos = movePoints[static_cast<size_t>(currentPointIndex) % movePoints.size()];
    currentPointIndex = (currentPointIndex + 1) % static_cast<int32_t>(movePoints.size());
    targetPos = movePoints[static_cast<size_t>(currentPointIndex)];
    JourneyLength = glm::distance(startPos, targetPos);
  });
}

void ChickenWalk::Update() {
  if (currentState != 1) return;
  // The share of the leg done, from elapsed time rather than summed steps: 2 units at speed 0.5
  // give 0.25 after 1 s. A leg of no length, as with a single point, counts as finished and avoids
  // dividing by zero.
  const float t = JourneyLength > 1e-6f ? (Now() - startTime) * moveSpeed / JourneyLength : 1.0f;
  transform()->SetPosition(glm::mix(startPos, targetPos, std::clamp(t, 0.0f, 1.0f)));
  const glm::vec3 to = targetPos - transform()->position();
  // The heading is flattened so that the animal stays upright on slopes. Close to the target there
  // is no direction left to normalise, so the rotation is kept.
  if (glm::length(glm::vec3(to.x, 0, to.z)) > 1e-4f) {
    const glm::quat look = glm::quatLookAtLH(glm::normalize(glm::vec3(to.x, 0, to.z)), glm::vec3(0, 1, 0));
    // Closes a share of the remaining turn equal to the frame time, so 2% in a frame of 0.02 s.
    // The facing thus depends on the frame rate, while the position follows Now().
    transform()->SetRotation(glm::slerp(transform()->rotation(), look, std::clamp(engine::Time::deltaTime(), 0.0f, 1.0f)));
  }
  // t is not clamped here, so a long frame that jumps past the end still finishes the leg.
  if (t > 0.99f) EatingOrIdle();
}

void ChickenWalk::EatingOrIdle() {
  SetAnim("Walking", false);
  const float r = Draw(0.0f, 1.0f);
  // An eatRate of 0.3 makes about 30% of arrivals end in eating; at 0 the test cannot succeed.
  if (r < eatRate) {
    SetAnim("Eating", true);
    // Any state but 1 stops Update from moving the animal. The callback returns it to 0, so an
    // idle wait follows the meal before the next leg.
    currentState = 2;
    const float wait = Draw(eatTimeMin, eatTimeMax);
    idTween = Invoke(wait, [this] {
      SetAnim("Walking", false);
      SetAnim("Eating", false);
      currentState = 0;
      IdleToWalking();
    });
  } else {
    SetAnim("Eating", false);
    currentState = 0;
    IdleToWalking();
  }
}

// The pending callback captures this, so it must not run after the component is gone.
void ChickenWalk::OnDestroy() { idTween.Cancel(); }

// ---- animators ---------------------------------------------------------------------------

void ShiftMatOffset::Start() {
  renderer_ = GetComponent<engine::MeshRenderer>();
  // Without a renderer there is nothing to shift, so only this component is removed.
  if (!renderer_) engine::Object::Destroy(this);
}

void ShiftMatOffset::Update() {
  auto* r = static_cast<engine::MeshRenderer*>(renderer_);
  if (!r || r->IsDestroyed()) return;
  float y = offset.y - yMinus * engine::Time::deltaTime();
  // Wraps the offset into one texture repeat: 0.02 - 0.05 = -0.03 becomes 0.97.
  y -= std::floor(y);
  y = std::clamp(y, 0.0f, 1.0f);
  // x is computed afresh from the time and swings between -xRate and xRate, while y builds on the
  // previous frame's value.
  offset = {xRate * std::sin(engine::Time::time() * xTime), y};
  // Only the main texture exists in this renderer; other property names address it too.
  r->material().textureOffset = offset;
}

// The direction is not normalised, so its length scales the speed.
void Rotation::Update() { transform()->Rotate(direction * speed * engine::Time::deltaTime(), engine::Space::Self); }

void Rotate::Update() {
  if (engine::GameObject* g = rotationObject.Get())
    g->transform()->Rotate(glm::vec3(engine::Time::deltaTime() * static_cast<float>(speed), 0, 0), engine::Space::Self);
}

void Scales::Start() {
  prevScale = transform()->localScale();
  // The limit is relative to the starting x scale, and Update compares x alone.
  MaxScaleX = prevScale.x + scaleMax_;
}

void Scales::Update() {
  // Grows all three axes by the same amount and jumps back once x reaches the limit: from 1 with
  // scaleMax_ 0.5 and speed_ 0.25, a pulse takes about 2 s.
  const glm::vec3 s = transform()->localScale();
  if (s.x < MaxScaleX)
    transform()->SetLocalScale(s + glm::vec3(speed_ * engine::Time::deltaTime()));
  else
    transform()->SetLocalScale(prevScale);
}

void ScrollUV::Update() {
  // Looked up each frame, so an object without a renderer is simply skipped.
  if (auto* r = GetComponent<engine::MeshRenderer>())
    r->material().textureOffset += direction * speed * engine::Time::deltaTime();
}

// ---- factories and course-line targets ---------------------------------------------------

void RegisterObstacleComponents() {
  using engine::ComponentRegistry;
  using nlohmann::json;
  ComponentRegistry::Register("AutoDoor", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* c = g.AddComponent<AutoDoor>();
    c->doorPiece = jsonf::Object(g, j, "doorPiece");
    c->offset = jsonf::Float(j, "offset", 0);
    c->openSpeed = jsonf::Float(j, "openSpeed", 0);
    c->closeSpeed = jsonf::Float(j, "closeSpeed", 0);
    c->delay = jsonf::Float(j, "delay", 0);
    return c;
  });
  ComponentRegistry::Register("RotoSegment", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* c = g.AddComponent<RotoSegment>();
    c->xSpeed = jsonf::Float(j, "xSpeed", 0);
    c->ySpeed = jsonf::Float(j, "ySpeed", 0);
    c->zSpeed = jsonf::Float(j, "zSpeed", 0);
    c->delay = jsonf::Float(j, "delay", 0);
    return c;
  });
  ComponentRegistry::Register("SwitchSegment", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* c = g.AddComponent<SwitchSegment>();
    c->pairNumber = jsonf::Int(j, "pairNumber", 0);
    c->target = jsonf::Object(g, j, "target");
    // Without a target in the data, the segment turns its own object.
    if (!c->target) c->target = &g;
    c->switchingEulerAngles = jsonf::Vec3List(j, "switchingEulerAngles");
    return c;
  });
  ComponentRegistry::Register("SwitchTrigger", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* c = g.AddComponent<SwitchTrigger>();
    c->pairNumber = jsonf::Int(j, "pairNumber", 0);
    return c;
  });
  ComponentRegistry::Register("Crate", [](engine::GameObject& g, const json&) -> engine::Component* {
    return g.AddComponent<Crate>();
  });
  ComponentRegistry::Register("AnimatorParams", [](engine::GameObject& g, const json&) -> engine::Component* {
    return g.AddComponent<AnimatorParams>();
  });
  ComponentRegistry::Register("ChickenWalk", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* c = g.AddComponent<ChickenWalk>();
    // The walker needs parameters to write to, so they are taken from the named object or added to
    // it, and fall back to the walker's own object when none is named.
    if (engine::GameObject* a = jsonf::Object(g, j, "animator")) {
      c->animator = a->GetComponent<AnimatorParams>();
      if (!c->animator) c->animator = a->AddComponent<AnimatorParams>();
    } else {
      c->animator = g.AddComponent<AnimatorParams>();
    }
    c->idleTimeMin = jsonf::Float(j, "idleTimeMin", c->idleTimeMin);
    c->idleTimeMax = jsonf::Float(j, "idleTimeMax", c->idleTimeMax);
    c->moveSpeed = jsonf::Float(j, "moveSpeed", c->moveSpeed);
    c->eatTimeMin = jsonf::Float(j, "eatTimeMin", c->eatTimeMin);
    c->eatTimeMax = jsonf::Float(j, "eatTimeMax", c->eatTimeMax);
    c->eatRate = jsonf::Float(j, "eatRate", c->eatRate);
    c->movePoints = jsonf::Vec3List(j, "movePoints");
    c->localMovePoints = jsonf::Vec3List(j, "localMovePoints");
    return c;
  });
  ComponentRegistry::Register("ShiftMatOffset", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* c = g.AddComponent<ShiftMatOffset>();
    c->texturePropName = jsonf::String(j, "texturePropName", c->texturePropName);
    c->xTime = jsonf::Float(j, "xTime", c->xTime);
    c->xRate = jsonf::Float(j, "xRate", c->xRate);
    c->yMinus = jsonf::Float(j, "yMinus", c->yMinus);
    return c;
  });
  ComponentRegistry::Register("Rotation", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* c = g.AddComponent<Rotation>();
    c->speed = jsonf::Float(j, "speed", c->speed);
    c->direction = jsonf::Vec3(j, "direction", c->direction);
    return c;
  });
  ComponentRegistry::Register("Rotate", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* c = g.AddComponent<Rotate>();
    c->rotationObject = jsonf::Object(g, j, "rotationObject");
    if (!c->rotationObject) c->rotationObject = &g;
    c->speed = jsonf::Int(j, "speed", 0);
    return c;
  });
  ComponentRegistry::Register("Scales", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* c = g.AddComponent<Scales>();
    c->speed_ = jsonf::Float(j, "speed_", c->speed_);
    c->scaleMax_ = jsonf::Float(j, "scaleMax_", c->scaleMax_);
    return c;
  });
  ComponentRegistry::Register("ScrollUV", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* c = g.AddComponent<ScrollUV>();
    // Only an array of exactly two numbers is accepted; anything else keeps the default direction.
    if (auto it = j.find("direction"); it != j.end() && it->is_array() && it->size() == 2 && (*it)[0].is_number() &&
                                       (*it)[1].is_number())
      c->direction = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    c->speed = jsonf::Float(j, "speed", c->speed);
    return c;
  });

  // Course lines carry four numbers for rotating segments and doors.
  CourseBuilder::RegisterSubDataTarget(
      "RotoSegment", {[](engine::GameObject& inst, std::span<const float> v) {
                        RotoSegment* r = inst.GetComponentInChildren<RotoSegment>(true);
                        // Returns false and changes nothing when there is no segment or fewer than
                        // four numbers; extra numbers are ignored.
                        if (!r || v.size() < 4) return false;
                        r->xSpeed = v[0], r->ySpeed = v[1], r->zSpeed = v[2], r->delay = v[3];
                        return true;
                      },
                      [](engine::GameObject& obj, std::vector<float>& v) {
                        RotoSegment* r = obj.GetComponentInChildren<RotoSegment>(true);
                        if (!r) return false;
                        // Must keep the order of the setter above, so that values read back can be
                        // applied again unchanged.
                        v = {r->xSpeed, r->ySpeed, r->zSpeed, r->delay};
                        return true;
                      }});
  CourseBuilder::RegisterSubDataTarget(
      "AutoDoor", {[](engine::GameObject& inst, std::span<const float> v) {
                     AutoDoor* d = inst.GetComponentInChildren<AutoDoor>(true);
                     if (!d || v.size() < 4) return false;
                     // Has to be applied before the door's Start, which turns the offset into the
                     // end position; the speeds and the delay are read on each step.
                     d->offset = v[0], d->openSpeed = v[1], d->closeSpeed = v[2], d->delay = v[3];
                     return true;
                   },
                   [](engine::GameObject& obj, std::vector<float>& v) {
                     AutoDoor* d = obj.GetComponentInChildren<AutoDoor>(true);
                     if (!d) return false;
                     // The same order as the door's setter, for the same reason as with the
                     // segments.
                     v = {d->offset, d->openSpeed, d->closeSpeed, d->delay};
                     return true;
                   }});
}

}  // namespace kelvo
