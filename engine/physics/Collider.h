#pragma once
// Collision shapes. A collider belongs to the nearest enabled Rigidbody on its object or
// above it; without one it is static and follows its Transform (moves are noticed through
// Transform::version()). Disabling a collider (or its object) takes it out of the world.
#include "engine/core/Component.h"
#include "engine/physics/PhysicsMaterial.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class Rigidbody;
struct ColliderSlot;  // the physics world's record of this collider

struct PhysicsBounds {  // named apart from the renderer's Bounds, so both headers mix
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return max - min; }
  bool Contains(const glm::vec3& p) const {
    return glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max));
  }
};

class Collider : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh };
  ~Collider() override;

  virtual Kind kind() const = 0;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);

  // The material this collider uses (shared; nullptr means the default material).
  const PhysicsMaterialPtr& sharedMaterial() const { return material_; }
  void SetSharedMaterial(PhysicsMaterialPtr m);
  // The collider's own material: copies a shared one on first use, like an instance.
  PhysicsMaterial& material();
  const PhysicsMaterial& materialValues() const {
    return material_ ? *material_ : DefaultPhysicsMaterial();
  }

  glm::vec3 center() const { return center_; }
  void SetCenter(const glm::vec3& c);

  int layer() const;
  // World-space box around the collider.
  PhysicsBounds bounds() const;
  // The rigid body this collider moves with, or nullptr for a static collider.
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

  // Tells the physics world that the shape changed (sizes, mesh).
  void MarkShapeDirty();

  ColliderSlot* slot_ = nullptr;  // owned by the physics world

 protected:
  bool isTrigger_ = false;
  glm::vec3 center_{0.0f};
  PhysicsMaterialPtr material_;
};

class BoxCollider : public Collider {
 public:
  Kind kind() const override { return Kind::Box; }
  glm::vec3 size() const { return size_; }
  void SetSize(const glm::vec3& s);

 private:
  glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
 public:
  Kind kind() const override { return Kind::Sphere; }
  float radius() const { return radius_; }
  void SetRadius(float r);

 private:
  float radius_ = 0.5f;
};

// A capsule along a local axis (0 = X, 1 = Y, 2 = Z); height includes both caps.
class CapsuleCollider : public Collider {
 public:
  Kind kind() const override { return Kind::Capsule; }
  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }
  void SetHeight(float h);
  int direction() const { return direction_; }
  void SetDirection(int axis);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// A triangle mesh in the object's local space. Static or kinematic only, unless `convex`
// (then its convex hull is used and it may sit on a dynamic body). With smoothEdges the
// mesh carries internal-edge information, so a ball crossing from one triangle to the next
// (for example between merged floor pieces) is not knocked by the shared edge.
class MeshCollider : public Collider {
 public:
  Kind kind() const override { return Kind::Mesh; }
  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  // Replaces the mesh. Indices are triangles (3 per face); bad indices drop their triangle.
  void SetMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices);
  // Appends triangles given in this object's local space.
  void AppendMesh(const std::vector<glm::vec3>& vertices, const std::vector<uint32_t>& indices);
  bool convex() const { return convex_; }
  void SetConvex(bool c);
  bool smoothEdges() const { return smoothEdges_; }
  void SetSmoothEdges(bool s);

 private:
  std::vector<glm::vec3> vertices_;
  std::vector<uint32_t> indices_;
  bool convex_ = false;
  bool smoothEdges_ = true;
};

// Box corners of a unit box scaled by `size` around `center`, as 12 triangles.
void BoxTriangles(const glm::vec3& center, const glm::vec3& size, std::vector<glm::vec3>& vertices,
                  std::vector<uint32_t>& indices);

// Merges the given static colliders (boxes and meshes) into one mesh collider on `owner`,
// with internal-edge information, and disables the sources. Triangles are converted into
// owner's local space. The new collider takes the first source's material and trigger flag;
// callers group sources by layer and material. Returns nullptr when nothing was merged.
// `triangleSources`, when given, receives for every triangle of the merged mesh the index in
// `sources` of the collider it came from (a query's triangle index maps back to its piece).
MeshCollider* MergeIntoMeshCollider(GameObject* owner, const std::vector<Collider*>& sources,
                                    bool disableSources = true, std::vector<int>* triangleSources = nullptr);

}  // namespace engine
