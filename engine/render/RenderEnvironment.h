#pragma once
// The look of a scene's surroundings: sky gradient, ambient light and fog. Put one on an object
// of a scene; the renderer uses the one in the active scene (else any loaded one, else the
// defaults). Cameras that clear to Skybox draw the sky gradient.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace engine {

enum class FogMode { Linear, Exponential };

struct EnvironmentSettings {
  glm::vec4 skyColor{0.42f, 0.68f, 0.93f, 1.0f};      // straight up
  glm::vec4 horizonColor{0.80f, 0.90f, 0.97f, 1.0f};  // at the horizon
  glm::vec4 groundColor{0.45f, 0.50f, 0.45f, 1.0f};   // below the horizon
  glm::vec4 ambientColor{0.42f, 0.45f, 0.52f, 1.0f};
  bool fog = false;
  glm::vec4 fogColor{0.80f, 0.90f, 0.97f, 1.0f};
  FogMode fogMode = FogMode::Linear;
  float fogStart = 30.0f;
  float fogEnd = 120.0f;
  float fogDensity = 0.01f;
};

class RenderEnvironment : public Component {
 public:
  EnvironmentSettings settings;

  // The settings in force: the active scene's environment, else any, else defaults.
  static EnvironmentSettings Current();

  void OnEnable() override;
  void OnDisable() override;
  ~RenderEnvironment() override;
};

// Quality switches the renderer reads every frame.
struct QualitySettings {
  static bool shadows();
  static void SetShadows(bool on);
  // 0 (off), 2, 4 or 8 samples; others are rounded down to the nearest of those.
  static int antiAliasing();
  static void SetAntiAliasing(int samples);
  static int shadowResolution();
  static void SetShadowResolution(int pixels);
};

}  // namespace engine
