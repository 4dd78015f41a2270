/*
 * Answers ray, sphere sweep and sphere overlap queries against the current physics world, and
 * changes its gravity and layer rules. A query first syncs Transforms, then lets Bullet run a
 * callback that filters by layer mask and trigger flag and gathers hits without stopping at the
 * nearest. The gathered list is then cut to one entry per collider and put in a fixed order. With
 * no current world, queries come back empty and the setters do nothing.
 */
#include "engine/physics/Physics.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <unordered_map>

namespace engine {

namespace {

PhysicsWorld::Impl* ReadyWorld() {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) return nullptr;
  // Objects may have moved since the world last read their Transforms; without this a query would
  // test old poses.
  w->impl().SyncTransforms();
  return &w->impl();
}

// The exact filter for one collider; slots marked removed or without a collider never match. The
// layer is read at query time and cut to 0..31 to keep the shift valid. A mask of 4 accepts layer
// 2 alone.
bool Wanted(const ColliderSlot* s, int mask, bool triggers) {
  if (!s || s->removed || !s->collider) return false;
  if (!triggers && s->collider->isTrigger()) return false;
  return (mask & (1 << (s->collider->gameObject()->layer & 31))) != 0;
}

// A coarse filter per body. The children of a dynamic body can sit on different layers, so one
// match lets the whole body through, and the callbacks test the child that was really hit with
// Wanted().
bool BodyMayMatch(const btCollisionObject* o, int mask, bool triggers) {
  auto* b = static_cast<Body*>(o->getUserPointer());
  if (!b) return false;
  if (b->kind == Body::Kind::Dynamic) {
    for (ColliderSlot* s : b->children)
      if (Wanted(s, mask, triggers)) return true;
    return false;
  }
  return Wanted(b->single, mask, triggers);
}

ColliderSlot* SlotAt(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) {
  auto* b = static_cast<Body*>(o->getUserPointer());
  if (!b) return nullptr;
  if (b->kind == Body::Kind::Dynamic) {
    // For a compound shape Bullet puts the child's index in m_triangleIndex. This needs children
    // to stay in the same order as the compound's child shapes.
    const int i = info ? info->m_triangleIndex : -1;
    if (i >= 0 && i < static_cast<int>(b->children.size())) return b->children[i];
    // Without a usable child index the hit goes to the first child.
    return b->children.empty() ? nullptr : b->children.front();
  }
  return b->single;
}

// Gathers the hits of a sphere sweep, possibly several for one collider; FirstHitPerCollider()
// thins them out later.
struct SweepAll : btCollisionWorld::ConvexResultCallback {
  int mask;
  bool triggers;
  struct Hit {
    ColliderSlot* slot;
    float fraction;
    btVector3 point, normal;
    int triangle;
  };
  std::vector<Hit> hits;
  SweepAll(int m, bool t) : mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return BodyMayMatch(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    ColliderSlot* s = SlotAt(r.m_hitCollisionObject, r.m_localShapeInfo);
    // Returning the unchanged fraction ignores this hit without shortening the sweep, so colliders
    // behind an unwanted one are still found.
    if (!Wanted(s, mask, triggers)) return m_closestHitFraction;
    // A normal in the object's space is turned by its rotation alone, since a direction has no
    // position.
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    auto* b = static_cast<Body*>(r.m_hitCollisionObject->getUserPointer());
    // On a dynamic body the index names a compound child, not a triangle, so the hit carries -1.
    // The body pointer is valid here because SlotAt() found a slot through it.
    const int tri = b->kind != Body::Kind::Dynamic && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    hits.push_back({s, r.m_hitFraction, r.m_hitPointLocal, n, tri});
    return m_closestHitFraction;  // never lowered: every hit is collected
  }
};

// The ray counterpart of SweepAll. It stores no hit point, because Bullet's ray result gives just
// a fraction and RaycastAll() works the point out from that.
struct RayAll : btCollisionWorld::RayResultCallback {
  int mask;
  bool triggers;
  struct Hit {
    ColliderSlot* slot;
    float fraction;
    btVector3 normal;
    int triangle;
  };
  std::vector<Hit> hits;
  RayAll(int m, bool t) : mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return BodyMayMatch(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderSlot* s = SlotAt(r.m_collisionObject, r.m_localShapeInfo);
    if (!Wanted(s, mask, triggers)) return m_closestHitFraction;
    m_collisionObject = r.m_collisionObject;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    auto* b = static_cast<Body*>(r.m_collisionObject->getUserPointer());
    const int tri = b->kind != Body::Kind::Dynamic && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    hits.push_back({s, r.m_hitFraction, n, tri});
    // As in the sweep, the fraction is never lowered, so colliders behind this one are reported
    // too.
    return m_closestHitFraction;
  }
};

struct OverlapAll : btCollisionWorld::ContactResultCallback {
  int mask;
  bool triggers;
  const btCollisionObject* self;
  std::vector<ColliderSlot*> found;
  OverlapAll(int m, bool t, const btCollisionObject* s) : mask(m), triggers(t), self(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    // The probe is the query's own object and must not find itself.
    return o != self && BodyMayMatch(o, mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Contact points can be reported across a small gap. A positive distance means no contact yet;
    // a distance of exactly 0 counts as overlap here.
    if (cp.getDistance() > 0) return 0;
    // The probe may arrive as either of the two wrappers, so it is picked out by its address.
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
    // The shape's own pointer tells the children of a compound apart. When it is empty, the
    // collider is the body's single one.
    auto* s = static_cast<ColliderSlot*>(other->getCollisionShape()->getUserPointer());
    if (!s) {
      auto* b = static_cast<Body*>(other->getCollisionObject()->getUserPointer());
      s = b ? b->single : nullptr;
    }
    // One collider can give several contact points and so be added repeatedly; OverlapSphere()
    // removes the repeats.
    if (Wanted(s, mask, triggers)) found.push_back(s);
    return 0;
  }
};

// Closest point to p on triangle abc (Ericson, Real-Time Collision Detection 5.1.5).
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
  // The dot products tell which part of the triangle p lies nearest to: corners and edges are
  // ruled out in turn, and what remains is the inside.
  const btVector3 ab = b - a, ac = c - a, ap = p - a;
  const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const btVector3 bp = p - b;
  const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const btScalar vc = d1 * d4 - d3 * d2;
  // Nearest to edge ab. With a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,-2,0), d1 is 4 and
  // d3 is -12, so the result lies 4/16 along ab, at (1,0,0).
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const btVector3 cp = p - c;
  const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // Nearest to the inside. In the same triangle p = (1,1,3) gives va = 128, vb = 64 and vc = 64,
  // so both weights are 64/256 and the result is (1,1,0).
  const btScalar denom = 1 / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Tells whether a probe penetrates one given collider. The pair test covers a whole body, so
// contacts with other children of a compound have to be told apart from the wanted one.
struct PairProbe : btCollisionWorld::ContactResultCallback {
  ColliderSlot* want;
  bool overlapping = false;
  explicit PairProbe(ColliderSlot* w) : want(w) {}
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Stricter than OverlapAll: merely touching, at distance 0, is not an overlap.
    if (cp.getDistance() >= 0) return 0;
    for (const btCollisionObjectWrapper* w : {w0, w1}) {
      auto* s = static_cast<ColliderSlot*>(w->getCollisionShape()->getUserPointer());
      auto* b = static_cast<Body*>(w->getCollisionObject()->getUserPointer());
      if (s == want || (!s && b && b->single == want)) overlapping = true;
    }
    return 0;
  }
};

// True when a sphere at `center` already overlaps what the sweep hit (the triangle for a mesh).
bool OverlapsAtStart(btCollisionWorld& world, const btVector3& center, float radius, ColliderSlot* s, int triangle) {
  Body* b = s->body;
  if (!b) return false;
  // Only the triangle that was hit is tested, so overlapping one part of a large mesh does not
  // discard a hit on another part. The bound makes sure that the last of the triangle's three
  // indices exists.
  if (s->collider->kind() == Collider::Kind::Mesh && triangle >= 0 &&
      static_cast<size_t>(triangle) * 3 + 2 < s->meshIndices.size()) {
    const btTransform& x = b->rb->getWorldTransform();
    const btVector3 p0 = x * s->meshVertices[static_cast<size_t>(s->meshIndices[triangle * 3])];
    const btVector3 p1 = x * s->meshVertices[static_cast<size_t>(s->meshIndices[triangle * 3 + 1])];
    const btVector3 p2 = x * s->meshVertices[static_cast<size_t>(s->meshIndices[triangle * 3 + 2])];
    // Squared lengths avoid a square root. A sphere that exactly touches the triangle does not
    // overlap it.
    return (ClosestOnTriangle(center, p0, p1, p2) - center).length2() < radius * radius;
  }
  // Other shapes, and meshes hit without a triangle index, are tested with a temporary sphere that
  // is never added to the world.
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), center));
  PairProbe cb(s);
  world.contactPairTest(&probe, b->rb.get(), cb);
  return cb.overlapping;
}

}  // namespace

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

glm::vec3 Physics::gravity() {
  PhysicsWorld* w = PhysicsWorld::Current();
  // Without a world this reports the default setting.
  return w ? w->settings().gravity : PhysicsSettings{}.gravity;
}

void Physics::SetGravity(const glm::vec3& g) {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) return;
  // The setting and Bullet's world each hold gravity, and gravity() reads the setting, so both
  // must change together.
  w->settings().gravity = g;
  w->impl().world.setGravity(ToBt(g));
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // The range check protects both the array access and the shifts below.
  if (!w || a < 0 || a > 31 || b < 0 || b > 31) return;
  auto& m = w->impl().ignore;
  if (ignore) {
    // The table is kept symmetric, so the order of the layers does not matter: ignoring 3 and 5
    // sets bit 5 in m[3] and bit 3 in m[5].
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  } else {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  }
  // Pairs made under the old rule would otherwise stay in the broadphase.
  w->impl().RefreshAllPairs();
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // With no world or a layer outside 0..31, the pair is reported as not ignored.
  if (!w || a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !w->impl().LayersCollide(a, b);
}

// Bullet applies its pair filter when a body enters the broadphase, so each body in the world is
// taken out and put back. The cost grows with the number of bodies, so this is not for every
// frame.
void PhysicsWorld::Impl::RefreshAllPairs() {
  for (auto& b : bodies)
    if (b->inWorld) {
      RemoveFromWorld(b.get());
      AddToWorld(b.get());
    }
}

// Indices of the nearest hit of each collider, nearest first (ties in collider order, so the
// result does not depend on the order the broadphase reported them in).
namespace {
template <class Hit>
std::vector<size_t> FirstHitPerCollider(const std::vector<Hit>& hits) {
  // Maps each collider to the index of its nearest hit so far. Hits A 0.5, B 0.3, A 0.2 give A
  // index 2 and B index 1, so the result is 2, 1.
  std::unordered_map<ColliderSlot*, size_t> best;
  for (size_t i = 0; i < hits.size(); ++i) {
    auto [it, fresh] = best.emplace(hits[i].slot, i);
    if (!fresh && hits[i].fraction < hits[it->second].fraction) it->second = i;
  }
  std::vector<size_t> order;
  for (auto& [s, i] : best) order.push_back(i);
  // The map's iteration order is unspecified, so the sort alone decides the order of the result.
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    if (hits[x].fraction != hits[y].fraction) return hits[x].fraction < hits[y].fraction;
    return hits[x].slot->order < hits[y].slot->order;
  });
  return order;
}
}  // namespace


std::vector<RaycastHit> Physics::SphereCastAll(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                               float maxDistance, int layerMask, bool queryTriggers) {
  std::vector<RaycastHit> out;
  PhysicsWorld::Impl* w = ReadyWorld();
  const float len = glm::length(direction);
  // A direction this short cannot be normalised reliably. Writing !(x > 0) turns away NaN as well
  // as zero and negative values.
  if (!w || len < 1e-6f || !(maxDistance > 0) || !(radius > 0)) return out;
  const glm::vec3 dir = direction / len;
  btSphereShape sphere(radius);
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
  SweepAll cb(layerMask, queryTriggers);
  w->world.convexSweepTest(&sphere, from, to, cb, 0.0f);
  // A sweep reports what lies ahead: drop what the sphere already overlaps where it starts.
  std::erase_if(cb.hits, [&](const SweepAll::Hit& h) {
    // The cheap distance test runs first, so the exact one is spent only on hits within one radius
    // of the start: with radius 0.5 and maxDistance 10, fractions up to 0.05. This must come
    // before the reduction to one hit per collider, or a dropped triangle could hide a later hit
    // on the same mesh.
    return h.fraction * maxDistance <= radius && OverlapsAtStart(w->world, ToBt(origin), radius, h.slot, h.triangle);
  });
  for (size_t i : FirstHitPerCollider(cb.hits)) {
    const auto& h = cb.hits[i];
    RaycastHit r;
    r.collider = h.slot->collider;
    // How far the sphere's centre travels before contact, not the distance from origin to the
    // contact point.
    r.distance = h.fraction * maxDistance;
    r.point = ToGlm(h.point);
    r.normal = glm::normalize(ToGlm(h.normal));
    r.triangleIndex = h.triangle;
    out.push_back(r);
  }
  return out;
}

bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, bool queryTriggers) {
  // Runs the full sweep and takes the first entry, the nearest. When nothing is hit, the caller's
  // hit stays unchanged.
  auto all = SphereCastAll(origin, radius, direction, maxDistance, layerMask, queryTriggers);
  if (all.empty()) return false;
  hit = all.front();
  return true;
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius, int layerMask,
                                              bool queryTriggers) {
  std::vector<Collider*> out;
  PhysicsWorld::Impl* w = ReadyWorld();
  if (!w || !(radius > 0)) return out;
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapAll cb(layerMask, queryTriggers, &probe);
  w->world.contactTest(&probe, cb);
  // Sorting by order puts repeats of a slot side by side, as unique() needs, and gives a result
  // that does not depend on how Bullet visited the bodies.
  std::sort(cb.found.begin(), cb.found.end(), [](ColliderSlot* a, ColliderSlot* b) { return a->order < b->order; });
  cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
  for (ColliderSlot* s : cb.found) out.push_back(s->collider);
  return out;
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            int layerMask, bool queryTriggers) {
  std::vector<RaycastHit> out;
  PhysicsWorld::Impl* w = ReadyWorld();
  const float len = glm::length(direction);
  if (!w || len < 1e-6f || !(maxDistance > 0)) return out;
  // The length of direction has no effect on the reach: (0,0,5) with maxDistance 10 ends 10 units
  // away, and a fraction of 0.25 is a distance of 2.5.
  const glm::vec3 dir = direction / len;
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  RayAll cb(layerMask, queryTriggers);
  w->world.rayTest(from, to, cb);
  for (size_t i : FirstHitPerCollider(cb.hits)) {
    const auto& h = cb.hits[i];
    RaycastHit r;
    r.collider = h.slot->collider;
    r.distance = h.fraction * maxDistance;
    r.point = origin + dir * r.distance;
    r.normal = glm::normalize(ToGlm(h.normal));
    r.triangleIndex = h.triangle;
    out.push_back(r);
  }
  return out;
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, bool queryTriggers) {
  // Like SphereCast(), this gathers all hits before taking the nearest, and leaves hit unchanged
  // on a miss.
  auto all = RaycastAll(origin, direction, maxDistance, layerMask, queryTriggers);
  if (all.empty()) return false;
  hit = all.front();
  return true;
}

// Wanted only for the side effect of ReadyWorld(); the returned pointer is not needed.
void Physics::SyncTransforms() { ReadyWorld(); }

}  // namespace engine
