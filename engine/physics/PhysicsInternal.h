#pragma once
// Private to engine/physics: the records that tie components to Bullet objects.
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <memory>
#include <optional>
#include <vector>

namespace engine {

struct Body;

struct ColliderSlot {
  Collider* collider = nullptr;
  uint32_t order = 0;  // registration order, for stable results
  Body* body = nullptr;
  int child = -1;  // index among a dynamic body's compound children
  Rigidbody* owner = nullptr;
  bool removed = false;
  bool shapeDirty = true;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  std::vector<btVector3> meshVertices;
  std::vector<int> meshIndices;
  std::shared_ptr<btTriangleInfoMap> edgeInfo;  // read only once made; shared by equal meshes
  glm::vec3 builtScale{1.0f};
  float minExtent = 0.1f;  // smallest half size, for continuous detection
};

struct Body {
  enum class Kind { Static, Kinematic, Dynamic };
  Kind kind = Kind::Static;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;  // dynamic bodies
  std::vector<ColliderSlot*> children;        // dynamic: compound children in order
  ColliderSlot* single = nullptr;             // static/kinematic: the one collider
  Rigidbody* rigidbody = nullptr;             // dynamic: the component; kinematic: owner, if any
  // Static/kinematic: the collider's object (its layer and transform), kept so that the pass
  // over every body before each step and query reads it without going through the collider.
  GameObject* object = nullptr;
  bool trigger = false;
  bool inWorld = false;
  bool follower = false;  // kinematic body made for a trigger or a collider of a kinematic rigidbody
  int layer = 0;
  uint64_t syncedVersion = ~0ull;
  glm::vec3 syncedScale{1.0f};
  btVector3 preStepVelocity{0, 0, 0};
};

struct BodySlot {
  Rigidbody* rigidbody = nullptr;
  Body* body = nullptr;  // dynamic only
  bool removed = false;
  std::optional<glm::vec3> movePosition;
  std::optional<glm::quat> moveRotation;
};

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace engine
