#pragma once
// A root of UI drawn over the 3D views in screen space. Root canvases draw in `sortingOrder`
// (then creation) order, their objects in hierarchy order. The scaler decides how canvas
// units map to pixels; a group fades and blocks its whole subtree.
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace engine {

class Canvas final : public Component {
 public:
  int sortingOrder = 0;

  float scaleFactor() const;
  RectTransform* rectTransform() const;
  // Root canvases on active objects, in drawing order.
  static std::vector<Canvas*> RootCanvases();
  // Lays out every canvas now (the event system does it each frame).
  static void ForceUpdateCanvases();
  bool isRootCanvas() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  ~Canvas() override;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler final : public Component {
 public:
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  glm::vec2 referenceResolution{1080, 1920};
  // 0 matches the width, 1 the height, between blends them (in log space).
  float matchWidthOrHeight = 0.0f;
  float scaleFactor = 1.0f;  // ConstantPixelSize

  float ComputeScale(float screenWidth, float screenHeight) const;
};

class CanvasGroup final : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Products up the hierarchy (stopping below a group that ignores its parents).
  static float EffectiveAlpha(const GameObject* g);
  static bool EffectiveInteractable(const GameObject* g);
  static bool EffectiveBlocksRaycasts(const GameObject* g);
};

// Children of this rectangle are clipped to it (drawing and touches).
class RectMask2D : public Component {};

}  // namespace engine
