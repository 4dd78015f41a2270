/*
 * Turns trigger and collision contacts into calls on the ball's BallBase, and builds the zone
 * components from course JSON. The out-of-bounds handlers share one flag reached through
 * PhysicsDataLink: while a floor contact waits for its delayed verdict, neither they nor the out
 * volume start another report. Delayed work goes through Invoke and looks up its targets again
 * when it fires, because they may have left or been destroyed meanwhile. The material swap and the
 * collider collector both depend on Start, which takes the original material and the temporary
 * body.
 */
#include "game/physics/zones/Zones.h"

#include "engine/base/Log.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/PhysicsJson.h"
#include "game/physics/BallBase.h"
#include "game/physics/CourseObjectJson.h"
#include "game/physics/PhysicsDataLink.h"

namespace kelvo {

// Null, destroyed or untagged colliders give null, and so does a tagged object without a BallBase,
// so callers need to test only the result.
BallBase* BallOf(engine::Collider* other) {
  if (!other || other->IsDestroyed()) return nullptr;
  engine::GameObject* g = other->gameObject();
  if (!g->CompareTag("ball")) return nullptr;
  return g->GetComponent<BallBase>();
}

// ---- HoleTrigger -------------------------------------------------------------------------

void HoleTrigger::OnTriggerEnter(engine::Collider* other) {
  if (!other || !other->gameObject()->CompareTag("ball")) return;
  objEntered = other->gameObject();
  if (auto& play = PhysicsDataLink::Get().PlaySE) play("BallCupIn");
  // Every entry schedules its own judgement.
  Invoke(judgeDelay, [this] { Judge(); });
}

// Runs judgeDelay seconds after an entry. OnTriggerExit does not stop that timer but empties
// objEntered, so a ball that is outside at that moment is not found and nothing happens.
void HoleTrigger::Judge() {
  engine::GameObject* g = objEntered.Get();
  if (!g) return;
  if (BallBase* b = g->GetComponent<BallBase>()) b->CupIn();
}

void HoleTrigger::OnTriggerExit(engine::Collider* other) {
  // Only the remembered object may clear the entry; another collider leaving must not undo the
  // ball's pending judgement.
  if (!other || !objEntered || objEntered.Get() != other->gameObject()) return;
  if (auto& stop = PhysicsDataLink::Get().StopSE) stop("BallCupIn");
  objEntered.Reset();
}

// ---- OutTrigger --------------------------------------------------------------------------

void OutTrigger::OnTriggerEnter(engine::Collider* other) {
  BallBase* b = BallOf(other);
  // While the flag is up, OBCollision's timer decides about the ball, and reporting here too would
  // count one fall twice.
  if (!b || *PhysicsDataLink::Get().isOBOBCollision) return;
  b->BallOut();
}

// ---- OBCollision -------------------------------------------------------------------------

void OBCollision::Start() { *PhysicsDataLink::Get().isOBOBCollision = false; }

void OBCollision::OnCollisionEnter(const engine::Collision& collision) {
  PhysicsDataLink& link = PhysicsDataLink::Get();
  // The flag is shared between floors, so a ball bouncing from one to another within 0.5 s starts
  // no second timer.
  if (*link.isOBOBCollision) return;
  if (!collision.gameObject || !collision.gameObject->CompareTag("ball")) return;
  *link.isOBOBCollision = true;
  ball_ = collision.gameObject->GetComponent<BallBase>();
  idDelay = Invoke(kDelay, [this] {
    PhysicsDataLink& l = PhysicsDataLink::Get();
    *l.isOBOBCollision = false;
    // The flag is lowered before this test, so a redo or retry drops the report without blocking
    // the detection of later falls.
    BallBase* b = ball_.Get();
    if (!*l.isRedoOrRetry && b && !b->gameObject()->IsDestroyed()) b->BallOut();
  });
}

// The pending callback reads this component's ball_, so it must not run after destruction.
void OBCollision::OnDestroy() { idDelay.Cancel(); }

// ---- ChangeColliderArea ------------------------------------------------------------------

void ChangeColliderArea::Start() {
  if (!targetMeshCollider || !toPhysicMaterial) {
    KLOG_ERROR("physics", "Not Set targetMeshCollider or toPhysicMaterial");
    engine::Object::Destroy(this);
    return;
  }
  // Read once, before a swap can happen, because OnTriggerExit puts this material back.
  orgPhysicMaterial = targetMeshCollider->sharedMaterial();
}

void ChangeColliderArea::OnTriggerEnter(engine::Collider* other) {
  BallBase* b = BallOf(other);
  // Before Start orgPhysicMaterial is still empty, so a swap made then could not be undone on
  // exit.
  if (!b || !targetMeshCollider || !started()) return;
  targetMeshCollider->SetSharedMaterial(toPhysicMaterial);
  b->reduceVelocityByCollider = reduceVelocityRate;
}

void ChangeColliderArea::OnTriggerExit(engine::Collider* other) {
  BallBase* b = BallOf(other);
  if (!b || !targetMeshCollider || !started()) return;
  targetMeshCollider->SetSharedMaterial(orgPhysicMaterial);
  b->reduceVelocityByCollider = 1.0f;
}

// ---- AroundHole --------------------------------------------------------------------------

void AroundHole::OnTriggerEnter(engine::Collider* other) {
  // The border speed is handed over with the mode; the zone itself does not check how fast the
  // ball is.
  if (BallBase* b = BallOf(other)) b->SetCollisionDetectionMode(engine::CollisionDetectionMode::Discrete, kBorderSpeed);
}

// ---- ConnColliderSwitch ------------------------------------------------------------------

void ConnColliderSwitch::Start() {
  if (engine::Rigidbody* rb = GetComponent<engine::Rigidbody>()) {
    rigidbody = rb;
    // Once the body is gone the Ref is empty and started() is true, so OnTriggerEnter adds nothing
    // more and the list stays as it was collected.
    engine::Object::Destroy(rb, kBodyLifetime);
  }
}

void ConnColliderSwitch::OnTriggerEnter(engine::Collider* other) {
  // Before Start the body is not yet taken; it exists from the object's creation.
  engine::Rigidbody* rb = rigidbody ? rigidbody.Get() : (started() ? nullptr : GetComponent<engine::Rigidbody>());
  if (!rb || !other) return;
  listConnectedCourseColliders.emplace_back(other);
}

// With A, B and C listed and B excluded, A and C go off now, and the zero-delay callback turns on
// all three. The earlier state is not remembered: listed colliders that still exist end up
// enabled.
void ConnColliderSwitch::OffCollider(engine::Collider* excludeCol) {
  for (auto& r : listConnectedCourseColliders)
    if (engine::Collider* c = r.Get(); c && c != excludeCol) c->SetEnabled(false);
  Invoke(0.0f, [this] {
    for (auto& r : listConnectedCourseColliders)
      if (engine::Collider* c = r.Get()) c->SetEnabled(true);
  });
}

// ---- factories ---------------------------------------------------------------------------

void RegisterZoneComponents() {
  using engine::ComponentRegistry;
  using nlohmann::json;
  ComponentRegistry::Register("HoleTrigger", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* c = g.AddComponent<HoleTrigger>();
    c->judgeDelay = jsonf::Float(j, "judgeDelay", c->judgeDelay);
    return c;
  });
  ComponentRegistry::Register("OutTrigger", [](engine::GameObject& g, const json&) -> engine::Component* {
    return g.AddComponent<OutTrigger>();
  });
  ComponentRegistry::Register("OBCollision", [](engine::GameObject& g, const json&) -> engine::Component* {
    return g.AddComponent<OBCollision>();
  });
  ComponentRegistry::Register("ChangeColliderArea", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* c = g.AddComponent<ChangeColliderArea>();
    if (engine::GameObject* t = jsonf::Object(g, j, "targetMeshCollider"))
      c->targetMeshCollider = t->GetComponent<engine::Collider>();
    // Without an object here toPhysicMaterial stays empty, and Start then logs an error and
    // removes the component.
    if (auto it = j.find("toPhysicMaterial"); it != j.end() && it->is_object()) {
      engine::PhysicsMaterial m;
      engine::ReadPhysicsMaterial(*it, m);
      c->toPhysicMaterial = engine::PhysicsMaterial::Make(m);
    }
    c->reduceVelocityRate = jsonf::Float(j, "reduceVelocityRate", c->reduceVelocityRate);
    return c;
  });
  ComponentRegistry::Register("AroundHole", [](engine::GameObject& g, const json&) -> engine::Component* {
    return g.AddComponent<AroundHole>();
  });
  ComponentRegistry::Register("ConnColliderSwitch", [](engine::GameObject& g, const json&) -> engine::Component* {
    return g.AddComponent<ConnColliderSwitch>();
  });
  ComponentRegistry::Register("StartGrass", [](engine::GameObject& g, const json& j) -> engine::Component* {
    auto* c = g.AddComponent<StartGrass>();
    c->objBallPoint = jsonf::Object(g, j, "objBallPoint");
    return c;
  });
}

}  // namespace kelvo
