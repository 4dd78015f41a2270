#pragma once
// Private to engine/physics: the Bullet world behind PhysicsWorld.
#include "engine/physics/PhysicsInternal.h"

#include <array>
#include <unordered_set>

namespace engine {

struct TouchPair {
  ColliderSlot* a = nullptr;  // lower registration order
  ColliderSlot* b = nullptr;
  uint64_t key = 0;
  bool trigger = false;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // from b towards a
  float separation = 0.0f;
};

struct PendingEvent {
  enum class Kind { TriggerEnter, TriggerExit, CollisionEnter };
  Kind kind = Kind::TriggerEnter;
  ColliderSlot* a = nullptr;
  ColliderSlot* b = nullptr;
  Collider* ca = nullptr;  // exits keep the components, as a side may be gone already
  Collider* cb = nullptr;
  TouchPair pair;
};

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld* owner);
  ~Impl();

  struct Filter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  };

  bool LayersCollide(int a, int b) const;
  void AddToWorld(Body* b);
  void RemoveFromWorld(Body* b);
  void ApplyBodyOptions(Body* b);
  void BuildShape(ColliderSlot* s, const glm::vec3& scale);
  Rigidbody* OwnerOf(Collider* c) const;
  void Bind(ColliderSlot* s);
  void Unbind(ColliderSlot* s);
  Body* EnsureDynamicBody(BodySlot* bs);
  void RebuildCompound(Body* b);
  void SyncStructure();
  void SyncTransforms();
  void WriteBack();
  void CollectPairs();
  void DiffPairs();
  void ForgetPairsOf(ColliderSlot* s);
  ColliderSlot* SiblingOf(ColliderSlot* s) const;
  void QueueEvent(PendingEvent e);
  void DispatchEvents();
  void DeliverTrigger(Collider* self, Collider* other, bool enter);
  void DeliverCollision(Collider* self, Collider* other, const TouchPair& p, bool selfIsA);
  void Step(float dt);

  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddRigidbody(Rigidbody* r);
  void RemoveRigidbody(Rigidbody* r);
  void MarkDirty() { structureDirty = true; }
  // Re-evaluates pairs of every body (after the collision matrix changed).
  void RefreshAllPairs();

  PhysicsWorld* owner;
  // Pools of a few hundred contact manifolds and pair algorithms, more than a hole keeps at
  // once (beyond them Bullet takes memory from the heap, the same objects either way): the
  // default 4096 of each cost a world's making more than a short hole's play.
  btDefaultCollisionConfiguration config{PoolSizes()};
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  Filter filter;
  std::array<uint32_t, 32> ignore{};

  std::vector<std::unique_ptr<ColliderSlot>> colliders;
  std::vector<std::unique_ptr<BodySlot>> rigidbodies;
  std::vector<std::unique_ptr<Body>> bodies;
  uint32_t nextOrder = 0;
  bool structureDirty = false;
  bool dispatching = false;
  bool stepping = false;

  std::vector<TouchPair> previous;
  std::vector<TouchPair> current;
  std::unordered_set<uint64_t> currentKeys;
  std::vector<PendingEvent> events;
};

}  // namespace engine
