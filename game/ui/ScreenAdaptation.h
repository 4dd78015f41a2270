#pragma once
// Components that fit cameras and canvases to the device's screen shape and safe area.
#include "engine/base/Object.h"
#include "engine/core/Component.h"

namespace engine {
class RectTransform;
}

namespace kelvo {

// Widens the camera's vertical field of view on screens taller than the base aspect, so
// the sides of the view are not cut off (on the camera's object, at wake-up).
class CameraAdjustFieldOfViewAspect : public engine::Component {
 public:
  float BaseAspectWidth = 16;
  float BaseAspectHeight = 9;
  float kkk = 1;  // extra factor
  void Awake() override;
};

// Keeps the camera's view at x_aspect : y_aspect with bands above and below on narrower
// screens (viewport height r, starting at (1 - r) / 2).
class CameraAspectFixed : public engine::Component {
 public:
  float x_aspect = 9;
  float y_aspect = 16;
  void Awake() override;
};

// Scales the canvas by width on screens narrower than 9:16, by height otherwise. Decided at
// wake-up, and again when the window changes shape (a desktop window can be resized).
class CanvasScreenAutoFix : public engine::Component {
 public:
  void Awake() override;
  void Update() override;

 private:
  unsigned screenVersion_ = 0;
};

// Fits `panel` to the device's safe area, one frame after start, and again when the screen's
// size or safe area changes.
class SetCanvasBounds : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> panel;
  void Start() override;
  void Update() override;
  void Apply();

 private:
  unsigned screenVersion_ = 0;
};

// Keeps a centred panel in the middle of the device's safe area (its anchors follow the safe
// area's centre), so a dialog's panel stays clear of a notch without moving in the hierarchy.
class CenterInSafeArea : public engine::Component {
 public:
  void Start() override { Apply(); }
  void Update() override;
  void Apply();

 private:
  unsigned screenVersion_ = 0;
};

}  // namespace kelvo
