#pragma once
// The rectangle of a UI object inside its parent's rectangle (Unity's model): anchors are
// fractions of the parent's rectangle, the pivot a fraction of this one; the size is the
// anchors' span plus `sizeDelta`, and `anchoredPosition` moves the pivot away from the anchor
// reference point. The object's Transform holds the resulting local position (x, y), so
// scale and rotation tweens on the Transform work, and moving the Transform directly moves
// `anchoredPosition` with it. Units are canvas units (pixels of the reference resolution).
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace engine {

struct UIRect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: bottom-left corner
  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 size() const { return {width, height}; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  bool operator==(const UIRect&) const = default;
};

enum class RectAxis { Horizontal, Vertical };

class RectTransform final : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 sizeDelta{100, 100};
  glm::vec2 anchoredPosition{0, 0};

  // This rectangle in its own local space (the pivot at the origin).
  UIRect rect() const;
  glm::vec2 size() const { return rect().size(); }
  // The parent's size (the screen for a canvas), as used for the anchors.
  glm::vec2 parentSize() const;
  RectTransform* parentRect() const;

  void SetAnchoredPosition(glm::vec2 p);
  void SetSizeDelta(glm::vec2 s);
  void SetAnchors(glm::vec2 min, glm::vec2 max);
  void SetPivot(glm::vec2 p);
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);
  // Stretches over the whole parent, inset by the given margins.
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

  // Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(glm::vec3 out[4]) const;
  // Axis-aligned screen rectangle around the corners.
  UIRect screenRect() const;
  // A screen point in this rectangle's local space.
  glm::vec2 ScreenToLocal(glm::vec2 screen) const;
  bool ContainsScreenPoint(glm::vec2 screen) const;

  // Writes the local position that the rectangle fields imply (after taking over any change
  // made directly to the Transform since the last write).
  void Apply();
  // The same for a rectangle that is not a root canvas, with its parent's rectangle already
  // known (null: the parent has none). A layout pass works down the tree with it, rather than
  // every rectangle asking its parents again up to the canvas.
  void ApplyIn(const UIRect* parentRect);
  // rect() of a rectangle that is not a root canvas, given its parent's size.
  UIRect RectIn(glm::vec2 parentSize) const;

  void Awake() override;

 private:
  glm::vec3 written_{0.0f};
  bool hasWritten_ = false;
};

}  // namespace engine
