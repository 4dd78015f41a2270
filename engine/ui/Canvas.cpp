#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"

#include <algorithm>
#include <typeinfo>
#include <cmath>

namespace engine {
namespace {
std::vector<Canvas*>& Canvases() {
  static std::vector<Canvas*> c;
  return c;
}
// Lays out everything below `t`, whose rectangle is `rect` (null: it has none). Below a root
// canvas no rectangle is a root canvas, and placing a rectangle changes no rectangle's size, so
// each one's rectangle is worked out once, here, and handed down. Inactive parts (most of a
// screen's panels, pages and dialogs at any time) are left until they are shown: the pass that
// runs before the overlay is drawn, and the one before pointer input, then place them; a
// rectangle's own setters place it at once.
void LayoutBelow(Transform* t, const UIRect* rect) {
  const glm::vec2 size = rect ? rect->size() : glm::vec2(0.0f);
  for (Transform* c : t->children()) {
    if (!c->gameObject()->activeInHierarchy()) continue;
    if (auto* rt = c->gameObject()->GetComponent<RectTransform>()) {
      rt->ApplyIn(rect);
      const UIRect own = rt->RectIn(size);
      LayoutBelow(c, &own);
    } else {
      LayoutBelow(c, nullptr);
    }
  }
}
}  // namespace

float Canvas::scaleFactor() const {
  if (!isRootCanvas()) {
    for (Transform* p = transform()->parent(); p; p = p->parent())
      if (auto* c = p->gameObject()->GetComponent<Canvas>(); c && c->isRootCanvas())
        return c->scaleFactor();
  }
  if (auto* s = GetComponent<CanvasScaler>())
    return s->ComputeScale(float(Screen::width()), float(Screen::height()));
  return 1.0f;
}

RectTransform* Canvas::rectTransform() const { return GetComponent<RectTransform>(); }

bool Canvas::isRootCanvas() const {
  for (Transform* p = transform()->parent(); p; p = p->parent())
    if (p->gameObject()->GetComponent<Canvas>()) return false;
  return true;
}

std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<Canvas*> out;
  for (Canvas* c : Canvases())
    if (!c->IsDestroyed() && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void Canvas::ForceUpdateCanvases() {
  for (Canvas* c : RootCanvases()) {
    RectTransform* rt = c->rectTransform();
    if (!rt) {
      LayoutBelow(c->transform(), nullptr);
      continue;
    }
    rt->Apply();
    const UIRect own = rt->rect();
    LayoutBelow(c->transform(), &own);
  }
}

void Canvas::Awake() {
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}
void Canvas::OnEnable() {
  if (std::find(Canvases().begin(), Canvases().end(), this) == Canvases().end())
    Canvases().push_back(this);
  if (auto* rt = rectTransform()) rt->Apply();
}
void Canvas::OnDisable() { std::erase(Canvases(), this); }
Canvas::~Canvas() { std::erase(Canvases(), this); }

float CanvasScaler::ComputeScale(float w, float h) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1.0f;
  const float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(lw + (lh - lw) * m);
}

float CanvasGroup::EffectiveAlpha(const GameObject* g) {
  float a = 1;
  for (const Transform* t = g->transform(); t; t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* cg : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!cg->enabled()) continue;
      a *= cg->alpha;
      stop |= cg->ignoreParentGroups;
    }
    if (stop) break;
  }
  return a;
}

bool CanvasGroup::EffectiveInteractable(const GameObject* g) {
  // Every selectable asks this every frame: the groups are found by their exact type (the
  // class is final) rather than by a cast of every component up the hierarchy.
  for (const Transform* t = g->transform(); t; t = t->parent()) {
    bool stop = false;
    for (const auto& owned : t->gameObject()->components()) {
      const Component& c = *owned;
      if (c.IsDestroyed() || !GameObject::IsExactly<CanvasGroup>(c)) continue;
      const auto* cg = static_cast<const CanvasGroup*>(&c);
      if (!cg->enabled()) continue;
      if (!cg->interactable) return false;
      stop |= cg->ignoreParentGroups;
    }
    if (stop) break;
  }
  return true;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject* g) {
  for (const Transform* t = g->transform(); t; t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* cg : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!cg->enabled()) continue;
      if (!cg->blocksRaycasts) return false;
      stop |= cg->ignoreParentGroups;
    }
    if (stop) break;
  }
  return true;
}

}  // namespace engine
