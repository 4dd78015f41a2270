/*
 * Opens and closes a panel by fading its group and, if a rect is set, scaling it as well. Open and
 * Close both cancel what is left in tweens before adding their own, so either can interrupt the
 * other. The buttons go off when either begins and come back once opening is done. Without a group
 * both return at once and their callbacks are not run.
 */
#include "game/ui/PanelAnimation.h"

#include "game/ui/Theme.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

void InnerPanel::Cancel() {
  for (auto& t : tweens) t.Cancel();
  tweens.clear();
}

void InnerPanel::Open(engine::Object* owner, std::function<void()> onOpened) {
  if (!group) return;
  open_ = true;
  Cancel();
  group->gameObject()->SetActive(true);
  group->SetAlpha(0.0f);
  if (buttons) buttons->interactable = false;
  engine::Ref<UiGroup> g(group), b(buttons);
  tweens.push_back(engine::Tweens::Value(0.0f, 1.0f, theme::kPanelFadeSeconds, [g](float a) {
                     if (UiGroup* x = g.Get()) x->SetAlpha(a);
                   }, owner).SetRealtime(true));
  auto opened = [b, onOpened = std::move(onOpened)] {
    // Buttons come on before onOpened runs, so that callback can still switch them off.
    if (UiGroup* x = b.Get()) x->interactable = true;
    if (onOpened) onOpened();
  };
  if (rect) {
    rect->transform()->SetLocalScale(glm::vec3(0.0f));
    tweens.push_back(engine::Tweens::Scale(rect->transform(), glm::vec3(1.0f), theme::kPanelScaleSeconds)
                         .SetDelay(theme::kPanelScaleDelay)
                         .SetEase(engine::Ease::OutBack)
                         .SetRealtime(true)
                         .OnComplete(opened));
  } else {
    // With no scaling to wait for, this runs immediately, while the fade is still under way.
    opened();
  }
}

void InnerPanel::Close(engine::Object* owner, std::function<void()> onClosed) {
  if (!group) return;
  open_ = false;
  Cancel();
  if (buttons) buttons->interactable = false;
  engine::Ref<UiGroup> g(group);
  if (rect)
    tweens.push_back(
        engine::Tweens::Scale(rect->transform(), glm::vec3(0.0f), theme::kPanelScaleSeconds).SetRealtime(true));
  // The end of closing hangs on the fade because rect may be null.
  tweens.push_back(engine::Tweens::Value(group->alpha(), 0.0f, theme::kPanelFadeSeconds, [g](float a) {
                     if (UiGroup* x = g.Get()) x->SetAlpha(a);
                   }, owner)
                       .SetDelay(theme::kPanelScaleDelay)
                       .SetRealtime(true)
                       .OnComplete([g, onClosed = std::move(onClosed)] {
                         if (UiGroup* x = g.Get()) x->gameObject()->SetActive(false);
                         if (onClosed) onClosed();
                       }));
}

}  // namespace kelvo
