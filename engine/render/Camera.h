#pragma once
// A view into the scene. Cameras draw in `depth` order (lower first) into their normalized
// viewport `rect` (origin bottom-left). Screen points are pixels from the bottom-left corner.
#include "engine/core/Component.h"
#include "engine/render/Screen.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

struct Ray {
  glm::vec3 origin{0};
  glm::vec3 direction{0, 0, 1};
  glm::vec3 GetPoint(float d) const { return origin + direction * d; }
};

class Camera : public Component {
 public:
  bool orthographic = false;
  float fieldOfView = 60.0f;  // vertical, degrees
  float orthographicSize = 5.0f;  // half the view height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  glm::vec4 rect{0, 0, 1, 1};  // x, y, width, height, normalized
  float depth = 0.0f;
  uint32_t cullingMask = 0xffffffffu;  // layers drawn

  // Viewport in screen pixels (x, y, width, height).
  glm::vec4 pixelRect() const;
  float aspect() const;
  glm::mat4 worldToCameraMatrix() const;
  glm::mat4 projectionMatrix() const;
  glm::mat4 viewProjection() const { return projectionMatrix() * worldToCameraMatrix(); }

  // x, y in screen pixels; z the distance in front of the camera in world units.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  // z: distance in front of the camera.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  Ray ScreenPointToRay(const glm::vec2& screen) const;

  // The enabled camera tagged "MainCamera", else the enabled camera of lowest depth.
  static Camera* main();
  // Enabled cameras on active objects, by depth (stable).
  static std::vector<Camera*> allCameras();

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;
};

}  // namespace engine
