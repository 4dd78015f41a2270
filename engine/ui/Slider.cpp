/*
 * Keeps a value between two limits, places the fill and handle from it, and turns pointer
 * positions back into values. Changes to the value go through Set, which clamps, updates the
 * visuals and then notifies. Dragging reaches it through UpdateDrag, which subtracts the offset_
 * recorded by the last press.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Slider::Set(float v, bool notify) {
  // The limits may be given in reverse: 10 and 0 clamp to 0..10, while normalizedValue still maps
  // 10 to 0 and 0 to 1.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  const bool changed = v != value_;
  // Stored before the signal, so a listener that reads value() sees the new one.
  value_ = v;
  UpdateVisuals();
  if (changed && notify) onValueChanged.Emit(v);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  // Equal limits would divide by zero below.
  if (maxValue == minValue) return 0;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * n); }

void Slider::Start() { UpdateVisuals(); }

void Slider::UpdateVisuals() {
  const int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
  const bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const float n = normalizedValue();
  if (RectTransform* f = fillRect.Get()) {
    glm::vec2 mn = f->anchorMin, mx = f->anchorMax;
    // A reversed fill grows from the far end: 0.25 spans anchors 0.75 to 1. The other axis keeps
    // its anchors.
    if (reverse) mn[axis] = 1 - n, mx[axis] = 1;
    else mn[axis] = 0, mx[axis] = n;
    f->SetAnchors(mn, mx);
  }
  if (RectTransform* h = handleRect.Get()) {
    glm::vec2 mn = h->anchorMin, mx = h->anchorMax;
    mn[axis] = mx[axis] = reverse ? 1 - n : n;
    h->SetAnchors(mn, mx);
  }
}

void Slider::UpdateDrag(glm::vec2 screen) {
  RectTransform* area = nullptr;
  // The handle's parent comes first because the handle's anchors are fractions of that rectangle,
  // which makes this the inverse of UpdateVisuals.
  if (RectTransform* h = handleRect.Get()) area = h->parentRect();
  if (!area)
    if (RectTransform* f = fillRect.Get()) area = f->parentRect();
  if (!area) area = GetComponent<RectTransform>();
  if (!area) return;
  const int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
  const bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const UIRect r = area->rect();
  const glm::vec2 local = area->ScreenToLocal(screen) - offset_;
  const float len = r.size()[axis];
  if (len <= 0) return;
  // With a track starting at -100 and 200 long, a local 50 gives 0.75, or 0.25 when reversed.
  float n = std::clamp((local[axis] - r.min()[axis]) / len, 0.0f, 1.0f);
  if (reverse) n = 1 - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& d) {
  Selectable::OnPointerDown(d);
  if (!IsInteractable()) return;
  offset_ = {0, 0};
  RectTransform* h = handleRect.Get();
  if (h && h->ContainsScreenPoint(d.position)) {
    // Pressing the handle keeps it under the finger where it was grabbed.
    if (RectTransform* area = h->parentRect()) {
      glm::vec3 c[4];
      h->GetWorldCorners(c);
      const glm::vec2 centre = area->ScreenToLocal((glm::vec2(c[0]) + glm::vec2(c[2])) * 0.5f);
      offset_ = area->ScreenToLocal(d.position) - centre;
    }
    // Grabbing the handle leaves the value alone; only a later OnDrag changes it.
    return;
  }
  UpdateDrag(d.position);
}

void Slider::OnDrag(PointerEventData& d) {
  if (!IsInteractable()) return;
  UpdateDrag(d.position);
}

}  // namespace engine
