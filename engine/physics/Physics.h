#pragma once
// Scene queries and world settings of the current engine's physics world. Layer masks are
// bit sets of layers 0-31; a query only sees enabled colliders on layers in its mask.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class Engine;
class PhysicsWorld;

constexpr int kAllLayers = -1;
constexpr int kIgnoreRaycastLayer = 2;
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

struct RaycastHit {
  Collider* collider = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
  int triangleIndex = -1;
  Rigidbody* rigidbody() const;
};

struct Physics {
  static glm::vec3 gravity();
  static void SetGravity(const glm::vec3& g);

  // Layer pairs that never collide (and whose triggers do not fire).
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);

  // Every collider the sphere runs into while moving from origin along direction over
  // maxDistance, each once (its first hit), sorted by distance. Colliders the sphere
  // already overlaps at the start are left out: a sweep reports what lies ahead.
  // Triggers are included when queryTriggers is set.
  static std::vector<RaycastHit> SphereCastAll(const glm::vec3& origin, float radius,
                                               const glm::vec3& direction, float maxDistance,
                                               int layerMask = kDefaultRaycastLayers,
                                               bool queryTriggers = false);
  static bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                         RaycastHit& hit, float maxDistance, int layerMask = kDefaultRaycastLayers,
                         bool queryTriggers = false);
  // Colliders that overlap the sphere, in a stable order (registration order).
  static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                              int layerMask = kAllLayers, bool queryTriggers = true);
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                      float maxDistance, int layerMask = kDefaultRaycastLayers,
                      bool queryTriggers = false);
  static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, int layerMask = kDefaultRaycastLayers,
                                            bool queryTriggers = false);

  // Pushes Transform changes made since the last step into the world (queries do it too).
  static void SyncTransforms();
};

// Adds the physics world to an engine (once); returns it.
PhysicsWorld* InstallPhysics(Engine& engine);

// Registers Rigidbody, BoxCollider, SphereCollider, CapsuleCollider and MeshCollider with
// the component registry (see content/CoursePrefabs/README-components.md).
void RegisterPhysicsComponents();

}  // namespace engine
