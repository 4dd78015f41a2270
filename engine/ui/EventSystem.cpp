/*
 * Turns each frame's pointer input into handler calls on UI objects, and turns the same UI into
 * overlay quads. Both jobs start from one flattened list of the enabled graphics in drawing order,
 * so what is drawn last is hit first. Input is laid out before it is processed; each event then
 * updates a per-pointer record, hit-tests the list and sends enter, press, drag, release or click
 * calls. Records, hover chains and down flags are kept in separate maps under the same pointer id,
 * and a touch's entries go when it ends.
 */
#include "engine/ui/EventSystem.h"

#include "engine/render/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine {
namespace {
// The system constructed last; destroying an earlier one leaves it in place.
EventSystem* gCurrent = nullptr;

// A graphic with what its ancestors impose on it: clipping, faded alpha and whether it blocks
// hits. It holds a raw pointer, so a list is gathered afresh for each use and not kept.
struct Entry {
  Graphic* graphic;
  bool clip;
  UIRect clipRect;
  float alpha;
  bool blocks;
};

// Rectangles that do not meet give size 0, not a negative one: x 0 to 10 against x 20 to 25 gives
// x 20, width 0.
UIRect Intersect(const UIRect& a, const UIRect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Adds a parent before its children, so children draw over it. Clip, alpha and blocks are passed
// by value: what one object changes reaches its subtree but not its siblings.
void Walk(GameObject* g, bool clip, UIRect clipRect, float alpha, bool blocks, std::vector<Entry>& out) {
  if (!g->activeInHierarchy() || g->IsDestroyed()) return;
  for (CanvasGroup* cg : g->GetComponents<CanvasGroup>()) {
    if (!cg->enabled()) continue;
    // Drops the inherited values before applying the group's own: with 0.5 inherited and 0.8 here
    // the result is 0.8, not 0.4.
    if (cg->ignoreParentGroups) alpha = 1, blocks = true;
    alpha *= cg->alpha;
    blocks = blocks && cg->blocksRaycasts;
  }
  for (Graphic* gr : g->GetComponents<Graphic>())
    if (gr->enabled()) out.push_back({gr, clip, clipRect, alpha, blocks});
  // Runs after this object's graphics were added, so the mask clips its descendants and not its
  // own graphics. Nested masks narrow to their overlap.
  if (auto* m = g->GetComponent<RectMask2D>(); m && m->enabled())
    if (auto* rt = g->GetComponent<RectTransform>()) {
      clipRect = clip ? Intersect(clipRect, rt->screenRect()) : rt->screenRect();
      clip = true;
    }
  for (Transform* c : g->transform()->children()) Walk(c->gameObject(), clip, clipRect, alpha, blocks, out);
}

std::vector<Entry> Collect() {
  std::vector<Entry> out;
  for (Canvas* c : Canvas::RootCanvases()) Walk(c->gameObject(), false, {}, 1.0f, true, out);
  return out;
}

template <class H, class F>
void Send(GameObject* g, F&& fn) {
  ExecuteEvents::Execute<H>(g, std::forward<F>(fn));
}
}  // namespace

EventSystem::EventSystem() { gCurrent = this; }
EventSystem::~EventSystem() {
  RemoveOverlaySource(this);
  if (gCurrent == this) gCurrent = nullptr;
}

EventSystem* EventSystem::current() { return gCurrent; }

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 screen) const {
  std::vector<RaycastResult> hits;
  const auto entries = Collect();
  // Goes backwards through drawing order, so the topmost hit comes first. Alpha is not tested
  // here; only raycastTarget and the groups' blocksRaycasts turn a graphic off for hits.
  for (int i = int(entries.size()) - 1; i >= 0; --i) {
    const Entry& e = entries[size_t(i)];
    if (!e.graphic->raycastTarget || !e.blocks) continue;
    if (e.clip && !e.clipRect.Contains(screen)) continue;
    auto* rt = e.graphic->rectTransform();
    if (!rt) continue;
    if (!e.graphic->HitTest(rt->ScreenToLocal(screen))) continue;
    hits.push_back({e.graphic, e.graphic->gameObject(), i});
  }
  return hits;
}

GameObject* EventSystem::RaycastTop(glm::vec2 screen) const {
  auto hits = RaycastAll(screen);
  return hits.empty() ? nullptr : hits.front().gameObject;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  for (auto& [id, d] : pointers_)
    if ((pointerId == -2 || id == pointerId) && RaycastTop(d.position)) return true;
  return false;
}

const PointerEventData* EventSystem::pointer(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : &it->second;
}

void EventSystem::SetSelectedGameObject(GameObject* g) {
  GameObject* old = selected_.Get();
  if (old == g) return;
  // Stored before the calls, so both handlers already read the new selection.
  selected_ = g;
  if (old) Send<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
  if (g) Send<ISelectHandler>(g, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::EnsureLayout() { Canvas::ForceUpdateCanvases(); }

void EventSystem::OnInput() {
  AddOverlaySource(this);
  Input::BeginFrame();
  EnsureLayout();
  // Loops over a copy, so a handler that causes the input list to change does not disturb the
  // iteration.
  for (const PointerInput& in : std::vector<PointerInput>(Input::pointerEvents())) Process(in);
  // A drag whose target was destroyed has ended.
  for (auto& [id, d] : pointers_)
    if (d.dragging && !d.pointerDrag) d.dragging = false;
}

// Hover covers the hit object and all its ancestors. Moving from one child to its sibling exits
// the first and enters the second, while their shared parent hears nothing. A null `over` exits
// everything.
void EventSystem::UpdateHover(PointerEventData& d, GameObject* over) {
  std::vector<GameObject*> chain;
  for (GameObject* o = over; o; o = o->transform()->parent() ? o->transform()->parent()->gameObject() : nullptr)
    chain.push_back(o);
  auto& prev = hovered_[d.pointerId];
  // Exit what is no longer under the pointer (deepest first), then enter the new ones.
  std::vector<Ref<GameObject>> keep;
  for (auto& r : prev) {
    GameObject* o = r.Get();
    if (!o) continue;
    if (std::find(chain.begin(), chain.end(), o) == chain.end())
      Send<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    else
      keep.push_back(r);
  }
  // Set between the two passes: exit handlers still see the old object, enter handlers the new
  // one.
  d.pointerEnter = over;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    GameObject* o = *it;
    const bool was = std::any_of(keep.begin(), keep.end(), [o](const Ref<GameObject>& r) { return r.Get() == o; });
    if (!was) Send<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
  }
  prev.clear();
  for (GameObject* o : chain) prev.emplace_back(o);
}

void EventSystem::Process(const PointerInput& in) {
  PointerEventData& d = pointers_[in.pointerId];
  d.pointerId = in.pointerId;
  d.delta = in.position - d.position;
  d.position = in.position;
  d.used = false;
  const bool isDown = downPointers_[in.pointerId];
  switch (in.type) {
    case PointerEventType::Down: {
      // Ends the earlier press as cancelled, so it gets its up and end-drag calls but no click.
      if (isDown) Release(d, true);  // a lost release
      // A new pointer's record starts at (0, 0), so the delta worked out above would be the whole
      // distance from the origin.
      d.delta = {0, 0};
      GameObject* hit = RaycastTop(in.position);
      UpdateHover(d, hit);
      d.pressPosition = in.position;
      d.eligibleForClick = true;
      d.dragging = false;
      d.useDragThreshold = true;
      d.rawPointerPress = hit;
      GameObject* press = ExecuteEvents::GetEventHandler<IPointerDownHandler>(hit);
      if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
      const float now = Time::unscaledTime();
      if (press && press == d.pointerPress && now - d.clickTime < 0.3f) ++d.clickCount;
      else d.clickCount = 1;
      d.clickTime = now;
      d.pointerPress = press;
      // Selection follows the press (an input field loses focus when something else is pressed).
      SetSelectedGameObject(ExecuteEvents::GetEventHandler<ISelectHandler>(hit));
      if (press) Send<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
      d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
      // The target may clear useDragThreshold in this call, as EventTrigger can, which is why it
      // is reset to true beforehand.
      if (d.pointerDrag)
        Send<IInitializePotentialDragHandler>(
            d.pointerDrag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
      if (!hit) d.eligibleForClick = false;
      // The pointer counts as down even when nothing took the press.
      downPointers_[in.pointerId] = true;
      break;
    }
    case PointerEventType::Move: {
      const bool down = downPointers_[in.pointerId];
      // Negative ids (the mouse) hover without being pressed; touches only while down.
      if (in.pointerId < 0 || down) UpdateHover(d, RaycastTop(in.position));
      if (!down || !d.pointerDrag) break;
      if (!d.dragging) {
        // Straight distance from the press point, not path length: a press at (100, 100) moved to
        // (106, 108) gives 10, which meets the default threshold.
        const float moved = glm::length(d.position - d.pressPosition);
        if (!d.useDragThreshold || moved >= pixelDragThreshold) {
          Send<IBeginDragHandler>(d.pointerDrag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
          d.dragging = true;
          // When another object takes the drag, as with a button inside a scrolling area, the
          // pressed one gets its up call now and loses its click. If both are the same object, a
          // click remains possible after the drag.
          if (d.pointerPress && d.pointerPress != d.pointerDrag) {
            Send<IPointerUpHandler>(d.pointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            d.eligibleForClick = false;
            d.pointerPress = nullptr;
            d.rawPointerPress = nullptr;
          }
        }
      }
      // Tested again because OnBeginDrag may have destroyed the target, which then reads null.
      if (d.dragging && d.pointerDrag)
        Send<IDragHandler>(d.pointerDrag, [&](IDragHandler& h) { h.OnDrag(d); });
      break;
    }
    case PointerEventType::Up:
    case PointerEventType::Cancel: {
      if (!downPointers_[in.pointerId]) break;
      // Delivers movement that arrived with the release itself before the drag ends.
      if (d.dragging && d.pointerDrag && glm::length(d.delta) > 0)
        Send<IDragHandler>(d.pointerDrag, [&](IDragHandler& h) { h.OnDrag(d); });
      Release(d, in.type == PointerEventType::Cancel);
      // A lifted touch hovers over nothing and is forgotten; the mouse keeps its record and hover.
      // `d` refers into pointers_, so it must not be used after the erase.
      if (in.pointerId >= 0) {
        UpdateHover(d, nullptr);
        hovered_.erase(in.pointerId);
        pointers_.erase(in.pointerId);
        downPointers_.erase(in.pointerId);
      }
      break;
    }
  }
}

void EventSystem::Release(PointerEventData& d, bool cancelled) {
  GameObject* over = RaycastTop(d.position);
  if (d.pointerPress)
    Send<IPointerUpHandler>(d.pointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  // The click needs the nearest click handler under the release to be the very object that took
  // the press.
  if (!cancelled && d.pointerPress && d.pointerPress == clickHandler && d.eligibleForClick)
    Send<IPointerClickHandler>(clickHandler, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  if (d.dragging && d.pointerDrag)
    Send<IEndDragHandler>(d.pointerDrag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  // Cleared only after the calls above, so up, click and end-drag handlers can still read the
  // press and drag state.
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.dragging = false;
  d.eligibleForClick = false;
  downPointers_[d.pointerId] = false;
}

void EventSystem::BuildOverlay(OverlayDrawList& list) {
  // Layout runs again, so objects shown since the input pass are placed before they are drawn.
  EnsureLayout();
  UIMesh mesh;
  for (const Entry& e : Collect()) {
    if (e.alpha <= 0.001f) continue;
    mesh.quads.clear();
    e.graphic->Populate(mesh);
    if (mesh.quads.empty()) continue;
    const glm::mat4 m = e.graphic->transform()->localToWorldMatrix();
    const glm::vec4 tint = e.graphic->tint;
    ScreenRect clip{e.clipRect.x, e.clipRect.y, e.clipRect.width, e.clipRect.height};
    for (const UIQuad& q : mesh.quads) {
      glm::vec4 c = q.color * tint;
      // Group alpha multiplies in last: quad 1.0, tint 0.5 and group 0.8 give 0.4.
      c.a *= e.alpha;
      if (c.a <= 0.001f) continue;
      glm::vec2 p[4];
      for (int i = 0; i < 4; ++i) p[i] = glm::vec2(m * glm::vec4(q.pos[i], 0, 1));
      list.SetState(q.texture, e.clip, clip);
      list.AddQuad(p, q.uv, PackColor(c));
    }
  }
}

}  // namespace engine
