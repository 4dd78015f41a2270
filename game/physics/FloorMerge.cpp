#include "game/physics/FloorMerge.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/physics/obstacles/Obstacles.h"
#include "game/physics/zones/Zones.h"

#include <map>
#include <optional>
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

// The merged floor is a shell of triangles, not solid boxes: a sphere that gets past a face
// from inside rests on the face opposite. The undersides of the box pieces are such faces: a
// ball on the course never meets them from below, but a fresh ball starts half sunk into the
// floor (the tee lies on the surface), and the settle cast under it would find the underside
// and put the ball inside the floor. So faces of a box piece that look downward away from its
// centre are dropped; the top and the sides stay. Mesh pieces keep all their triangles.
void DropUndersides(engine::MeshCollider& mesh, std::vector<int>& trianglePiece,
                    const std::vector<engine::Collider*>& pieces) {
  std::vector<std::optional<glm::vec3>> centre(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i)
    if (auto* box = dynamic_cast<engine::BoxCollider*>(pieces[i]))
      centre[i] = glm::vec3(box->transform()->localToWorldMatrix() * glm::vec4(box->center(), 1.0f));
  const glm::mat4 toWorld = mesh.transform()->localToWorldMatrix();
  const std::vector<uint32_t>& idx = mesh.indices();
  std::vector<glm::vec3> w;
  w.reserve(mesh.vertices().size());
  for (const glm::vec3& p : mesh.vertices()) w.emplace_back(toWorld * glm::vec4(p, 1.0f));
  std::vector<uint32_t> kept;
  std::vector<int> keptPiece;
  for (size_t t = 0; t * 3 + 2 < idx.size(); ++t) {
    const int piece = t < trianglePiece.size() ? trianglePiece[t] : -1;
    if (piece >= 0 && static_cast<size_t>(piece) < centre.size() && centre[piece]) {
      const glm::vec3 a = w[idx[t * 3]], b = w[idx[t * 3 + 1]], c = w[idx[t * 3 + 2]];
      glm::vec3 n = glm::cross(b - a, c - a);
      const float len = glm::length(n);
      if (len > 0) {
        n /= len;
        if (glm::dot(n, (a + b + c) / 3.0f - *centre[piece]) < 0) n = -n;  // outward, whatever the winding
        if (n.y < -0.5f) continue;
      }
    }
    kept.insert(kept.end(), {idx[t * 3], idx[t * 3 + 1], idx[t * 3 + 2]});
    keptPiece.push_back(piece);
  }
  if (kept.size() == idx.size()) return;
  mesh.SetMesh(std::vector<glm::vec3>(mesh.vertices()), std::move(kept));
  trianglePiece = std::move(keptPiece);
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
    auto* info = holder->AddComponent<MergedFloor>();
    engine::MeshCollider* mesh = engine::MergeIntoMeshCollider(holder, list, true, &info->trianglePiece);
    if (!mesh) {
      engine::Object::Destroy(holder);
      continue;
    }
    DropUndersides(*mesh, info->trianglePiece, list);
    for (engine::Collider* c : list) info->pieces.emplace_back(c->gameObject());
    merged += static_cast<int>(list.size());
  }
  KLOG_DEBUG("physics", "merged {} floor colliders under '{}'", merged, root.name);
  return merged;
}

engine::GameObject* MergedFloor::PieceOfTriangle(int triangle) const {
  if (triangle < 0 || static_cast<size_t>(triangle) >= trianglePiece.size()) return nullptr;
  const int piece = trianglePiece[static_cast<size_t>(triangle)];
  if (piece < 0 || static_cast<size_t>(piece) >= pieces.size()) return nullptr;
  return pieces[static_cast<size_t>(piece)].Get();
}

}  // namespace kelvo
