#pragma once
// A scrolling view: its content rectangle is dragged inside the viewport, keeps moving after
// release with inertia (velocity decays by decelerationRate per second) and springs back
// inside the bounds (Elastic) or stops at them (Clamped).
#include "engine/base/Signal.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // this object's rectangle when not set
  bool horizontal = false;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  glm::vec2 velocity{0};
  Signal<glm::vec2> onValueChanged;

  bool dragging() const { return dragging_; }
  // 0 at the bottom (or left) end, 1 at the top (or right).
  glm::vec2 normalizedPosition() const;
  void SetVerticalNormalizedPosition(float v);
  void SetHorizontalNormalizedPosition(float v);
  void StopMovement() { velocity = {0, 0}; }

  void OnInitializePotentialDrag(PointerEventData& d) override;
  void OnBeginDrag(PointerEventData& d) override;
  void OnDrag(PointerEventData& d) override;
  void OnEndDrag(PointerEventData& d) override;
  void LateUpdate() override;

 private:
  RectTransform* view() const;
  UIRect contentBounds() const;  // in the viewport's local space
  glm::vec2 CalculateOffset(glm::vec2 delta) const;
  void SetContentPosition(glm::vec2 p);
  bool dragging_ = false;
  glm::vec2 pointerStart_{0}, contentStart_{0}, prevPosition_{0};
};

}  // namespace engine
