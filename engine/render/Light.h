#pragma once
// The scene's directional light (the first enabled one is used). It shines along its object's
// forward axis; `shadows` Soft filters the shadow map (percentage-closer filtering).
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  glm::vec4 color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 0.6f;
  float shadowBias = 0.0015f;

  glm::vec3 direction() const;  // where the light travels

  static Light* main();
  void OnEnable() override;
  void OnDisable() override;
  ~Light() override;
};

}  // namespace engine
