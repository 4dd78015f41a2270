/*
 * Scrolls a content rectangle inside a view by changing its anchored position, whether from a
 * drag, leftover velocity or a normalized position. contentBounds measures the content in the
 * view's local space, CalculateOffset turns that into the correction that closes a gap at an edge,
 * and the moves go through SetContentPosition, which emits the change. OnBeginDrag records the
 * start points that OnDrag measures from. LateUpdate samples velocity during a drag and afterwards
 * springs, coasts or clamps.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Resistance past an edge: the result grows ever more slowly and stays below viewSize. In a view
// of 500, an overshoot of 100 shows as about 50 and one of 1000 as about 262.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::abs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}
// Critically damped spring toward target (as Unity's SmoothDamp).
float SmoothDamp(float current, float target, float& vel, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime, x = omega * dt;
  // Approximates exp(-x), which keeps the spring stable on long frames.
  const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (vel + omega * change) * dt;
  vel = (vel - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when this step reached or crossed the target, from either side; it then lands exactly
  // there and stops.
  if ((target - current > 0) == (out > target)) {
    out = target;
    vel = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}
}  // namespace

RectTransform* ScrollRect::view() const {
  if (RectTransform* v = viewport.Get()) return v;
  return GetComponent<RectTransform>();
}

UIRect ScrollRect::contentBounds() const {
  RectTransform* c = content.Get();
  RectTransform* v = view();
  if (!c || !v) return {};
  glm::vec3 corners[4];
  c->GetWorldCorners(corners);
  glm::vec2 mn(1e9f), mx(-1e9f);
  for (auto& p : corners) {
    const glm::vec2 l = v->ScreenToLocal(glm::vec2(p));
    mn = glm::min(mn, l), mx = glm::max(mx, l);
  }
  // Content smaller than the view counts as filling it (from its pivot side).
  const UIRect vr = v->rect();
  // The pivot decides which edge stays put: content 300 high in a view of 500 with pivot.y 1 gets
  // all 200 added below, so a short list rests at the top.
  for (int i = 0; i < 2; ++i) {
    const float excess = vr.size()[i] - (mx[i] - mn[i]);
    if (excess > 0) {
      mn[i] -= excess * c->pivot[i];
      mx[i] += excess * (1 - c->pivot[i]);
    }
  }
  return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
  glm::vec2 offset{0};
  if (movementType == MovementType::Unrestricted) return offset;
  RectTransform* v = view();
  if (!v || !content) return offset;
  const UIRect vr = v->rect(), b = contentBounds();
  const bool axes[2] = {horizontal, vertical};
  for (int i = 0; i < 2; ++i) {
    if (!axes[i]) continue;
    const float mn = b.min()[i] + delta[i], mx = b.max()[i] + delta[i];
    // A positive maxOffset is a gap at the top or right, a negative minOffset one at the bottom or
    // left. With the view at 0 to 500 and the content moved to -320 to 480, the offset is +20.
    const float maxOffset = vr.max()[i] - mx, minOffset = vr.min()[i] - mn;
    // Vertical lists keep their top edge when both ends are off.
    if (i == 1 && maxOffset > 0.001f) offset[i] = maxOffset;
    else if (minOffset < -0.001f) offset[i] = minOffset;
    else if (maxOffset > 0.001f) offset[i] = maxOffset;
  }
  return offset;
}

void ScrollRect::SetContentPosition(glm::vec2 p) {
  RectTransform* c = content.Get();
  if (!c) return;
  glm::vec2 cur = c->anchoredPosition;
  if (horizontal) cur.x = p.x;
  if (vertical) cur.y = p.y;
  if (cur != c->anchoredPosition) {
    c->SetAnchoredPosition(cur);
    onValueChanged.Emit(normalizedPosition());
  }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = {0, 0}; }

void ScrollRect::OnBeginDrag(PointerEventData& d) {
  RectTransform* v = view();
  RectTransform* c = content.Get();
  if (!v || !c || !isActiveAndEnabled()) return;
  // Brings anchoredPosition up to date with any direct move of the Transform before it is recorded
  // as the start.
  c->Apply();
  pointerStart_ = v->ScreenToLocal(d.position);
  contentStart_ = c->anchoredPosition;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& d) {
  RectTransform* v = view();
  RectTransform* c = content.Get();
  if (!dragging_ || !v || !c) return;
  // Measured from the start of the drag, not the last event, so the rubber effect does not build
  // up from event to event.
  const glm::vec2 delta = v->ScreenToLocal(d.position) - pointerStart_;
  glm::vec2 pos = contentStart_ + delta;
  const glm::vec2 offset = CalculateOffset(pos - c->anchoredPosition);
  // This gives the position held at the edge; the elastic branch then lets part of the overshoot
  // back in.
  pos += offset;
  if (movementType == MovementType::Elastic) {
    const glm::vec2 vs = v->rect().size();
    for (int i = 0; i < 2; ++i)
      if (offset[i] != 0) pos[i] -= RubberDelta(offset[i], vs[i]);
  }
  SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::LateUpdate() {
  RectTransform* c = content.Get();
  if (!c) return;
  const float dt = Time::unscaledDeltaTime();
  if (dt <= 0) return;
  const glm::vec2 offset = CalculateOffset({0, 0});
  if (!dragging_ && (offset != glm::vec2(0) || velocity != glm::vec2(0))) {
    glm::vec2 pos = c->anchoredPosition;
    for (int i = 0; i < 2; ++i) {
      if (movementType == MovementType::Elastic && offset[i] != 0) {
        float v = velocity[i];
        pos[i] = SmoothDamp(pos[i], pos[i] + offset[i], v, elasticity, dt);
        if (std::abs(v) < 1) v = 0;
        velocity[i] = v;
      } else if (inertia) {
        // The power makes the slowdown independent of frame rate: at a rate of 0.1, a tenth of the
        // speed is left after a second, however many frames it took.
        velocity[i] *= std::pow(decelerationRate, dt);
        if (std::abs(velocity[i]) < 1) velocity[i] = 0;
        pos[i] += velocity[i] * dt;
      } else {
        velocity[i] = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      // Checks the position about to be written, so clamped content never shows a gap, and hitting
      // an edge ends the coasting on that axis.
      const glm::vec2 o = CalculateOffset(pos - c->anchoredPosition);
      pos += o;
      for (int i = 0; i < 2; ++i)
        if (o[i] != 0) velocity[i] = 0;
    }
    SetContentPosition(pos);
  }
  if (dragging_ && inertia) {
    const glm::vec2 nv = (c->anchoredPosition - prevPosition_) / dt;
    // Smooths the measured speed: a frame of 0.02 s moves it 20% of the way. The cap at 1 stops
    // frames over 0.1 s from overshooting.
    velocity = velocity + (nv - velocity) * std::min(1.0f, dt * 10);
  }
  // Kept up outside drags too, so the first frame of a drag measures from the frame before it.
  prevPosition_ = c->anchoredPosition;
}

glm::vec2 ScrollRect::normalizedPosition() const {
  RectTransform* v = view();
  if (!v || !content) return {0, 0};
  const UIRect vr = v->rect(), b = contentBounds();
  glm::vec2 n{0};
  for (int i = 0; i < 2; ++i) {
    const float range = b.size()[i] - vr.size()[i];
    // 0 means the bottom or left edges line up, 1 the top or right. Content of 800 in a view of
    // 500 has a range of 300, so lying 150 below the view's bottom gives 0.5. Content that does
    // not exceed the view gives 0.
    n[i] = range > 0.001f ? (vr.min()[i] - b.min()[i]) / range : 0;
  }
  return n;
}

void ScrollRect::SetVerticalNormalizedPosition(float t) {
  RectTransform* v = view();
  RectTransform* c = content.Get();
  if (!v || !c) return;
  const UIRect vr = v->rect(), b = contentBounds();
  const float range = b.height - vr.height;
  if (range <= 0) return;
  const float want = vr.y - std::clamp(t, 0.0f, 1.0f) * range;  // where the bottom must go
  glm::vec2 p = c->anchoredPosition;
  p.y += want - b.y;
  const bool was = vertical;
  // SetContentPosition ignores a disabled axis, so this one is switched on for the call;
  // onValueChanged handlers run before it is restored.
  vertical = true;
  SetContentPosition(p);
  vertical = was;
}

void ScrollRect::SetHorizontalNormalizedPosition(float t) {
  RectTransform* v = view();
  RectTransform* c = content.Get();
  if (!v || !c) return;
  const UIRect vr = v->rect(), b = contentBounds();
  const float range = b.width - vr.width;
  if (range <= 0) return;
  // At 0 the left edges line up; at 1 the content starts a full range further left, so the right
  // edges do.
  const float want = vr.x - std::clamp(t, 0.0f, 1.0f) * range;
  glm::vec2 p = c->anchoredPosition;
  p.x += want - b.x;
  const bool was = horizontal;
  horizontal = true;
  SetContentPosition(p);
  horizontal = was;
}

}  // namespace engine
