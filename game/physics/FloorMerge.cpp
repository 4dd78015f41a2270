#include "game/physics/FloorMerge.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/physics/obstacles/Obstacles.h"
#include "game/physics/zones/Zones.h"

#include <map>
#include <set>
#include <tuple>

namespace kelvo {

namespace {

bool Moves(const engine::GameObject* g) {
  for (const engine::Transform* t = g->transform(); t; t = t->parent()) {
    const engine::GameObject* o = t->gameObject();
    if (o->GetComponent<engine::Rigidbody>() || o->GetComponent<RotoSegment>() || o->GetComponent<SwitchSegment>() ||
        o->GetComponent<Crate>())
      return true;
  }
  return false;
}

using MaterialKey = std::tuple<std::string, float, float, float, float, int, int>;

MaterialKey KeyOf(const engine::PhysicsMaterial& m) {
  return {m.name, m.dynamicFriction, m.staticFriction, m.bounciness, m.rollingFriction,
          static_cast<int>(m.frictionCombine), static_cast<int>(m.bounceCombine)};
}

}  // namespace

int MergeFloorColliders(engine::GameObject& root, engine::GameObject* holderParent) {
  std::set<const engine::Collider*> keep;
  for (ChangeColliderArea* z : root.GetComponentsInChildren<ChangeColliderArea>())
    if (engine::Collider* c = z->targetMeshCollider.Get()) keep.insert(c);
  for (AutoDoor* d : root.GetComponentsInChildren<AutoDoor>())
    if (engine::GameObject* p = d->doorPiece.Get())
      for (engine::Collider* c : p->GetComponentsInChildren<engine::Collider>()) keep.insert(c);
  std::map<MaterialKey, std::vector<engine::Collider*>> groups;
  std::vector<MaterialKey> order;
  for (engine::Collider* c : root.GetComponentsInChildren<engine::Collider>()) {
    if (c->isTrigger() || !c->isActiveAndEnabled() || c->layer() != kFloorLayer || keep.count(c)) continue;
    if (c->kind() != engine::Collider::Kind::Box && c->kind() != engine::Collider::Kind::Mesh) continue;
    if (Moves(c->gameObject())) continue;
    const MaterialKey k = KeyOf(c->materialValues());
    if (!groups.count(k)) order.push_back(k);
    groups[k].push_back(c);
  }
  int merged = 0;
  for (const MaterialKey& k : order) {
    auto& list = groups[k];
    if (list.size() < 2) continue;
    engine::GameObject* holder =
        engine::GameObject::Create("MergedFloor", (holderParent ? holderParent : &root)->transform());
    holder->layer = kFloorLayer;
    if (engine::MergeIntoMeshCollider(holder, list)) merged += static_cast<int>(list.size());
  }
  KLOG_DEBUG("physics", "merged {} floor colliders under '{}'", merged, root.name);
  return merged;
}

}  // namespace kelvo
