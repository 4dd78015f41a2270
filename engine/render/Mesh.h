#pragma once
// Triangle meshes: the built-in primitives (sizes as the course content expects: a unit cube,
// a sphere of radius 0.5, a cylinder and a capsule 2 high with radius 0.5, a 10 x 10 plane
// facing +Y, a unit quad facing -Z) and meshes made from vertex and index arrays.
//
// Front faces wind clockwise when seen from the front (the world is left-handed).
#include "engine/render/GpuResource.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Vertex {
  glm::vec3 position{0};
  glm::vec3 normal{0, 1, 0};
  glm::vec2 uv{0};
};

struct Bounds {
  glm::vec3 min{0}, max{0};
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 extents() const { return (max - min) * 0.5f; }
  void Encapsulate(const glm::vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  // Bounds of this box after the transform `m`.
  Bounds Transformed(const glm::mat4& m) const;
};

enum class PrimitiveType { Cube, Sphere, Cylinder, Capsule, Plane, Quad };

class Mesh {
 public:
  std::string name;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;

  static std::shared_ptr<Mesh> Primitive(PrimitiveType type);
  // "cube", "sphere", "cylinder", "capsule", "plane", "quad" (case-insensitive).
  static std::shared_ptr<Mesh> Primitive(std::string_view name);
  static std::optional<PrimitiveType> ParsePrimitive(std::string_view name);
  static const char* PrimitiveName(PrimitiveType type);

  // A mesh from arrays. Without normals they are computed from the winding (smooth where
  // vertices are shared). With normals, each triangle's winding is put to agree with them,
  // so generated pieces draw the right way round whatever order their maker used.
  static std::shared_ptr<Mesh> FromArrays(std::vector<glm::vec3> positions,
                                          std::vector<uint32_t> indices,
                                          std::vector<glm::vec3> normals = {},
                                          std::vector<glm::vec2> uvs = {});

  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }
  // Call after editing vertices or indices.
  void MarkChanged();
  unsigned version() const { return version_; }
  bool valid() const;

  // The primitive this mesh was made as, if any (so templates can be written back).
  std::optional<PrimitiveType> primitive;

  mutable std::unique_ptr<GpuResource> gpu;

 private:
  Bounds bounds_;
  unsigned version_ = 1;
};

}  // namespace engine
