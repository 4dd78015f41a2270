#pragma once
// How a mesh is drawn: a colour (with alpha), an optional texture, and whether it blends.
// Opaque materials draw first (render queue below 2500), then transparent ones back to front.
// A material whose colour alpha is below 1 blends even when `transparent` is false, so
// course pieces can be faded out by their colour alone; at alpha 0 they are not drawn.
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <memory>

namespace engine {

namespace RenderQueue {
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int AlphaTest = 2450;
constexpr int Transparent = 3000;
constexpr int Overlay = 4000;
}  // namespace RenderQueue

struct Material {
  glm::vec4 color{1, 1, 1, 1};
  std::shared_ptr<Texture> texture;
  glm::vec2 textureScale{1, 1};
  glm::vec2 textureOffset{0, 0};
  bool transparent = false;
  // -1: Geometry for opaque materials, Transparent for blended ones.
  int renderQueue = -1;
  bool unlit = false;        // colour and texture only, no light, shadow or fog
  bool doubleSided = false;  // draw back faces too
  float specular = 0.0f;     // strength of a soft highlight (0: matte)

  bool blends() const { return transparent || color.a < 0.999f; }
  int queue() const {
    if (renderQueue >= 0) return renderQueue;
    return blends() ? RenderQueue::Transparent : RenderQueue::Geometry;
  }
};

}  // namespace engine
