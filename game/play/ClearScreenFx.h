#pragma once
// Small helpers of the result screens: null-safe show/hide, texts and scales, a UI group's
// visibility, opacity and touches in one call, and opacity fades of a group.
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/play/TextLabel.h"
#include "game/ui/UiGroup.h"

namespace kelvo::clear_fx {

inline void SetActive(engine::GameObject* g, bool on) {
  if (g) g->SetActive(on);
}
inline void SetActive(const engine::Ref<engine::GameObject>& g, bool on) { SetActive(g.Get(), on); }

inline void SetText(const engine::Ref<TextLabel>& t, const std::string& s) {
  if (TextLabel* l = t.Get()) l->text = s;
}

inline void SetScale(engine::GameObject* g, float s) {
  if (g) g->transform()->SetLocalScale(glm::vec3(s));
}

inline engine::RectTransform* Rect(engine::GameObject* g) {
  return g ? g->GetComponent<engine::RectTransform>() : nullptr;
}

// Visibility, opacity and whether the group's controls react (touches are blocked only while
// they react, so a fading group never swallows a press meant for what lies under it).
inline void SetGroup(UiGroup* g, bool active, float alpha, bool interactable) {
  if (!g) return;
  g->gameObject()->SetActive(active);
  g->interactable = interactable;
  g->blocksRaycasts = interactable;
  g->SetAlpha(alpha);
}

// Fades the group's opacity from `from` to `to`; the tween dies with the group.
inline engine::TweenHandle Fade(UiGroup* g, float from, float to, float seconds, float delay,
                                std::function<void()> done = {}, bool realtime = false) {
  if (!g) {
    if (done) done();
    return {};
  }
  engine::Ref<UiGroup> ref(g);
  auto b = engine::Tweens::Value(
      from, to, seconds,
      [ref](float a) {
        if (UiGroup* u = ref.Get()) u->SetAlpha(a);
      },
      g);
  b.SetDelay(delay).SetRealtime(realtime);
  if (done) b.OnComplete(std::move(done));
  return b;
}

inline void SetInteractive(UiGroup* g, bool on) {
  if (!g) return;
  g->interactable = on;
  g->blocksRaycasts = on;
}

// Keeps the reward ball's display point in front of the camera, under the dialog's window.
void PlaceBallDisplay(engine::GameObject* holder, engine::GameObject* window);

}  // namespace kelvo::clear_fx
