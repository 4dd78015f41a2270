#pragma once
// What a collision-enter event tells each side about the other.
#include <glm/glm.hpp>

#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // points from the other collider towards this one
  float separation = 0.0f;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  Collider* collider = nullptr;        // the other collider
  Rigidbody* rigidbody = nullptr;      // the other collider's rigid body, if any
  GameObject* gameObject = nullptr;    // the other collider's object
  Transform* transform = nullptr;
  Collider* thisCollider = nullptr;
  glm::vec3 relativeVelocity{0.0f};    // other minus this, at the first contact
  std::vector<ContactPoint> contacts;
};

}  // namespace engine
