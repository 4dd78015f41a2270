#pragma once
// Merges a hole's static floor colliders (layer 9) into one triangle mesh per material, with
// internal-edge information, so a ball crossing from one floor piece to the next is not
// knocked by the joint. Colliders that move (on a rigid body, a door, a rotating or switching
// segment, a crate) or whose material a zone swaps stay as they are. Call once after the
// course is built (the hole controller's preparation is the place: the builder's own
// children are its records, so the merged objects go under `holderParent`, by default the
// course root). Returns how many colliders were merged.
namespace engine {
class GameObject;
}

namespace kelvo {

constexpr int kFloorLayer = 9;

int MergeFloorColliders(engine::GameObject& courseRoot, engine::GameObject* holderParent = nullptr);

}  // namespace kelvo
