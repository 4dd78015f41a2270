#pragma once
// A value between minValue and maxValue set by pressing or dragging along the slider. The
// fill and handle rectangles follow the value through their anchors.
#include "engine/ui/Selectable.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  Signal<float> onValueChanged;

  float value() const { return value_; }
  // Clamps (and rounds with wholeNumbers); notifies when the value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  void OnPointerDown(PointerEventData& d) override;
  void OnDrag(PointerEventData& d) override;
  void OnInitializePotentialDrag(PointerEventData& d) override { d.useDragThreshold = false; }
  void Start() override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateDrag(glm::vec2 screen);
  float value_ = 0.0f;
  glm::vec2 offset_{0};
};

}  // namespace engine
