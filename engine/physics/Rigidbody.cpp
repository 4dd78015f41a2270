/*
 * Forwards a rigid body component's settings, velocities, forces and sleep requests to the Bullet
 * body the physics world holds for it. Enabling registers the component with the world, and
 * disabling or destroying it takes it out. The link between the two is slot_ and the body in it,
 * either of which may be null, so setters store the value in the component and then push it to a
 * body if there is one. Reads prefer the body and fall back to the stored value or the Transform.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {
PhysicsWorld::Impl* WorldImpl() {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? &w->impl() : nullptr;
}
// Null unless the slot has a body that is in the world now; callers then use the component's
// stored values.
btRigidBody* LiveBody(const BodySlot* s) {
  return s && s->body && s->body->inWorld ? s->body->rb.get() : nullptr;
}
}  // namespace

Rigidbody::~Rigidbody() {
  if (slot_)
    if (auto* w = WorldImpl()) w->RemoveRigidbody(this);
}

void Rigidbody::OnEnable() {
  if (auto* w = WorldImpl()) w->AddRigidbody(this);
}

void Rigidbody::OnDisable() {
  if (auto* w = WorldImpl()) w->RemoveRigidbody(this);
}

// Passes on the body, not the new value, so the field must be assigned before this runs.
#define KELVO_APPLY_OPTIONS()                                   \
  if (slot_ && slot_->body)                                     \
    if (auto* w = WorldImpl()) w->ApplyBodyOptions(slot_->body)

void Rigidbody::SetMass(float m) {
  // Zero or negative mass becomes 0.0001, which keeps the division by mass_ in AddForce defined.
  mass_ = m > 0 ? m : 1e-4f;
  if (slot_ && slot_->body)
    if (auto* w = WorldImpl()) w->RebuildCompound(slot_->body);
}
void Rigidbody::SetDrag(float d) {
  drag_ = d;
  KELVO_APPLY_OPTIONS();
}
void Rigidbody::SetAngularDrag(float d) {
  angularDrag_ = d;
  KELVO_APPLY_OPTIONS();
}
void Rigidbody::SetUseGravity(bool g) {
  useGravity_ = g;
  KELVO_APPLY_OPTIONS();
}
void Rigidbody::SetIsKinematic(bool k) {
  if (isKinematic_ == k) return;
  // Read before the flag changes, because both getters return zero once isKinematic_ is set.
  if (k) {
    velocity_ = velocity();
    angularVelocity_ = angularVelocity();
  }
  isKinematic_ = k;
  // This only raises a flag, so the Bullet body is not switched within this call.
  if (auto* w = WorldImpl()) w->MarkDirty();
}
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode m) {
  cdMode_ = m;
  KELVO_APPLY_OPTIONS();
}
void Rigidbody::SetConstraints(int f) {
  constraints_ = f;
  KELVO_APPLY_OPTIONS();
}
void Rigidbody::SetSleepThreshold(float v) {
  sleepThreshold_ = v;
  KELVO_APPLY_OPTIONS();
}
void Rigidbody::SetSleepAngularThreshold(float v) {
  sleepAngularThreshold_ = v;
  KELVO_APPLY_OPTIONS();
}
#undef KELVO_APPLY_OPTIONS

glm::vec3 Rigidbody::velocity() const {
  if (isKinematic_) return glm::vec3(0);
  if (btRigidBody* b = LiveBody(slot_)) return ToGlm(b->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
  if (isKinematic_) return;
  velocity_ = v;
  wantSleep_ = false;
  if (btRigidBody* b = LiveBody(slot_)) {
    // Bullet does not integrate a sleeping body, so it must be woken for the velocity to move it.
    b->activate(true);
    b->setLinearVelocity(ToBt(v));
  } else if (slot_ && slot_->body) {
    slot_->body->rb->setLinearVelocity(ToBt(v));
  }
}

glm::vec3 Rigidbody::angularVelocity() const {
  if (isKinematic_) return glm::vec3(0);
  if (btRigidBody* b = LiveBody(slot_)) return ToGlm(b->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
  if (isKinematic_) return;
  angularVelocity_ = w;
  if (btRigidBody* b = LiveBody(slot_)) {
    b->activate(true);
    b->setAngularVelocity(ToBt(w));
  } else if (slot_ && slot_->body) {
    slot_->body->rb->setAngularVelocity(ToBt(w));
  }
}

void Rigidbody::AddForce(const glm::vec3& f, ForceMode mode) {
  if (isKinematic_) return;
  btRigidBody* b = LiveBody(slot_);
  if (!b) {
    // With no live body an impulse becomes stored velocity: 6 on a mass of 2 adds 3. Force and
    // Acceleration act over a step's duration, so they are dropped here.
    if (mode == ForceMode::Impulse) velocity_ += f / mass_;
    if (mode == ForceMode::VelocityChange) velocity_ += f;
    return;
  }
  b->activate(true);
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(ToBt(f)); break;
    // Bullet divides force by mass, so multiplying first cancels it: acceleration 10 at mass 2 is
    // applied as force 20.
    case ForceMode::Acceleration: b->applyCentralForce(ToBt(f * mass_)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(ToBt(f)); break;
    // The linear factor scales each axis, so an axis with factor 0 gains no velocity.
    case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + ToBt(f) * b->getLinearFactor()); break;
  }
}

void Rigidbody::AddTorque(const glm::vec3& t, ForceMode mode) {
  if (isKinematic_) return;
  btRigidBody* b = LiveBody(slot_);
  if (!b) return;
  b->activate(true);
  switch (mode) {
    case ForceMode::Force: b->applyTorque(ToBt(t)); break;
    // Inverting the inverse inertia tensor gives the world-space inertia, so the resulting angular
    // acceleration is t whatever the body's shape.
    case ForceMode::Acceleration: b->applyTorque(b->getInvInertiaTensorWorld().inverse() * ToBt(t)); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(ToBt(t)); break;
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + ToBt(t)); break;
  }
}

void Rigidbody::Sleep() {
  velocity_ = angularVelocity_ = glm::vec3(0);
  if (slot_ && slot_->body) {
    btRigidBody* b = slot_->body->rb.get();
    // Cleared so that a later wake does not resume the old motion.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
  } else {
    wantSleep_ = true;  // applied when the body enters the world
  }
}

bool Rigidbody::IsSleeping() const {
  if (slot_ && slot_->body) return slot_->body->rb->getActivationState() == ISLAND_SLEEPING;
  return wantSleep_;
}

void Rigidbody::WakeUp() {
  wantSleep_ = false;
  if (slot_ && slot_->body) slot_->body->rb->activate(true);
}

glm::vec3 Rigidbody::position() const {
  // Bullet's own pose, which can differ from the Transform until the two are synchronised.
  if (slot_ && slot_->body) return ToGlm(slot_->body->rb->getWorldTransform().getOrigin());
  return transform()->position();
}

glm::quat Rigidbody::rotation() const {
  if (slot_ && slot_->body) return ToGlm(slot_->body->rb->getWorldTransform().getRotation());
  return transform()->rotation();
}

void Rigidbody::MovePosition(const glm::vec3& p) {
  // A kinematic body only records a target in its slot here; otherwise the Transform is set at
  // once.
  if (slot_ && isKinematic_) {
    slot_->movePosition = p;
    return;
  }
  transform()->SetPosition(p);
}

void Rigidbody::MoveRotation(const glm::quat& q) {
  if (slot_ && isKinematic_) {
    slot_->moveRotation = q;
    return;
  }
  transform()->SetRotation(q);
}

}  // namespace engine
