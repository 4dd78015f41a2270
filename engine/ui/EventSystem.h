#pragma once
// Pointer events for the UI. Each frame the event system lays out the canvases, then turns
// this frame's pointer input (mouse as pointer -1, touches 0, 1, ...) into events on the
// topmost graphic under the pointer: enter/exit, down, up, click (released over what was
// pressed), and drag begin/drag/end once the pointer has moved `pixelDragThreshold` pixels.
// An event goes to the nearest object, from the hit one up through its parents, that has a
// component implementing its handler interface. The event system also builds the overlay
// the renderer draws, and keeps working headless (layout and events, no drawing).
#include "engine/base/Signal.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Input.h"
#include "engine/render/Overlay.h"

#include <glm/glm.hpp>

#include <map>
#include <vector>

namespace engine {

class Graphic;

// An object the event system remembers across frames: it reads null once the object is
// destroyed, so a pointer held over a screen that is unloaded never touches freed memory.
class HeldObject {
 public:
  HeldObject() = default;
  HeldObject(GameObject* g) : ref_(g) {}
  HeldObject& operator=(GameObject* g) {
    ref_ = Ref<GameObject>(g);
    return *this;
  }
  operator GameObject*() const { return ref_.Get(); }
  GameObject* operator->() const { return ref_.Get(); }
  GameObject* get() const { return ref_.Get(); }

 private:
  Ref<GameObject> ref_;
};

struct PointerEventData {
  int pointerId = -1;
  glm::vec2 position{0};
  glm::vec2 delta{0};
  glm::vec2 pressPosition{0};
  HeldObject pointerEnter;     // what the pointer is over
  HeldObject pointerPress;     // what received the press
  HeldObject rawPointerPress;  // what was hit at the press
  HeldObject pointerDrag;      // what receives the drag
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  float clickTime = 0;
  bool used = false;
  void Use() { used = true; }
};

struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData&) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData&) = 0; };
struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData&) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData&) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData&) = 0; };
struct IInitializePotentialDragHandler { virtual ~IInitializePotentialDragHandler() = default; virtual void OnInitializePotentialDrag(PointerEventData&) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData&) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData&) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData&) = 0; };
struct ISelectHandler { virtual ~ISelectHandler() = default; virtual void OnSelect() = 0; };
struct IDeselectHandler { virtual ~IDeselectHandler() = default; virtual void OnDeselect() = 0; };

namespace ExecuteEvents {
// The nearest object from `g` up that has an enabled component implementing H.
template <class H>
GameObject* GetEventHandler(GameObject* g) {
  for (GameObject* o = g; o; o = o->transform()->parent() ? o->transform()->parent()->gameObject() : nullptr)
    for (auto& c : o->components())
      if (!c->IsDestroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return o;
  return nullptr;
}
// Calls fn on every enabled component of `g` implementing H; true if there was one.
template <class H, class F>
bool Execute(GameObject* g, F&& fn) {
  if (!g || g->IsDestroyed()) return false;
  std::vector<Ref<Component>> list;
  for (auto& c : g->components())
    if (dynamic_cast<H*>(c.get())) list.emplace_back(c.get());
  bool any = false;
  for (auto& r : list)
    if (Component* c = r.Get(); c && c->isActiveAndEnabled()) {
      fn(*dynamic_cast<H*>(c));
      any = true;
    }
  return any;
}
}  // namespace ExecuteEvents

struct RaycastResult {
  Graphic* graphic = nullptr;
  GameObject* gameObject = nullptr;
  int order = 0;  // drawing order; higher is on top
};

class EventSystem : public Subsystem, public OverlaySource {
 public:
  EventSystem();
  ~EventSystem() override;

  static EventSystem* current();

  float pixelDragThreshold = 10.0f;

  // Graphics under a screen point, topmost first (respecting groups, masks, raycastTarget).
  std::vector<RaycastResult> RaycastAll(glm::vec2 screen) const;
  GameObject* RaycastTop(glm::vec2 screen) const;
  // Whether a pointer (or any pointer, for -2) is over a touch-catching graphic.
  bool IsPointerOverGameObject(int pointerId = -1) const;

  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  void SetSelectedGameObject(GameObject* g);

  // Pointer state of a pointer that is down or hovering; nullptr otherwise.
  const PointerEventData* pointer(int pointerId) const;

  void OnInput() override;
  void BuildOverlay(OverlayDrawList& list) override;

 private:
  void Process(const PointerInput& in);
  void UpdateHover(PointerEventData& d, GameObject* over);
  void Release(PointerEventData& d, bool cancelled);
  void EnsureLayout();
  std::map<int, PointerEventData> pointers_;
  std::map<int, std::vector<Ref<GameObject>>> hovered_;
  std::map<int, bool> downPointers_;
  Ref<GameObject> selected_;
};

// Callbacks bound per event in a scene, for objects that want pointer events without a
// component of their own (the shot input's touch area, a slider's release).
class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  Signal<PointerEventData&> onPointerEnter, onPointerExit, onPointerDown, onPointerUp,
      onPointerClick, onBeginDrag, onDrag, onEndDrag;
  // False: a drag begins with the first move, however small (the shot input counts every pixel).
  bool dragThreshold = true;
  void OnInitializePotentialDrag(PointerEventData& d) override { d.useDragThreshold = dragThreshold; }
  void OnPointerEnter(PointerEventData& d) override { onPointerEnter.Emit(d); }
  void OnPointerExit(PointerEventData& d) override { onPointerExit.Emit(d); }
  void OnPointerDown(PointerEventData& d) override { onPointerDown.Emit(d); }
  void OnPointerUp(PointerEventData& d) override { onPointerUp.Emit(d); }
  void OnPointerClick(PointerEventData& d) override { onPointerClick.Emit(d); }
  void OnBeginDrag(PointerEventData& d) override { onBeginDrag.Emit(d); }
  void OnDrag(PointerEventData& d) override { onDrag.Emit(d); }
  void OnEndDrag(PointerEventData& d) override { onEndDrag.Emit(d); }
};

}  // namespace engine
