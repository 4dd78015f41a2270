#pragma once
// Scrolls a dialog's grid to one of its buttons: one frame after the grid is built the content
// is put where the button shows, near the top of the view, with inertia off, and held there
// every frame until the dialog has popped up; then any motion stops and inertia comes back.
namespace engine {
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace kelvo {

class DialogScroll {
 public:
  engine::ScrollRect* view = nullptr;
  engine::RectTransform* content = nullptr;
  // Positions less than half a button from the top snap to the top.
  bool snapNearTop = false;

  // Aims at `target` (nullptr: the top); the position is taken one frame later.
  void Begin(engine::RectTransform* target);
  // Once a frame from the dialog's Update.
  void Tick(bool dialogShown);
  float targetY() const { return y_; }
  bool holding() const { return hold_; }

 private:
  engine::RectTransform* target_ = nullptr;
  int wait_ = -1;
  bool hold_ = false;
  float y_ = 0.0f;
};

}  // namespace kelvo
