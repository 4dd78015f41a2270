/*
 * Places a dialog's scroll content so that a chosen button shows, and keeps it there until the
 * dialog is up. Begin arms a countdown, and Tick, called each frame, does the rest.
 */
#include "game/dialogs/DialogScroll.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace kelvo {

void DialogScroll::Begin(engine::RectTransform* target) {
  target_ = target;
  wait_ = 1;
}

void DialogScroll::Tick(bool dialogShown) {
  if (!view || !content) return;
  if (wait_ > 0) {
    --wait_;
  } else if (wait_ == 0) {
    wait_ = -1;
    auto* viewRect = view->gameObject()->GetComponent<engine::RectTransform>();
    const float viewHeight = viewRect ? viewRect->rect().height : 0.0f;
    const float contentHeight = content->rect().height;
    float y = 0.0f;
    if (target_) {
      const float buttonHeight = target_->rect().height;
      // A button at -900, 100 high, in a view of 600 gives 900 - 600 + 200 = 500.
      y = -target_->anchoredPosition.y - viewHeight + 2 * buttonHeight;
      if (snapNearTop && y < buttonHeight * 0.5f) y = 0.0f;
    }
    y = std::min(y, contentHeight - viewHeight);
    // Clamping to 0 comes last, so content shorter than the view stays at the top.
    y_ = std::max(0.0f, y);
    view->inertia = false;
    view->StopMovement();
    content->SetAnchoredPosition({content->anchoredPosition.x, y_});
    hold_ = true;
  }
  if (!hold_) return;
  if (!dialogShown) {
    content->SetAnchoredPosition({content->anchoredPosition.x, y_});
    return;
  }
  view->StopMovement();
  view->inertia = true;
  hold_ = false;
}

}  // namespace kelvo
