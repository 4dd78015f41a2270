#pragma once
// A geometric check over a screen's UI tree, for any screen or dialog at any window size:
//   - every drawn button and text lies on the screen,
//   - and inside its panel (the nearest enclosing object of the given panel list),
//   - a text shows all of its lines and, on one line, is not wider than its rectangle,
//   - every button of the topmost panel (the last of the list) is in reach of a finger,
//   - no two buttons a finger can reach overlap (a button inside another counts as part of it;
//     a button under an open inner panel's dim is out of reach).
// Drawn means active, with some opacity left after the canvas groups above it. Things inside a
// scroll view's mask are checked only when wholly in view (the mask clips the others).
// Returns one line per fault, naming the object by its path; empty when the screen is sound.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace kelvo::test {

inline std::string DescribeRect(const engine::UIRect& r) {
  return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ") " + std::to_string(int(r.width)) +
         " x " + std::to_string(int(r.height));
}

inline bool RectInside(const engine::UIRect& inner, const engine::UIRect& outer, float eps = 1.0f) {
  return inner.x >= outer.x - eps && inner.y >= outer.y - eps && inner.x + inner.width <= outer.x + outer.width + eps &&
         inner.y + inner.height <= outer.y + outer.height + eps;
}

inline bool RectsOverlap(const engine::UIRect& a, const engine::UIRect& b) {
  constexpr float kTouch = 0.5f;  // sharing an edge is no overlap
  return a.x + kTouch < b.x + b.width && b.x + kTouch < a.x + a.width && a.y + kTouch < b.y + b.height &&
         b.y + kTouch < a.y + a.height;
}

struct LayoutItem {
  const engine::GameObject* object;
  engine::UIRect rect;
  bool button;
  bool reachable;  // nothing but buttons lies over its centre
};

inline std::vector<std::string> CheckLayout(const engine::GameObject* root,
                                            const std::vector<const engine::GameObject*>& panels) {
  std::vector<std::string> faults;
  engine::Canvas::ForceUpdateCanvases();  // the layout a frame would draw
  std::unique_ptr<engine::EventSystem> own;
  const engine::EventSystem* events = engine::EventSystem::current();
  if (!events) events = (own = std::make_unique<engine::EventSystem>()).get();
  const engine::UIRect screen{0, 0, float(engine::Screen::width()), float(engine::Screen::height())};
  std::vector<LayoutItem> items;
  for (engine::GameObject* g : engine::GameObject::AllObjects()) {
    if (!g->activeInHierarchy() || !(g == root || g->transform()->IsChildOf(root->transform()))) continue;
    if (engine::CanvasGroup::EffectiveAlpha(g) <= 0.01f) continue;
    auto* button = g->GetComponent<engine::Button>();
    auto* text = g->GetComponent<engine::Text>();
    if (!button && !(text && !text->text.empty() && text->color.a > 0.01f)) continue;
    auto* rt = g->GetComponent<engine::RectTransform>();
    if (!rt) continue;
    const engine::UIRect r = rt->screenRect();
    if (r.width <= 0 || r.height <= 0) continue;
    // In a scroll view: only what is wholly in view.
    bool clipped = false;
    for (const engine::Transform* t = g->transform()->parent(); t; t = t->parent())
      if (t->gameObject()->GetComponent<engine::RectMask2D>()) {
        if (auto* mrt = t->gameObject()->GetComponent<engine::RectTransform>())
          clipped = !RectInside(r, mrt->screenRect(), 0.5f);
        break;
      }
    if (clipped) continue;
    const std::string path = g->Path();
    if (!RectInside(r, screen)) faults.push_back(path + " at " + DescribeRect(r) + " is off the screen");
    for (const engine::Transform* t = g->transform()->parent(); t; t = t->parent()) {
      const engine::GameObject* p = t->gameObject();
      if (std::find(panels.begin(), panels.end(), p) == panels.end()) continue;
      const engine::UIRect pr = p->GetComponent<engine::RectTransform>()->screenRect();
      if (!RectInside(r, pr)) faults.push_back(path + " at " + DescribeRect(r) + " leaves its panel " + p->Path() + " " +
                                               DescribeRect(pr));
      break;
    }
    if (text && !text->text.empty() && !text->resizeTextForBestFit) {
      const int lines = std::max(1, text->lineCount());
      const float lineH = text->preferredHeight() / float(lines);
      const float rectH = rt->rect().height;
      if (text->verticalOverflow == engine::VerticalWrapMode::Truncate && text->preferredHeight() > rectH + 0.3f * lineH)
        faults.push_back(path + " '" + text->text + "' needs " + std::to_string(lines) + " lines, its box shows fewer");
      if (lines == 1 && text->preferredWidth() > rt->rect().width + 2.0f)
        faults.push_back(path + " '" + text->text + "' is wider than its box");
    }
    // Out of reach when, above its own picture at its centre, something that is no button
    // catches the touch (an inner panel's dim or panel drawn over it). Another button above it
    // still leaves it in reach: that is the overlap to report.
    bool reachable = false;
    if (button) {
      reachable = true;
      for (const engine::RaycastResult& hit : events->RaycastAll(r.center())) {
        if (hit.gameObject == g || hit.gameObject->transform()->IsChildOf(g->transform())) break;
        bool partOfButton = false;
        for (const engine::Transform* t = hit.gameObject->transform(); t && !partOfButton; t = t->parent())
          partOfButton = t->gameObject()->GetComponent<engine::Button>() != nullptr;
        if (!partOfButton) {
          reachable = false;
          break;
        }
      }
    }
    if (button && !reachable && !panels.empty() && g->transform()->IsChildOf(panels.back()->transform()))
      faults.push_back(path + " at " + DescribeRect(r) + " is covered: a finger cannot reach it");
    items.push_back({g, r, button != nullptr, reachable});
  }
  if (items.size() < 3) faults.push_back("no buttons or texts to check under " + root->Path());
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = i + 1; j < items.size(); ++j) {
      const LayoutItem& a = items[i];
      const LayoutItem& b = items[j];
      if (!a.reachable || !b.reachable) continue;
      if (a.object->transform()->IsChildOf(b.object->transform()) ||
          b.object->transform()->IsChildOf(a.object->transform()))
        continue;
      if (RectsOverlap(a.rect, b.rect))
        faults.push_back(a.object->Path() + " " + DescribeRect(a.rect) + " overlaps " + b.object->Path() + " " +
                         DescribeRect(b.rect));
    }
  return faults;
}

}  // namespace kelvo::test
