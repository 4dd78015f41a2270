#pragma once
// Merges a hole's static floor colliders (layer 9) into one triangle mesh per material, with
// internal-edge information, so a ball crossing from one floor piece to the next is not
// knocked by the joint. Colliders that move (on a rigid body, a door, a rotating or switching
// segment, a crate) or whose material a zone swaps stay as they are. Call once after the
// course is built (the hole controller's preparation is the place: the builder's own
// children are its records, so the merged objects go under `holderParent`, by default the
// course root). Returns how many colliders were merged.
#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <vector>

namespace kelvo {

constexpr int kFloorLayer = 9;

int MergeFloorColliders(engine::GameObject& courseRoot, engine::GameObject* holderParent = nullptr);

// On each merged floor object: which floor piece every triangle of its collider came from, so
// a query that hits the merged floor can still name the piece (the ball camera fades the
// course object it belongs to).
class MergedFloor : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> pieces;  // the objects of the merged colliders
  std::vector<int> trianglePiece;                       // per triangle: index into `pieces`

  // The piece of a triangle index from a query hit; nullptr when out of range or gone.
  engine::GameObject* PieceOfTriangle(int triangle) const;
};

}  // namespace kelvo
