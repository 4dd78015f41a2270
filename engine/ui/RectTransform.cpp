/*
 * Computes a rectangle around its pivot from anchors and size delta, and writes the pivot's
 * position to the Transform. Sizes are worked out on demand by asking up the parents until a root
 * canvas answers with the screen size over its scale factor. Positions are stored, so after a
 * field is changed directly Apply or ApplyIn must run before the Transform follows.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"

#include <algorithm>

namespace engine {

RectTransform* RectTransform::parentRect() const {
  const Transform* p = transform()->parent();
  return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

glm::vec2 RectTransform::parentSize() const {
  if (auto* c = GetComponent<Canvas>(); c && c->isRootCanvas()) {
    const float s = std::max(c->scaleFactor(), 1e-4f);
    return glm::vec2(float(Screen::width()), float(Screen::height())) / s;
  }
  if (RectTransform* p = parentRect()) return p->size();
  return {0, 0};
}

UIRect RectTransform::rect() const {
  if (auto* c = GetComponent<Canvas>(); c && c->isRootCanvas()) {
    const glm::vec2 size = parentSize();
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  }
  return RectIn(parentSize());
}

UIRect RectTransform::RectIn(glm::vec2 parentSize) const {
  // With a parent 800 wide, anchors 0 to 1 and a delta of -40 the width is 760; when both anchors
  // are equal, the delta alone is the size.
  const glm::vec2 size = parentSize * (anchorMax - anchorMin) + sizeDelta;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::Apply() {
  Transform* t = transform();
  if (auto* c = GetComponent<Canvas>(); c && c->isRootCanvas()) {
    const float s = c->scaleFactor();
    t->SetLocalPosition({Screen::width() * 0.5f, Screen::height() * 0.5f, 0});
    t->SetLocalRotation(glm::quat(1, 0, 0, 0));
    t->SetLocalScale({s, s, s});
    return;
  }
  RectTransform* p = parentRect();
  if (!p) return ApplyIn(nullptr);
  const UIRect pr = p->rect();
  ApplyIn(&pr);
}

void RectTransform::ApplyIn(const UIRect* parent) {
  Transform* t = transform();
  const glm::vec3 cur = t->localPosition();
  // A position that differs from the last one written was set from outside and becomes part of
  // anchoredPosition: written 100, found 130, adds 30. The first call has nothing to compare with,
  // so it skips this.
  if (hasWritten_ && (cur.x != written_.x || cur.y != written_.y))
    anchoredPosition += glm::vec2(cur.x - written_.x, cur.y - written_.y);
  glm::vec2 ref{0, 0};
  if (parent) {
    const glm::vec2 a = anchorMin + (anchorMax - anchorMin) * pivot;
    ref = parent->min() + parent->size() * a;
  }
  written_ = {ref.x + anchoredPosition.x, ref.y + anchoredPosition.y, cur.z};
  hasWritten_ = true;
  t->SetLocalPosition(written_);
}

void RectTransform::Awake() { Apply(); }

void RectTransform::SetAnchoredPosition(glm::vec2 p) {
  // Absorbs a pending direct move first; otherwise the second Apply would add it on top of `p`.
  Apply();
  anchoredPosition = p;
  Apply();
}
void RectTransform::SetSizeDelta(glm::vec2 s) {
  sizeDelta = s;
  Apply();
}
void RectTransform::SetAnchors(glm::vec2 mn, glm::vec2 mx) {
  anchorMin = mn;
  anchorMax = mx;
  Apply();
}
void RectTransform::SetPivot(glm::vec2 p) {
  pivot = p;
  Apply();
}
void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  const int i = axis == RectAxis::Horizontal ? 0 : 1;
  // Solves the size formula for the delta: 500 wanted, with anchors spanning half of 800, gives
  // 100.
  sizeDelta[i] = size - parentSize()[i] * (anchorMax[i] - anchorMin[i]);
  Apply();
}
void RectTransform::Stretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  sizeDelta = {-(left + right), -(bottom + top)};
  // Unequal margins shift the centre: left 10 and right 30 in a width of 800 give a width of 760
  // centred at -10, which is -390 to 370.
  anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
  Apply();
}

void RectTransform::GetWorldCorners(glm::vec3 out[4]) const {
  const UIRect r = rect();
  const glm::mat4 m = transform()->localToWorldMatrix();
  const glm::vec2 c[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height},
                          {r.x + r.width, r.y}};
  for (int i = 0; i < 4; ++i) out[i] = glm::vec3(m * glm::vec4(c[i], 0, 1));
}

UIRect RectTransform::screenRect() const {
  glm::vec3 c[4];
  GetWorldCorners(c);
  glm::vec2 mn(c[0]), mx(c[0]);
  for (auto& p : c) mn = glm::min(mn, glm::vec2(p)), mx = glm::max(mx, glm::vec2(p));
  return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

glm::vec2 RectTransform::ScreenToLocal(glm::vec2 screen) const {
  return glm::vec2(transform()->InverseTransformPoint(glm::vec3(screen, 0)));
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const {
  return rect().Contains(ScreenToLocal(screen));
}

}  // namespace engine
