/*
 * Runs a ball's stroke on top of the physics engine and reports its end to an owner through
 * callbacks. Start collects the colliders, body and masks that the other methods need. HitBall and
 * DropBall set isMoving; while it is set, FixedUpdate picks the active colliders, corrects the
 * path at joints and obstacles, and records prevPos and prevVelocity. Update reads that velocity,
 * ends the stroke when it is practically zero and calls readyToShot. A drop is a stroke with
 * isDropBall set, which bypasses the corrections until the ball rests.
 */
#include "game/physics/BallBase.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "game/physics/PhysicsDataLink.h"

#include <cmath>

namespace kelvo {

namespace {
constexpr float kTinyLength = 0.00001f;
// Compared with a squared speed, so it stands for about 0.00001 units per second.
constexpr float kRestSqr = 9.9999994e-11f;

// Dividing by a zero length would give NaN, which would spread into velocity and position; callers
// get a zero vector for "no direction" instead.
glm::vec3 NormalizedOrZero(const glm::vec3& v) {
  const float len = glm::length(v);
  return len > kTinyLength ? v / len : glm::vec3(0.0f);
}
}  // namespace

void BallBase::InitializeWith(Callbacks cb, engine::ObjectId owner) {
  callbacks_ = std::move(cb);
  controllerId_ = owner;
  // Only readyToShot is tested, so an owner that supplies it must supply outOfCourse and cupIn as
  // well.
  hasController_ = static_cast<bool>(callbacks_.readyToShot);
  // The zero-delay call runs on the next frame, after Start.
  Invoke(0.0f, [this] { SettleOnSurface(); });
}

bool BallBase::ControllerAlive() const {
  if (!hasController_) return false;
  // An invalid id means there is no owner object to watch, and the callbacks then count as usable.
  // With a valid id they stop once the object is gone.
  return !controllerId_.valid() || engine::Object::Resolve(controllerId_) != nullptr;
}

void BallBase::SettleOnSurface() {
  const float castRadius = transform()->lossyScale().x * 0.5f;
  engine::RaycastHit hit;
  // hit.distance is how far the sphere travels before contact, so lowering the ball by it leaves
  // it just touching. With nothing within 0.5 below, the ball stays put. maskForCast comes from
  // Start, which must have run.
  if (engine::Physics::SphereCast(transform()->position(), castRadius, {0, -1, 0}, hit, 0.5f, maskForCast))
    transform()->SetPosition(transform()->position() - glm::vec3(0, hit.distance, 0));
}

void BallBase::Start() {
  collidersThis = gameObject()->GetComponents<engine::Collider>();
  SetPhysicMateralValue();
  ballRigidBody = GetComponent<engine::Rigidbody>();
  // Slightly less than the real radius, so the casts use a sphere just inside the ball's surface:
  // a scale of 0.1 gives 0.0499.
  radius = transform()->lossyScale().x * 0.5f - 0.0001f;
  maskForCast = (1 << 9) | (1 << 15);
  maskForConn = 1 << 10;
  SetColliderTopSphere(false);
  setUp_ = true;
}

void BallBase::SetPhysicMateralValue() {
  for (engine::Collider* c : collidersThis) {
    // A copy per collider, so a zone or a drop changing one collider leaves the others.
    engine::PhysicsMaterial m = c->materialValues();
    m.bounciness = bounciness;
    m.dynamicFriction = dynamicFriction;
    m.staticFriction = staticFriction;
    m.frictionCombine = fricCombine;
    m.bounceCombine = bounceCombine;
    c->SetSharedMaterial(engine::PhysicsMaterial::Make(m));
  }
}

void BallBase::SetBounceCombineAll(engine::PhysicsMaterialCombine mode) {
  for (engine::Collider* c : collidersThis) c->material().bounceCombine = mode;
}

void BallBase::SetPhysicMateraBounceCombineAveTmp() { SetBounceCombineAll(engine::PhysicsMaterialCombine::Average); }

void BallBase::SetPhysicMateraBounceCombineRestore() { SetBounceCombineAll(bounceCombine); }

void BallBase::SetColliderTopSphere(bool isOn) {
  // With a single collider, switching the first one off would leave the ball with none. Otherwise
  // index 0 is one group and all the rest the other: of three colliders, true leaves only the
  // first enabled.
  if (collidersThis.size() < 2) return;
  // The group that comes on goes first, so the ball is never without a collider (and the
  // triggers it is inside see one body throughout).
  auto want = [isOn](size_t i) { return i == 0 ? isOn : !isOn; };
  for (size_t i = 0; i < collidersThis.size(); ++i)
    if (want(i) && !collidersThis[i]->enabled()) collidersThis[i]->SetEnabled(true);
  for (size_t i = 0; i < collidersThis.size(); ++i)
    if (!want(i) && collidersThis[i]->enabled()) collidersThis[i]->SetEnabled(false);
}

void BallBase::HitBall(const glm::vec3& direction, float hitPower) {
  isMoving = true;
  const glm::vec3 dir = NormalizedOrZero(direction);
  if (ballRigidBody) {
    const glm::vec3 v = ballRigidBody->velocity() + powerUpMultiple * (dir * hitPower) / ballRigidBody->mass();
    // Without a direction the body keeps its velocity, but the stroke still counts as started.
    if (dir != glm::vec3(0.0f)) ballRigidBody->SetVelocity(v);
    // Update may run before the next fixed step; with the zero left from the last rest still here,
    // it would report the ball ready at once.
    prevVelocity = v;
  }
  // The seam check of the first fast step looks at prevPos: it must be where this stroke
  // starts, not where the ball was at the end of the last one (or the origin).
  prevPos = transform()->position();
  cntFixedFrame = 0;
}

void BallBase::StopBall() {
  if (!ballRigidBody) return;
  // isMoving is left alone, so the rest check in Update still decides when the stroke ends.
  ballRigidBody->SetVelocity(glm::vec3(0));
  ballRigidBody->SetAngularVelocity(glm::vec3(0));
}

void BallBase::DropBall() {
  SetColliderTopSphere(false);
  isDropBall = true;
  isMoving = true;
  if (ballRigidBody) {
    ballRigidBody->SetVelocity(glm::vec3(0));
    ballRigidBody->SetAngularVelocity(glm::vec3(0));
    ballRigidBody->Sleep();
  }
  // The tiny push gives prevVelocity a value other than zero, so the rest check does not end the
  // drop before the ball has begun to fall.
  HitBall({0, -1, 0}, 0.001f);
  isInCup = false;
  // Stays in force until Update sees the ball at rest and restores the configured mode.
  SetPhysicMateraBounceCombineAveTmp();
}

glm::vec3 BallBase::GetBallVelocity() const {
  return ballRigidBody ? ballRigidBody->velocity() : glm::vec3(0.0f);
}

void BallBase::BallOut() {
  // Cleared before the callback, so Update does not also report this stroke as ready, and the
  // callback may start a new one.
  isMoving = false;
  if (ControllerAlive()) callbacks_.outOfCourse();
}

void BallBase::CupIn() {
  // Reports the cup once, however often the call comes; DropBall clears the flag for the next
  // time.
  if (isInCup) return;
  isInCup = true;
  if (ControllerAlive()) callbacks_.cupIn();
}

void BallBase::SetCollisionDetectionMode(engine::CollisionDetectionMode mode, float borderSpeed) {
  if (!ballRigidBody) return;
  const glm::vec3 v = ballRigidBody->velocity();
  // Squares are compared to save a root: with a border of 2, speed 1.5 passes as 2.25 < 4. At or
  // above the border the request is dropped, not put off.
  if (glm::dot(v, v) < borderSpeed * borderSpeed) ballRigidBody->SetCollisionDetectionMode(mode);
}

bool BallBase::CastShpere(const glm::vec3& pos, const glm::vec3& dir, float& hitDistance, float& moveDistance,
                          glm::vec3& pointHit, engine::Collider*& hitCollider) {
  hitDistance = 0.0f;
  hitCollider = nullptr;
  pointHit = glm::vec3(0.0f);
  const float speed = glm::length(dir);
  const glm::vec3 d = speed > kTinyLength ? dir / speed : glm::vec3(0.0f);
  // dir is a velocity, not a unit vector, so its length gives the distance of one fixed step:
  // speed 10 at 0.02 s looks 0.2 ahead. It is filled in even when nothing is hit.
  moveDistance = speed * engine::Time::fixedDeltaTime();
  engine::RaycastHit hit;
  if (!engine::Physics::SphereCast(pos, radius, d, hit, moveDistance, maskForCast)) return false;
  hitDistance = hit.distance;
  pointHit = hit.point;
  hitCollider = hit.collider;
  return true;
}

void BallBase::Update() {
  // Rest check: the velocity left by the last fixed step is exactly zero once the body sleeps.
  if (isMoving && glm::dot(prevVelocity, prevVelocity) < kRestSqr) {
    // All state is reset before readyToShot, so a callback that strikes the ball again does not
    // have its new stroke undone.
    isMoving = false;
    isDropBall = false;
    SetPhysicMateraBounceCombineRestore();
    if (ControllerAlive()) callbacks_.readyToShot();
  }
}

void BallBase::FixedUpdate() {
  if (!isMoving || !ballRigidBody) return;
  const float dt = engine::Time::fixedDeltaTime();
  glm::vec3 v = ballRigidBody->velocity();
  if (isDropBall || !(glm::dot(v, v) > minSqrMagnitudeForCastingRay)) {
    SetColliderTopSphere(false);
  } else {
    SetColliderTopSphere(true);
    // Seam check: did the direction in the y-z plane change while over a joint?
    const glm::vec3 pv = NormalizedOrZero(glm::vec3(0, prevVelocity.y, prevVelocity.z));
    const glm::vec3 cv = NormalizedOrZero(glm::vec3(0, v.y, v.z));
    // 0 for an unchanged direction and 2 for a reversal; the lower limit of 0.0001 ignores turns
    // below about 0.8 degrees.
    const float d = std::abs(1.0f - glm::dot(pv, cv));
    bool flag = false;
    if (d > 0.0001f && d < 3.0f) {
      const auto conns = engine::Physics::OverlapSphere(prevPos, radius, maskForConn);
      if (!conns.empty()) {
        const glm::vec3 u = conns.front()->transform()->up();
        const float across = glm::dot(pv, u);
        // Holds when the ball was travelling along the joint's surface, within about 0.6 degrees
        // of a right angle to its up axis.
        flag = -0.01f < across && across < 0.01f;
      }
    }
    // Path cast.
    if (skipChekcCollision) {
      // The step after a corrected hit goes without a cast, so the ball is not pulled back twice
      // running.
      skipChekcCollision = false;
    } else {
      float hitDistance = 0, moveDistance = 0;
      glm::vec3 pointHit(0);
      engine::Collider* hitCollider = nullptr;
      if (CastShpere(transform()->position(), v, hitDistance, moveDistance, pointHit, hitCollider)) {
        skipChekcCollision = true;
        // Objects with "Roto" in their name cause no pull-back, and the cast stays on for the next
        // step.
        if (hitCollider->gameObject()->name.find("Roto") != std::string::npos) {
          skipChekcCollision = false;
        } else {
          const glm::vec3 vhat = NormalizedOrZero(v);
          // Moves the ball back by the part of the step that lies beyond the contact: with a
          // factor of 1, a step of 0.2 and a hit at 0.15 it goes back 0.05, so the step ends at
          // the contact.
          transform()->SetPosition(transform()->position() -
                                   reduceVelocityByCollider * vhat * (moveDistance - hitDistance));
        }
      }
    }
    // Seam correction.
    if (flag && !skipChekcCollision) {
      const float q = glm::dot(NormalizedOrZero(prevVelocity), NormalizedOrZero(v));
      // Only an upward kick within 60 degrees of the old direction is taken for a seam bump and
      // has its velocity undone; other turns keep the new velocity.
      if (q > 0.5f && v.y > 0.1f) {
        ballRigidBody->SetVelocity(prevVelocity);
        v = prevVelocity;
      }
      transform()->SetPosition(prevPos + v * dt);
    }
  }
  // Bookkeeping.
  prevPos = transform()->position();
  prevVelocity = ballRigidBody->velocity();
  ++cntFixedFrame;
  PhysicsDataLink& link = PhysicsDataLink::Get();
  // HitBall resets the counter, so the first position logged is that of the fourth step of a
  // stroke, then every fourth; drops are not logged.
  if (!isDropBall && *link.IsLogPosRecording && cntFixedFrame % 4 == 0 && link.AddBallPosLog)
    link.AddBallPosLog(prevPos.x, prevPos.y, prevPos.z);
}

}  // namespace kelvo
