/*
 * Runs the Bullet simulation for the engine's colliders and rigidbodies and turns its contacts
 * into enter and exit events. Registering a component only makes a record and sets structureDirty;
 * SyncStructure later binds each collider to a Bullet body, either as a child of its dynamic
 * rigidbody's compound or as a body of its own. A step pushes Transforms in, simulates, writes
 * poses back, compares the touching pairs with those of the step before and then calls the
 * components. Callbacks may remove components, so records are first marked removed and are erased
 * at the next SyncStructure.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <cmath>

namespace engine {

namespace {

// Both colliders of a contact point: compound children carry their slot on the child shape,
// other bodies have exactly one collider.
ColliderSlot* SlotOf(const btCollisionObject* obj, int index) {
  auto* body = static_cast<Body*>(obj->getUserPointer());
  if (!body) return nullptr;
  if (body->kind == Body::Kind::Dynamic) {
    // For a compound, Bullet puts the child's index in the contact point. RebuildCompound adds the
    // shapes in the order of this list, so the two indices agree. An index out of range falls back
    // to the first child.
    if (index >= 0 && index < static_cast<int>(body->children.size())) return body->children[index];
    return body->children.empty() ? nullptr : body->children.front();
  }
  return body->single;
}

// BuildShape stores the slot on the shape, which finds the right child of a compound. For a mesh
// the wrapper holds a temporary triangle without a user pointer, so the slot comes from the body
// instead.
ColliderSlot* SlotOfWrap(const btCollisionObjectWrapper* w) {
  if (auto* s = static_cast<ColliderSlot*>(w->getCollisionShape()->getUserPointer())) return s;
  auto* body = static_cast<Body*>(w->getCollisionObject()->getUserPointer());
  if (!body) return nullptr;
  return body->single ? body->single : (body->children.empty() ? nullptr : body->children.front());
}

// Bullet calls this for new contact points of bodies flagged CF_CUSTOM_MATERIAL_CALLBACK, which
// Bind and EnsureDynamicBody set. It replaces Bullet's own combined values with those of the two
// materials; the friction given to the solver comes from dynamicFriction.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int /*partId0*/,
                  int /*index0*/, const btCollisionObjectWrapper* w1, int partId1, int index1) {
  ColliderSlot* a = SlotOfWrap(w0);
  ColliderSlot* b = SlotOfWrap(w1);
  if (a && b && a->collider && b->collider) {
    const PhysicsMaterial& ma = a->collider->materialValues();
    const PhysicsMaterial& mb = b->collider->materialValues();
    cp.m_combinedFriction =
        CombinePhysicsValues(ma.dynamicFriction, ma.frictionCombine, mb.dynamicFriction, mb.frictionCombine);
    cp.m_combinedRestitution =
        CombinePhysicsValues(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
    const float rolling =
        CombinePhysicsValues(ma.rollingFriction, ma.frictionCombine, mb.rollingFriction, mb.frictionCombine);
    cp.m_combinedRollingFriction = rolling;
    cp.m_combinedSpinningFriction = rolling;
  }
  // Smooth the normal across internal edges of a mesh (always the second object of a
  // convex-versus-mesh manifold), then put the other side's point back on the new normal.
  if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
    const btVector3 before = cp.m_normalWorldOnB;
    // The mesh side is passed first, hence w1 before w0. A mesh built without edge information has
    // no map on its shape, and its contact stays as it was.
    btAdjustInternalEdgeContacts(cp, w1, w0, partId1, index1);
    if (cp.m_normalWorldOnB != before) {
      const btVector3& n = cp.m_normalWorldOnB;
      if (w0->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        // A sphere touching the face plane: the contact lies straight below its centre.
        const btVector3 c = w0->getWorldTransform().getOrigin();
        const btScalar r = static_cast<const btSphereShape*>(w0->getCollisionShape())->getRadius();
        // h is the height of the centre above the contact plane along the new normal. With h = 0.5
        // and r = 0.52, the mesh point lies 0.5 below the centre, the sphere point 0.52 below it,
        // and the distance is -0.02, an overlap of 0.02.
        const btScalar h = (c - cp.m_positionWorldOnB).dot(n);
        cp.m_positionWorldOnB = c - n * h;
        cp.m_positionWorldOnA = c - n * r;
        cp.m_distance1 = h - r;
        cp.m_localPointB = w1->getCollisionObject()->getWorldTransform().invXform(cp.m_positionWorldOnB);
      } else {
        cp.m_positionWorldOnA = cp.m_positionWorldOnB + n * cp.m_distance1;
      }
      // Bullet works out the world points of a lasting contact again from its local points, so
      // these must match the corrected position or the old one would come back at the next
      // refresh.
      cp.m_localPointA = w0->getCollisionObject()->getWorldTransform().invXform(cp.m_positionWorldOnA);
    }
  }
  return true;
}

// The internal edge information of the last triangle meshes made, by their exact vertices and
// triangles. Working it out costs more than the rest of a hole's set-up (every triangle is
// tried against its neighbours), and a solver plays the same hole, the same floor, again and
// again. Bullet only reads the map once it is made, so equal meshes share one; a mesh that
// differs in any bit makes its own, the same as it would have got.
struct EdgeInfoEntry {
  std::vector<btVector3> vertices;
  std::vector<int> indices;
  std::shared_ptr<btTriangleInfoMap> info;
};
std::mutex gEdgeInfoMutex;
std::deque<EdgeInfoEntry> gEdgeInfos;
// New entries go in at the front and the one at the back is dropped; a hit does not move its
// entry. A dropped map lives on while a ColliderSlot still holds it.
constexpr size_t kEdgeInfoEntries = 8;

// Compares raw bytes, so 0.0 and -0.0 count as different. The unused fourth number of btVector3
// takes part too; ToBt builds the vectors with the three-value constructor, which sets it to zero.
template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The shape keeps only a raw pointer to the map, so the caller must hold the returned pointer for
// as long as the shape lives.
std::shared_ptr<btTriangleInfoMap> EdgeInfoOf(btBvhTriangleMeshShape* shape, const std::vector<btVector3>& vertices,
                                              const std::vector<int>& indices) {
  {
    std::lock_guard lock(gEdgeInfoMutex);
    for (const EdgeInfoEntry& e : gEdgeInfos)
      if (SameBits(e.vertices, vertices) && SameBits(e.indices, indices)) {
        shape->setTriangleInfoMap(e.info.get());
        return e.info;
      }
  }
  // The map is made outside the lock, so a long mesh does not hold up other threads. Two threads
  // may then make the same map at once, which only costs an extra entry.
  auto info = std::make_shared<btTriangleInfoMap>();
  btGenerateInternalEdgeInfo(shape, info.get());
  std::lock_guard lock(gEdgeInfoMutex);
  gEdgeInfos.push_front({vertices, indices, info});
  if (gEdgeInfos.size() > kEdgeInfoEntries) gEdgeInfos.pop_back();
  return info;
}

// Bullet poses carry no scale, so the scaled centre goes into the position. An object at (10, 0,
// 0) with scale 2, no rotation and centre (0, 1, 0) gives a pose at (10, 2, 0).
btTransform PoseOf(const Transform* t, const glm::vec3& center) {
  const glm::quat r = t->rotation();
  const glm::vec3 s = t->lossyScale();
  const glm::vec3 p = t->position() + r * (center * s);
  return btTransform(ToBt(r), ToBt(p));
}

// Bullet multiplies velocity by (1 - damping)^dt, so damping 1 - e^-drag makes speed fall as
// e^(-drag * dt) whatever the step length. Drag 1 gives about 0.632. Negative drag counts as 0,
// and the cap takes over from a drag of about 6.9.
float DampingOf(float drag) { return std::clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 0.999f); }

PhysicsWorld* gCachedWorld = nullptr;
const Engine* gCachedEngine = nullptr;

}  // namespace

// ---- Impl ------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld* o) : owner(o), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
  gContactAddedCallback = ContactAdded;
  filter.impl = this;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Has Bullet sort the overlapping pairs, so that their order does not depend on how they came to
  // be stored.
  world.getDispatchInfo().m_deterministicOverlappingPairs = true;
  // Bullet then refreshes the bounds of active bodies only. This is why SyncTransforms calls
  // updateSingleAabb after it moves a body, which may be asleep or static.
  world.setForceUpdateAllAabbs(false);
  btContactSolverInfo& info = world.getSolverInfo();
  // Overlap is pushed out through separate velocities that do not stay in the body's motion, so
  // the correction adds no bounce. The threshold of 0 applies this to an overlap of any depth.
  info.m_splitImpulse = true;
  info.m_splitImpulsePenetrationThreshold = 0.0f;
  info.m_numIterations = o->settings().solverIterations;
  info.m_restitutionVelocityThreshold = o->settings().bounceThreshold;
  world.setGravity(ToBt(o->settings().gravity));
  gDeactivationTime = o->settings().sleepTime;
  for (auto& row : ignore) row = 0;
}

// Bodies leave the world before the shapes and bodies are freed. Components can outlive the world,
// so their slot_ is cleared and a later removal call finds nothing to do.
PhysicsWorld::Impl::~Impl() {
  for (auto& b : bodies)
    if (b->inWorld) world.removeRigidBody(b->rb.get());
  for (auto& s : colliders)
    if (!s->removed && s->collider) s->collider->slot_ = nullptr;
  for (auto& s : rigidbodies)
    if (!s->removed && s->rigidbody) s->rigidbody->slot_ = nullptr;
}

// Each layer has a row with one bit per other layer: bit 5 in row 3 keeps layer 3 from colliding
// with layer 5. Only the row of a is read, so a pair ignored in both directions needs its bit in
// both rows.
bool PhysicsWorld::Impl::LayersCollide(int a, int b) const {
  return (ignore[a & 31] & (1u << (b & 31))) == 0;
}

// Bullet asks this when two bounding boxes begin to overlap and keeps the pair while they do. A
// change to a body's layer, kind or trigger state therefore takes effect only after the body has
// left the world and come back.
bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
  auto* b0 = static_cast<Body*>(o0->getUserPointer());
  auto* b1 = static_cast<Body*>(o1->getUserPointer());
  if (!b0 || !b1) return true;
  if (b0->trigger && b1->trigger) return false;
  const bool solidFixed0 = b0->kind != Body::Kind::Dynamic && !b0->trigger;
  const bool solidFixed1 = b1->kind != Body::Kind::Dynamic && !b1->trigger;
  if (solidFixed0 && solidFixed1) return false;  // nothing moves them apart
  // A trigger that does not move never sees static colliders (it needs a moving body).
  if (b0->kind == Body::Kind::Static && b1->kind == Body::Kind::Static) return false;
  // Keeps a trigger that follows a rigidbody from reporting that rigidbody's own solid colliders.
  if (b0->rigidbody && b0->rigidbody == b1->rigidbody) return false;
  return impl->LayersCollide(b0->layer, b1->layer);
}

void PhysicsWorld::Impl::AddToWorld(Body* b) {
  if (b->inWorld) return;
  b->rb->setUserPointer(b);
  world.addRigidBody(b->rb.get());
  // Has to follow addRigidBody, which gives the body the world's gravity; done earlier, a body
  // without gravity could be given it again.
  if (b->kind == Body::Kind::Dynamic && b->rigidbody) ApplyBodyOptions(b);
  b->inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(Body* b) {
  if (!b->inWorld) return;
  world.removeRigidBody(b->rb.get());
  b->inWorld = false;
}

void PhysicsWorld::Impl::ApplyBodyOptions(Body* b) {
  Rigidbody* r = b->rigidbody;
  btRigidBody* rb = b->rb.get();
  rb->setDamping(DampingOf(r->drag()), DampingOf(r->angularDrag()));
  rb->setSleepingThresholds(r->sleepThreshold(), r->sleepAngularThreshold());
  const int c = r->constraints();
  // A factor of 0 blocks motion along that world axis and 1 leaves it free, so kFreezePositionY
  // alone gives (1, 0, 1).
  rb->setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
  rb->setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
  // Both parts are needed: the vector is what acts on the body, and the flag keeps Bullet from
  // overwriting it when the body is added or the world's gravity changes.
  if (r->useGravity()) {
    rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(world.getGravity());
  } else {
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(btVector3(0, 0, 0));
  }
  // The large start value marks a body without children, for which continuous detection stays off.
  // With a smallest extent of 0.02, a move of more than 0.01 in one step is swept with a sphere of
  // radius 0.016.
  float minExtent = 1e9f;
  for (ColliderSlot* s : b->children) minExtent = std::min(minExtent, s->minExtent);
  if (r->collisionDetectionMode() == CollisionDetectionMode::Continuous && minExtent < 1e8f) {
    rb->setCcdMotionThreshold(minExtent * 0.5f);
    rb->setCcdSweptSphereRadius(minExtent * 0.8f);
  } else {
    rb->setCcdMotionThreshold(0);
    rb->setCcdSweptSphereRadius(0);
  }
}

// Builds the Bullet shape of one collider at the given world scale.
void PhysicsWorld::Impl::BuildShape(ColliderSlot* s, const glm::vec3& scaleIn) {
  // The old shape is freed here, so a caller whose body still uses it must hand over the new one
  // with setCollisionShape or RebuildCompound before the next simulation step or query.
  Collider* c = s->collider;
  // Sizes use the absolute scale, while mesh vertices below use scaleIn with its sign, so a
  // negative scale mirrors the mesh.
  const glm::vec3 scale = glm::abs(scaleIn);
  const float maxScale = std::max({scale.x, scale.y, scale.z});
  // The shape goes first because a mesh shape points into meshData and edgeInfo.
  s->shape.reset();
  s->meshData.reset();
  s->edgeInfo.reset();
  switch (c->kind()) {
    case Collider::Kind::Box: {
      const glm::vec3 half = glm::max(static_cast<BoxCollider*>(c)->size() * scale * 0.5f, glm::vec3(1e-4f));
      auto* box = new btBoxShape(ToBt(half));
      // The margin shrinks with thin boxes so that it stays inside them: a half size of 0.004 gets
      // a margin of 0.002.
      box->setMargin(std::min(0.01f, std::min({half.x, half.y, half.z}) * 0.5f));
      s->shape.reset(box);
      s->minExtent = std::min({half.x, half.y, half.z});
      break;
    }
    case Collider::Kind::Sphere: {
      // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 2, 1)
      // becomes 1.
      const float r = std::max(static_cast<SphereCollider*>(c)->radius() * maxScale, 1e-4f);
      s->shape.reset(new btSphereShape(r));
      s->minExtent = r;
      break;
    }
    case Collider::Kind::Capsule: {
      auto* cap = static_cast<CapsuleCollider*>(c);
      const int axis = std::clamp(cap->direction(), 0, 2);
      // Height follows the scale along the capsule's axis, and radius the larger of the other two.
      // Bullet wants the length between the cap centres, so the caps come off: height 2 with
      // radius 0.5 leaves 1. A height below the diameter leaves 0, which is a sphere.
      float radialScale = 0, axial = scale[axis];
      for (int i = 0; i < 3; ++i)
        if (i != axis) radialScale = std::max(radialScale, scale[i]);
      const float r = std::max(cap->radius() * radialScale, 1e-4f);
      const float cyl = std::max(cap->height() * axial - 2 * r, 0.0f);
      btCapsuleShape* shape = axis == 0 ? static_cast<btCapsuleShape*>(new btCapsuleShapeX(r, cyl))
                              : axis == 1 ? new btCapsuleShape(r, cyl)
                                          : static_cast<btCapsuleShape*>(new btCapsuleShapeZ(r, cyl));
      s->shape.reset(shape);
      s->minExtent = r;
      break;
    }
    case Collider::Kind::Mesh: {
      auto* mc = static_cast<MeshCollider*>(c);
      const auto& verts = mc->vertices();
      const auto& idx = mc->indices();
      s->meshVertices.clear();
      s->meshIndices.clear();
      // The slot keeps these copies because Bullet reads triangle meshes through pointers into the
      // arrays. They must not change while the shape is in use.
      for (const glm::vec3& v : verts) s->meshVertices.push_back(ToBt(v * scaleIn));
      for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= verts.size() || idx[i + 1] >= verts.size() || idx[i + 2] >= verts.size()) continue;
        for (int k = 0; k < 3; ++k) s->meshIndices.push_back(static_cast<int>(idx[i + k]));
      }
      // This reads s->owner, so Bind has to set the owner before it builds the shape. A trigger on
      // a dynamic rigidbody also gets the hull.
      if (s->meshIndices.empty() || mc->convex() || (s->owner && !s->owner->isKinematic())) {
        // Convex hull (also the fallback for meshes on dynamic bodies).
        auto* hull = new btConvexHullShape();
        // The false puts off the bounds calculation, which recalcLocalAabb then does once for all
        // points. A mesh without vertices gets a single point, so the hull is not empty.
        for (const btVector3& v : s->meshVertices) hull->addPoint(v, false);
        if (s->meshVertices.empty()) hull->addPoint(btVector3(0, 0, 0), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.005f);
        s->shape.reset(hull);
        btVector3 mn, mx;
        hull->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 h = (mx - mn) * 0.5f;
        s->minExtent = std::max(0.01f, std::min({h.x(), h.y(), h.z()}));
        break;
      }
      btIndexedMesh part;
      part.m_numTriangles = static_cast<int>(s->meshIndices.size() / 3);
      part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(s->meshIndices.data());
      part.m_triangleIndexStride = 3 * sizeof(int);
      part.m_numVertices = static_cast<int>(s->meshVertices.size());
      part.m_vertexBase = reinterpret_cast<const unsigned char*>(s->meshVertices.data());
      part.m_vertexStride = sizeof(btVector3);
      part.m_indexType = PHY_INTEGER;
      // Holds only while btScalar is float, since the data are btVector3 values. The stride skips
      // their fourth number.
      part.m_vertexType = PHY_FLOAT;
      s->meshData = std::make_unique<btTriangleIndexVertexArray>();
      s->meshData->addIndexedMesh(part, PHY_INTEGER);
      auto* bvh = new btBvhTriangleMeshShape(s->meshData.get(), true, true);
      bvh->setMargin(0.0f);
      if (mc->smoothEdges()) s->edgeInfo = EdgeInfoOf(bvh, s->meshVertices, s->meshIndices);
      s->shape.reset(bvh);
      s->minExtent = 0.01f;
      break;
    }
  }
  // SlotOfWrap finds the collider through this pointer. builtScale keeps the sign of the scale, so
  // a later flip to a mirrored scale also counts as a change.
  s->shape->setUserPointer(s);
  s->builtScale = scaleIn;
  s->shapeDirty = false;
}

// Searches from the collider's own object upwards, so the nearest rigidbody wins. One that is not
// registered with the world is passed over.
Rigidbody* PhysicsWorld::Impl::OwnerOf(Collider* c) const {
  for (const Transform* t = c->transform(); t; t = t->parent())
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>())
      if (rb->slot_ && !rb->slot_->removed) return rb;
  return nullptr;
}

// A dynamic body lives on with its remaining colliders, and RebuildCompound leaves it out of the
// world when none are left. Other bodies belong to this one collider and are destroyed, so b must
// not be used afterwards.
void PhysicsWorld::Impl::Unbind(ColliderSlot* s) {
  Body* b = s->body;
  if (!b) return;
  s->body = nullptr;
  s->child = -1;
  if (b->kind == Body::Kind::Dynamic) {
    std::erase(b->children, s);
    RebuildCompound(b);
  } else {
    RemoveFromWorld(b);
    std::erase_if(bodies, [b](const std::unique_ptr<Body>& p) { return p.get() == b; });
  }
}

// Expects a slot without a body, so SyncStructure calls Unbind first. A solid collider under a
// non-kinematic rigidbody joins that rigidbody's compound; a trigger, or a collider without such
// an owner, gets a body of its own.
void PhysicsWorld::Impl::Bind(ColliderSlot* s) {
  Collider* c = s->collider;
  Rigidbody* owner = OwnerOf(c);
  s->owner = owner;
  if (s->shapeDirty || !s->shape || s->builtScale != c->transform()->lossyScale())
    BuildShape(s, c->transform()->lossyScale());
  if (owner && !owner->isKinematic() && !c->isTrigger()) {
    Body* b = EnsureDynamicBody(owner->slot_);
    b->children.push_back(s);
    s->body = b;
    RebuildCompound(b);
    return;
  }
  auto body = std::make_unique<Body>();
  Body* b = body.get();
  b->single = s;
  b->object = c->gameObject();
  b->trigger = c->isTrigger();
  b->rigidbody = owner;
  b->layer = b->object->layer;
  const bool moving = owner != nullptr;
  b->kind = moving ? Body::Kind::Kinematic : Body::Kind::Static;
  b->follower = moving;
  btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, s->shape.get());
  ci.m_startWorldTransform = PoseOf(c->transform(), c->center());
  b->rb = std::make_unique<btRigidBody>(ci);
  int flags = b->rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  // Contacts of a trigger are still found, which CollectPairs needs, but they push nothing.
  if (b->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (moving) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b->rb->setCollisionFlags(flags);
  // Bullet works out a kinematic body's velocity only while it is awake; asleep, it would no
  // longer carry along what rests on it.
  if (moving) b->rb->setActivationState(DISABLE_DEACTIVATION);
  b->syncedVersion = c->transform()->version();
  b->syncedScale = c->transform()->lossyScale();
  s->body = b;
  bodies.push_back(std::move(body));
  AddToWorld(b);
}

// Makes the body with an empty compound and outside the world; RebuildCompound adds it once it has
// a child. Velocities given to the component before the body existed are taken over here.
Body* PhysicsWorld::Impl::EnsureDynamicBody(BodySlot* bs) {
  if (bs->body) return bs->body;
  Rigidbody* r = bs->rigidbody;
  auto body = std::make_unique<Body>();
  Body* b = body.get();
  b->kind = Body::Kind::Dynamic;
  b->rigidbody = r;
  b->layer = r->gameObject()->layer;
  b->compound = std::make_unique<btCompoundShape>(false, 4);
  btRigidBody::btRigidBodyConstructionInfo ci(r->mass(), nullptr, b->compound.get());
  ci.m_startWorldTransform = PoseOf(r->transform(), glm::vec3(0));
  b->rb = std::make_unique<btRigidBody>(ci);
  b->rb->setCollisionFlags(b->rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  b->rb->setLinearVelocity(ToBt(r->velocity_));
  b->rb->setAngularVelocity(ToBt(r->angularVelocity_));
  b->syncedVersion = r->transform()->version();
  b->syncedScale = r->transform()->lossyScale();
  bs->body = b;
  bodies.push_back(std::move(body));
  return b;
}

// Makes the compound, mass and inertia anew from b->children, with the body out of the world
// meanwhile. Velocities and sleep state are read first and put back at the end, so a change of
// collider does not disturb the motion.
void PhysicsWorld::Impl::RebuildCompound(Body* b) {
  const bool wasIn = b->inWorld;
  btVector3 v = b->rb->getLinearVelocity(), w = b->rb->getAngularVelocity();
  const int state = b->rb->getActivationState();
  if (wasIn) RemoveFromWorld(b);
  while (b->compound->getNumChildShapes() > 0) b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
  Rigidbody* r = b->rigidbody;
  const Transform* rt = r->transform();
  const glm::mat4 toBody = glm::inverse(rt->localToWorldMatrix());
  const glm::quat invRot = glm::inverse(rt->rotation());
  const glm::vec3 rs = rt->lossyScale();
  float totalVolume = 0;
  std::vector<float> volumes;
  for (size_t i = 0; i < b->children.size(); ++i) {
    ColliderSlot* s = b->children[i];
    s->child = static_cast<int>(i);
    const Transform* ct = s->collider->transform();
    // Child offset in the body frame, in world units (the body frame carries no scale).
    const glm::vec3 worldCenter = ct->TransformPoint(s->collider->center());
    // The inverse matrix also divides by the body's scale, and rs puts that back: a centre 3 units
    // away along x from a body of scale 2 comes out as 1.5 and then as 3 again.
    const glm::vec3 local = glm::vec3(toBody * glm::vec4(worldCenter, 1.0f)) * rs;
    const glm::quat lr = invRot * ct->rotation();
    b->compound->addChildShape(btTransform(ToBt(lr), ToBt(local)), s->shape.get());
    btVector3 mn, mx;
    s->shape->getAabb(btTransform::getIdentity(), mn, mx);
    const btVector3 e = mx - mn;
    // The bounding box serves as the weight for sharing out the mass. The lower limit keeps a flat
    // shape from making the total zero, by which the mass is divided below.
    volumes.push_back(std::max(e.x() * e.y() * e.z(), 1e-9f));
    totalVolume += volumes.back();
  }
  // Inertia: each child's own, by its share of the mass, moved to the body origin.
  btVector3 inertia(0, 0, 0);
  // Bullet takes mass 0 to mean a body that does not move, so a dynamic body keeps at least a tiny
  // mass.
  const float mass = r->isKinematic() ? 0.0f : std::max(r->mass(), 1e-6f);
  for (size_t i = 0; i < b->children.size(); ++i) {
    // With mass 2 and volumes 1 and 3 the shares are 0.5 and 1.5. The parallel axis rule then adds
    // the offset: 0.5 at x = 2 adds (0, 2, 2).
    const float mi = mass * volumes[i] / totalVolume;
    btVector3 li;
    b->children[i]->shape->calculateLocalInertia(mi, li);
    const btVector3 o = b->compound->getChildTransform(static_cast<int>(i)).getOrigin();
    inertia += li + mi * btVector3(o.y() * o.y() + o.z() * o.z(), o.x() * o.x() + o.z() * o.z(),
                                   o.x() * o.x() + o.y() * o.y());
  }
  if (b->children.empty()) inertia = btVector3(1, 1, 1) * mass * 0.1f;
  b->rb->setMassProps(mass, inertia);
  b->rb->updateInertiaTensor();
  b->rb->setLinearVelocity(v);
  b->rb->setAngularVelocity(w);
  if (!b->children.empty()) {
    AddToWorld(b);
    // A waiting sleep request is carried out once and cleared, with velocities at zero so that the
    // body rests. Otherwise a body that slept stays asleep, and any other is woken to meet its new
    // shape.
    if (r->wantSleep_) {
      b->rb->setLinearVelocity(btVector3(0, 0, 0));
      b->rb->setAngularVelocity(btVector3(0, 0, 0));
      b->rb->setActivationState(ISLAND_SLEEPING);
      r->wantSleep_ = false;
    } else if (state == ISLAND_SLEEPING) {
      b->rb->setActivationState(ISLAND_SLEEPING);
    } else {
      b->rb->activate(true);
    }
  }
  (void)wasIn;
}

// Brings bodies in line with the registered components, and does nothing unless something was
// marked dirty. The order matters: removed records go first, then bodies of rigidbodies turned
// kinematic, then colliders are bound again, and last come bodies left without colliders.
void PhysicsWorld::Impl::SyncStructure() {
  if (!structureDirty) return;
  structureDirty = false;
  // Drop removed records from the lists (they are not referenced by any body any more).
  std::erase_if(colliders, [](const std::unique_ptr<ColliderSlot>& s) { return s->removed; });
  std::erase_if(rigidbodies, [](const std::unique_ptr<BodySlot>& s) { return s->removed; });
  for (auto& bs : rigidbodies) {
    Rigidbody* r = bs->rigidbody;
    const bool wantDynamic = !r->isKinematic();
    if (!wantDynamic && bs->body) {
      // Became kinematic: its colliders rebind as kinematic followers.
      Body* b = bs->body;
      for (ColliderSlot* s : std::vector<ColliderSlot*>(b->children)) {
        // The null body makes the collider loop below bind it again. The shape is rebuilt as well,
        // because a mesh that was a hull under a dynamic body can be a triangle mesh under a
        // kinematic one.
        s->body = nullptr;
        s->shapeDirty = s->shapeDirty || true;
      }
      b->children.clear();
      RemoveFromWorld(b);
      // EnsureDynamicBody starts from these values, so a rigidbody that turns dynamic again starts
      // at rest unless it is given a velocity in between.
      r->velocity_ = glm::vec3(0);
      r->angularVelocity_ = glm::vec3(0);
      std::erase_if(bodies, [b](const std::unique_ptr<Body>& p) { return p.get() == b; });
      bs->body = nullptr;
    }
  }
  for (auto& up : colliders) {
    ColliderSlot* s = up.get();
    Collider* c = s->collider;
    Rigidbody* owner = OwnerOf(c);
    const bool wantDynamic = owner && !owner->isKinematic() && !c->isTrigger();
    // A collider keeps its binding only if body, shape, owner, kind and trigger state all still
    // fit. The last test catches a rigidbody whose dynamic body has been replaced.
    bool ok = s->body && !s->shapeDirty && s->owner == owner;
    if (ok) {
      const bool isDynamic = s->body->kind == Body::Kind::Dynamic;
      ok = isDynamic == wantDynamic && (isDynamic || s->body->trigger == c->isTrigger()) &&
           (!isDynamic || s->body == owner->slot_->body);
    }
    if (!ok) {
      Unbind(s);
      Bind(s);
    }
  }
  // Dynamic bodies that lost every collider leave the world.
  for (auto& bs : rigidbodies)
    if (bs->body && bs->body->children.empty()) RemoveFromWorld(bs->body);
}

// Carries Transform changes into Bullet. Each body remembers the Transform version it last saw, so
// unmoved ones cost little. Code in this loop must not add or erase bodies, as that would upset
// the iteration.
void PhysicsWorld::Impl::SyncTransforms() {
  SyncStructure();
  const PhysicsSettings& st = owner->settings();
  for (auto& up : bodies) {
    Body* b = up.get();
    if (b->kind == Body::Kind::Dynamic) {
      Rigidbody* r = b->rigidbody;
      BodySlot* bs = r->slot_;
      const Transform* t = r->gameObject()->transform();
      // A requested move is written to the Transform first, so the version check below sees it
      // like any other change, and it is cleared so that it happens once.
      if (bs && (bs->movePosition || bs->moveRotation)) {
        Transform* mt = r->transform();
        if (bs->movePosition) mt->SetPosition(*bs->movePosition);
        if (bs->moveRotation) mt->SetRotation(*bs->moveRotation);
        bs->movePosition.reset();
        bs->moveRotation.reset();
      }
      if (r->gameObject()->layer != b->layer) {
        b->layer = r->gameObject()->layer;
        // Leaving and entering again makes Bullet ask the filter anew with the new layer.
        if (b->inWorld) {
          RemoveFromWorld(b);
          AddToWorld(b);
        }
      }
      const uint64_t v = t->version();
      if (v != b->syncedVersion) {
        if (t->lossyScale() != b->syncedScale) {
          b->syncedScale = t->lossyScale();
          // Shapes are built with the new scale before the compound is made, which takes its child
          // offsets, volumes and inertia from them.
          for (ColliderSlot* s : b->children) BuildShape(s, s->collider->transform()->lossyScale());
          RebuildCompound(b);
        }
        const btTransform pose = PoseOf(t, glm::vec3(0));
        b->rb->setWorldTransform(pose);
        b->rb->setInterpolationWorldTransform(pose);
        if (b->inWorld) world.updateSingleAabb(b->rb.get());
        b->syncedVersion = v;
      }
      continue;
    }
    GameObject* go = b->object;
    Transform* t = go->transform();
    // Several followers can share one kinematic rigidbody. The first one reached applies the move
    // and clears it, so it is not applied twice.
    if (b->follower && b->rigidbody && b->rigidbody->isKinematic() && b->rigidbody->slot_) {
      BodySlot* bs = b->rigidbody->slot_;
      if (bs->movePosition || bs->moveRotation) {
        Transform* mt = b->rigidbody->transform();
        if (bs->movePosition) mt->SetPosition(*bs->movePosition);
        if (bs->moveRotation) mt->SetRotation(*bs->moveRotation);
        bs->movePosition.reset();
        bs->moveRotation.reset();
      }
    }
    // A collider that became or stopped being a trigger was bound again by SyncStructure
    // (SetIsTrigger marks its shape dirty), so only the layer can differ here.
    if (go->layer != b->layer) {
      b->layer = go->layer;
      if (b->inWorld) {
        RemoveFromWorld(b);
        AddToWorld(b);
      }
    }
    const uint64_t v = t->version();
    if (v == b->syncedVersion) continue;
    b->syncedVersion = v;
    ColliderSlot* s = b->single;
    Collider* c = s->collider;
    if (t->lossyScale() != s->builtScale) {
      BuildShape(s, t->lossyScale());
      b->rb->setCollisionShape(s->shape.get());
      if (b->inWorld) {
        RemoveFromWorld(b);
        AddToWorld(b);
      }
    }
    const btTransform pose = PoseOf(t, c->center());
    const btTransform& old = b->rb->getWorldTransform();
    // Kind and flags change while the body is outside the world, because Bullet and the filter
    // read them when it is added.
    if (b->kind == Body::Kind::Static) {
      // A static collider that moves becomes kinematic, so what it pushes gets its velocity.
      RemoveFromWorld(b);
      b->kind = Body::Kind::Kinematic;
      b->rb->setCollisionFlags(b->rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      b->rb->forceActivationState(DISABLE_DEACTIVATION);
      AddToWorld(b);
    }
    // old refers to the pose inside the body, so distance and angle must be measured before
    // setWorldTransform overwrites it.
    const float dist = (pose.getOrigin() - old.getOrigin()).length();
    const float angle = glm::degrees(std::abs(pose.getRotation().angleShortestPath(old.getRotation())));
    b->rb->setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the gap between its interpolation pose and
    // its world pose. A move of 0.1 in a step of 0.02 gives speed 5. For a teleport both poses are
    // set, so the gap is zero and the jump throws nothing.
    if (dist > st.teleportDistance || angle > st.teleportAngleDegrees)
      b->rb->setInterpolationWorldTransform(pose);
    if (b->inWorld) world.updateSingleAabb(b->rb.get());
  }
}

// Only dynamic bodies are written back, since for the others the Transform leads. Storing the
// version after the writes keeps the next SyncTransforms from taking them for outside changes and
// setting the pose again.
void PhysicsWorld::Impl::WriteBack() {
  for (auto& up : bodies) {
    Body* b = up.get();
    if (b->kind != Body::Kind::Dynamic || !b->inWorld) continue;
    Transform* t = b->rigidbody->transform();
    const btTransform& x = b->rb->getWorldTransform();
    t->SetPosition(ToGlm(x.getOrigin()));
    t->SetRotation(ToGlm(x.getRotation()));
    b->syncedVersion = t->version();
  }
}

// ---- events ------------------------------------------------------------------------------

void PhysicsWorld::Impl::CollectPairs() {
  current.clear();
  currentKeys.clear();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    for (int j = 0; j < np; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // Bullet also keeps points that are close but still apart; only those that touch or overlap
      // count.
      if (pt.getDistance() > 0) continue;
      ColliderSlot* a = SlotOf(m->getBody0(), pt.m_index0);
      ColliderSlot* b = SlotOf(m->getBody1(), pt.m_index1);
      if (!a || !b || a == b || a->removed || b->removed) continue;
      // The collider registered first becomes a, so a pair has the same key whichever way round
      // Bullet lists it. Orders 3 and 7 give 3 in the upper 32 bits and 7 in the lower.
      bool swapped = a->order > b->order;
      if (swapped) std::swap(a, b);
      const uint64_t key = (static_cast<uint64_t>(a->order) << 32) | b->order;
      // The first touching point found stands for the whole pair; further points of the same two
      // colliders are skipped.
      if (!currentKeys.insert(key).second) continue;
      TouchPair p;
      p.a = a;
      p.b = b;
      p.key = key;
      p.point = ToGlm(swapped ? pt.m_positionWorldOnB : pt.m_positionWorldOnA);
      // Normal from b towards a.
      p.normal = ToGlm(swapped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
      p.separation = pt.getDistance();
      current.push_back(p);
    }
  }
}

// Calls the components on the collider's own object, then those on its rigidbody's object if that
// is a different one. The components are copied into a list first, because a callback may add or
// remove some.
void PhysicsWorld::Impl::DeliverTrigger(Collider* self, Collider* other, bool enter) {
  auto send = [&](GameObject* g) {
    std::vector<Component*> list;
    for (auto& c : g->components()) list.push_back(c.get());
    for (Component* c : list) {
      if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
      if (enter)
        c->OnTriggerEnter(other);
      else
        c->OnTriggerExit(other);
    }
  };
  // A destroyed collider gets no enter, but an exit still goes through, so that what was entered
  // can be left.
  if (self->IsDestroyed() && enter) return;
  GameObject* g = self->gameObject();
  if (!g->IsDestroyed()) send(g);
  if (Rigidbody* r = self->slot_ ? self->slot_->owner : nullptr)
    if (r->gameObject() != g && !r->gameObject()->IsDestroyed()) send(r->gameObject());
}

void PhysicsWorld::Impl::DeliverCollision(Collider* self, Collider* other, const TouchPair& p, bool selfIsA) {
  Collision col;
  col.collider = other;
  col.thisCollider = self;
  col.gameObject = other->gameObject();
  col.transform = other->transform();
  col.rigidbody = other->slot_ ? other->slot_->owner : nullptr;
  auto velOf = [](ColliderSlot* s) {
    // The velocity from before the step is used because the solver has already changed the present
    // one. A ball falling at -5 onto a fixed floor sees a relative velocity of +5 upwards. Bodies
    // that are not dynamic count as still.
    return s && s->body && s->body->kind == Body::Kind::Dynamic ? ToGlm(s->body->preStepVelocity) : glm::vec3(0);
  };
  col.relativeVelocity = velOf(other->slot_) - velOf(self->slot_);
  ContactPoint cp;
  cp.point = p.point;
  // The pair's normal points from b to a, so it is turned for b; either way the receiver gets a
  // normal pointing from the other collider towards itself.
  cp.normal = selfIsA ? p.normal : -p.normal;
  cp.separation = p.separation;
  cp.thisCollider = self;
  cp.otherCollider = other;
  col.contacts.push_back(cp);
  GameObject* g = self->gameObject();
  std::vector<Component*> list;
  for (auto& c : g->components()) list.push_back(c.get());
  if (Rigidbody* r = self->slot_ ? self->slot_->owner : nullptr)
    if (r->gameObject() != g)
      for (auto& c : r->gameObject()->components()) list.push_back(c.get());
  for (Component* c : list)
    if (!c->IsDestroyed() && c->isActiveAndEnabled()) c->OnCollisionEnter(col);
}

// Delivers at once unless a dispatch is already running, in which case that loop reaches the new
// event before it ends.
void PhysicsWorld::Impl::QueueEvent(PendingEvent e) {
  events.push_back(e);
  if (!dispatching) DispatchEvents();
}

void PhysicsWorld::Impl::DispatchEvents() {
  if (dispatching) return;
  dispatching = true;
  for (size_t i = 0; i < events.size(); ++i) {
    // Taken by value and by index, because a callback can append to events and move its storage.
    // The size is read again on every turn, so appended events are handled too.
    PendingEvent e = events[i];
    switch (e.kind) {
      case PendingEvent::Kind::TriggerEnter:
        // A removed slot has a null collider, so this must come before it is used. The test is
        // repeated after the first delivery because that callback may have removed either side.
        if (e.a->removed || e.b->removed) break;
        DeliverTrigger(e.a->collider, e.b->collider, true);
        if (e.a->removed || e.b->removed) break;
        DeliverTrigger(e.b->collider, e.a->collider, true);
        break;
      case PendingEvent::Kind::TriggerExit:
        // Exits also go out when one side was just removed (its memory lives to frame end).
        if (e.ca && e.cb) {
          DeliverTrigger(e.ca, e.cb, false);
          DeliverTrigger(e.cb, e.ca, false);
        }
        break;
      case PendingEvent::Kind::CollisionEnter:
        if (e.a->removed || e.b->removed) break;
        DeliverCollision(e.a->collider, e.b->collider, e.pair, true);
        if (e.a->removed || e.b->removed) break;
        DeliverCollision(e.b->collider, e.a->collider, e.pair, false);
        break;
    }
  }
  events.clear();
  dispatching = false;
}

// A key found only in previous has ended, one found only in current has begun, and one in both
// raises no event. Exits are queued ahead of enters. Solid pairs that part raise nothing. Delivery
// is left to the caller.
void PhysicsWorld::Impl::DiffPairs() {
  // Exits: pairs touching before and not now.
  for (const TouchPair& p : previous) {
    if (currentKeys.count(p.key)) continue;
    // ForgetPairsOf has already dealt with the pairs of a removed collider.
    if (p.a->removed || p.b->removed) continue;
    if (p.trigger) {
      PendingEvent e;
      e.kind = PendingEvent::Kind::TriggerExit;
      e.a = p.a;
      e.b = p.b;
      e.ca = p.a->collider;
      e.cb = p.b->collider;
      events.push_back(e);
    }
  }
  std::unordered_set<uint64_t> prevKeys;
  for (const TouchPair& p : previous) prevKeys.insert(p.key);
  for (TouchPair& p : current) {
    p.trigger = p.a->collider->isTrigger() || p.b->collider->isTrigger();
    if (prevKeys.count(p.key)) {
      // Keep the kind the pair started with, so its exit matches its enter.
      for (const TouchPair& q : previous)
        if (q.key == p.key) {
          p.trigger = q.trigger;
          break;
        }
      continue;
    }
    PendingEvent e;
    e.kind = p.trigger ? PendingEvent::Kind::TriggerEnter : PendingEvent::Kind::CollisionEnter;
    e.a = p.a;
    e.b = p.b;
    e.pair = p;
    events.push_back(e);
  }
  previous = current;
}

// Finds another enabled, solid collider of the same dynamic rigidbody. It asks OwnerOf and not the
// slot's stored owner, because a collider just added may not have been bound yet.
ColliderSlot* PhysicsWorld::Impl::SiblingOf(ColliderSlot* s) const {
  Rigidbody* r = s->owner;
  if (!r || !r->slot_ || r->slot_->removed || r->isKinematic()) return nullptr;
  for (const auto& t : colliders)
    if (t.get() != s && !t->removed && t->collider && !t->collider->isTrigger() &&
        t->collider->isActiveAndEnabled() && OwnerOf(t->collider) == r)
      return t.get();
  return nullptr;
}

void PhysicsWorld::Impl::ForgetPairsOf(ColliderSlot* s) {
  // A body that swaps one collider for another (a ball changing its collider group) stays
  // inside the triggers it is in: the pair passes to the sibling, and the next step's diff
  // decides whether it still touches.
  ColliderSlot* sibling = s->collider && !s->collider->isTrigger() ? SiblingOf(s) : nullptr;
  for (size_t i = 0; i < previous.size();) {
    TouchPair& p = previous[i];
    if ((p.a == s || p.b == s) && p.trigger && sibling) {
      ColliderSlot* keep = p.a == s ? p.b : p.a;
      ColliderSlot* a = keep, *b = sibling;
      if (a->order > b->order) std::swap(a, b);
      const uint64_t key = (static_cast<uint64_t>(a->order) << 32) | b->order;
      bool exists = false;
      for (const TouchPair& q : previous) exists = exists || q.key == key;
      // The pair is renamed to the sibling without an event. If the sibling already has a pair
      // with this trigger, the old pair ends below with an exit of its own.
      if (!exists) {
        p.a = a;
        p.b = b;
        p.key = key;
        ++i;
        continue;
      }
    }
    if (p.a == s || p.b == s) {
      if (p.trigger) {
        PendingEvent e;
        // The collider pointers are stored in the event now, because RemoveCollider clears
        // s->collider right after this call and the event may be delivered later.
        e.kind = PendingEvent::Kind::TriggerExit;
        e.a = p.a;
        e.b = p.b;
        e.ca = p.a->collider;
        e.cb = p.b->collider;
        events.push_back(e);
      }
      previous.erase(previous.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  // During a step or a dispatch the exits stay queued, and Step or the running loop sends them. At
  // other times they go out before this returns, so callbacks can run inside a removal.
  if (!dispatching && !stepping) DispatchEvents();
}

// ---- registration ------------------------------------------------------------------------

void PhysicsWorld::Impl::AddCollider(Collider* c) {
  if (c->slot_) return;
  auto s = std::make_unique<ColliderSlot>();
  s->collider = c;
  // The number only goes up and is not reused, so a new collider cannot be mistaken for an old one
  // in a pair key.
  s->order = ++nextOrder;
  c->slot_ = s.get();
  colliders.push_back(std::move(s));
  structureDirty = true;
}

// The order matters: ForgetPairsOf still needs s->collider, so that is cleared last, and it may
// run callbacks, so the slot is already unbound and marked removed by then. The record itself
// stays until SyncStructure erases it.
void PhysicsWorld::Impl::RemoveCollider(Collider* c) {
  ColliderSlot* s = c->slot_;
  if (!s) return;
  c->slot_ = nullptr;
  Unbind(s);
  s->removed = true;
  ForgetPairsOf(s);
  s->collider = nullptr;
  structureDirty = true;
}

void PhysicsWorld::Impl::AddRigidbody(Rigidbody* r) {
  if (r->slot_) return;
  auto s = std::make_unique<BodySlot>();
  s->rigidbody = r;
  r->slot_ = s.get();
  rigidbodies.push_back(std::move(s));
  structureDirty = true;
}

void PhysicsWorld::Impl::RemoveRigidbody(Rigidbody* r) {
  BodySlot* bs = r->slot_;
  if (!bs) return;
  if (Body* b = bs->body) {
    // Keeps the motion in the component, so that EnsureDynamicBody can take it up if the rigidbody
    // is registered again.
    r->velocity_ = ToGlm(b->rb->getLinearVelocity());
    r->angularVelocity_ = ToGlm(b->rb->getAngularVelocity());
    // With their body pointer cleared, the loop below does not have Unbind rebuild a compound that
    // is already gone.
    for (ColliderSlot* s : b->children) s->body = nullptr;
    b->children.clear();
    RemoveFromWorld(b);
    std::erase_if(bodies, [b](const std::unique_ptr<Body>& p) { return p.get() == b; });
    bs->body = nullptr;
  }
  // Colliders that followed it rebind as static or to another body.
  for (auto& s : colliders)
    if (!s->removed && s->owner == r) {
      Unbind(s.get());
      s->owner = nullptr;
    }
  r->slot_ = nullptr;
  bs->removed = true;
  bs->rigidbody = nullptr;
  structureDirty = true;
}

// While stepping is set, exits from removed colliders wait in the queue. The callbacks come last,
// when poses are written back and previous holds the new pairs.
void PhysicsWorld::Impl::Step(float dt) {
  stepping = true;
  SyncTransforms();
  // Read after SyncTransforms, so bodies it has just made are included, and before the solver
  // changes the velocities.
  for (auto& up : bodies)
    if (up->kind == Body::Kind::Dynamic) up->preStepVelocity = up->rb->getLinearVelocity();
  // With 0 substeps Bullet takes a single step of exactly dt and carries no leftover time into the
  // next call.
  world.stepSimulation(dt, 0, dt);
  WriteBack();
  CollectPairs();
  DiffPairs();
  stepping = false;
  DispatchEvents();
}

// ---- PhysicsWorld ------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : settings_(settings), impl_(std::make_unique<Impl>(this)) {
  // The current engine may just have gained this world, so the cached answer is dropped and looked
  // up again.
  gCachedWorld = nullptr;
  gCachedEngine = nullptr;
}

PhysicsWorld::~PhysicsWorld() {
  impl_.reset();
  gCachedWorld = nullptr;
  gCachedEngine = nullptr;
}

// Returns null when there is no engine or the engine has no physics world. A miss is not
// remembered, so a world installed later is found; a hit is reused until the engine changes or a
// world is made or destroyed.
PhysicsWorld* PhysicsWorld::Current() {
  if (!Engine::HasCurrent()) return nullptr;
  const Engine* e = &Engine::Current();
  if (e == gCachedEngine && gCachedWorld) return gCachedWorld;
  gCachedWorld = e->GetSubsystem<PhysicsWorld>();
  gCachedEngine = gCachedWorld ? e : nullptr;
  return gCachedWorld;
}

void PhysicsWorld::OnPhysicsStep(float dt) {
  if (dt <= 0) return;
  // These two settings are copied before each step, so a change to them takes effect at the next
  // one. gDeactivationTime is a Bullet global, shared by every world in the process.
  impl_->world.getSolverInfo().m_restitutionVelocityThreshold = settings_.bounceThreshold;
  gDeactivationTime = settings_.sleepTime;
  impl_->Step(dt);
  ++stepCount_;
}

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
// Counts the pairs kept from the last comparison, less those that removals have dropped since.
int PhysicsWorld::touchingPairCount() const { return static_cast<int>(impl_->previous.size()); }

PhysicsWorld* InstallPhysics(Engine& engine) {
  if (auto* w = engine.GetSubsystem<PhysicsWorld>()) return w;
  return engine.AddSubsystem<PhysicsWorld>();
}

}  // namespace engine
