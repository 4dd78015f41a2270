#pragma once
// Draws a mesh with its materials at its object's transform. One material draws the whole
// mesh; further materials draw it again on top (as layered passes). `seeThrough` draws the
// object's silhouette in `seeThroughColor` wherever other geometry hides it, so a ball stays
// visible behind walls.
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <vector>

namespace engine {

class MeshRenderer : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  std::vector<Material> materials{Material{}};
  bool castShadows = true;
  bool receiveShadows = true;
  bool seeThrough = false;
  glm::vec4 seeThroughColor{1.0f, 1.0f, 1.0f, 0.55f};

  // The first material (made if there is none).
  Material& material();
  void SetColor(const glm::vec4& c);

  // World-space bounds of the mesh (empty box at the position when there is no mesh).
  Bounds worldBounds() const;

  // Every enabled renderer on an active object, in the order they were enabled.
  static const std::vector<MeshRenderer*>& All();

  void OnEnable() override;
  void OnDisable() override;
  ~MeshRenderer() override;
};

}  // namespace engine
