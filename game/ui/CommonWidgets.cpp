/*
 * Answers pointer, state and lifecycle events by redrawing a check box, scaling a pressed button,
 * blinking a group or tinting a button's graphics, and reworks a rectangle's pivot or anchors in
 * place. The press animation records its resting scale in Start and takes its later targets from
 * that value, so Start has to run before the first press. The blinker finds its group in Awake,
 * then starts and stops its loop with enable and disable. The rectangle functions call Apply
 * before reading layout values and again after writing them.
 */
#include "game/ui/CommonWidgets.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UITweens.h"
#include "game/audio/SoundManager.h"

namespace kelvo {

// ---- CheckBox ------------------------------------------------------------------------------

void CheckBox::Draw() {
  if (engine::Image* img = imgChkbox.Get()) img->sprite = On ? spriteOn : spriteOff;
}

void CheckBox::SetValue(bool on) {
  const bool changed = on != On;
  On = on;
  // Listeners run after On is stored, so they read the new value. If one calls SetValue again, the
  // Draw below still shows the final state, because it reads On.
  if (changed || isCallChangeEventSameValue) OnValueChanged.Emit(on);
  Draw();
}

void CheckBox::OnPointerClick(engine::PointerEventData&) {
  // The sound belongs to the tap; SetValue called from code plays nothing here.
  if (SoundManager::Instance) SoundManager::Instance->PlaySE(SEID::Ti);
  SetValue(!On);
}

// ---- ButtonPressScalingAnimation -----------------------------------------------------------

void ButtonPressScalingAnimation::Start() {
  if (!rectBase) rectBase = GetComponent<engine::RectTransform>();
  if (!button) button = GetComponent<engine::Selectable>();
  if (engine::RectTransform* r = rectBase.Get()) {
    orgScale = r->transform()->localScale();
    // A resting scale of zero would make orgScale * rate zero too, and the button would never
    // appear, so 1 is used instead.
    if (orgScale == glm::vec3(0)) orgScale = glm::vec3(1);
  }
}

bool ButtonPressScalingAnimation::Interactable() const {
  if (engine::Selectable* b = button.Get()) return b->IsInteractable();
  return true;
}

void ButtonPressScalingAnimation::OnPointerDown(engine::PointerEventData&) {
  engine::RectTransform* r = rectBase.Get();
  if (!r || !Interactable()) return;
  isDown = true;
  idTweenScaleUp.Cancel();
  idTweenScaleDown.Cancel();
  // The target comes from orgScale, not from the current scale, so quick repeated presses do not
  // add up: at scale 1 and rate 1.1 it stays 1.1.
  idTweenScaleUp = engine::Tweens::Scale(r->transform(), orgScale * rate, duringTime).SetRealtime(true);
}

void ButtonPressScalingAnimation::ScaleBack() {
  engine::RectTransform* r = rectBase.Get();
  if (!r) return;
  idTweenScaleUp.Cancel();
  idTweenScaleDown.Cancel();
  idTweenScaleDown = engine::Tweens::Scale(r->transform(), orgScale, duringTime).SetRealtime(true);
}

void ButtonPressScalingAnimation::OnPointerUp(engine::PointerEventData&) {
  if (!Interactable()) return;
  isDown = false;
  ScaleBack();
}

// A normal lift clears isDown first, so an exit that follows it does nothing.
void ButtonPressScalingAnimation::OnPointerExit(engine::PointerEventData&) {
  // Leaving the button with the finger still down puts it back (once).
  if (!isDown || !Interactable() || idTweenScaleDown.IsActive()) return;
  isDown = false;
  ScaleBack();
}

void ButtonPressScalingAnimation::OnDisable() {
  // A press cancelled by the button going away must not leave it enlarged.
  if (isDown) {
    idTweenScaleUp.Cancel();
    if (engine::RectTransform* r = rectBase.Get()) r->transform()->SetLocalScale(orgScale);
    isDown = false;
  }
}

void ButtonPressScalingAnimation::OnDestroy() {
  idTweenScaleUp.Cancel();
  idTweenScaleDown.Cancel();
}

// ---- Blinking ------------------------------------------------------------------------------

void Blinking::Awake() {
  canv = GetComponent<engine::CanvasGroup>();
  if (!canv) {
    KLOG_WARN("ui", "Blinking on '{}' needs a canvas group; removed", gameObject()->name);
    engine::Object::Destroy(this);
  }
}

void Blinking::OnEnable() {
  engine::CanvasGroup* g = canv.Get();
  if (!g) return;
  animeID.Cancel();
  // Each enable starts again from fromAlpha, since the cancelled loop can have stopped at a value
  // in between.
  g->alpha = fromAlpha;
  animeID = engine::UITweens::Alpha(g, toAlpha, during).SetLoops(-1, engine::LoopType::PingPong);
}

void Blinking::OnDisable() { animeID.Cancel(); }

// ---- MultiImageButton ----------------------------------------------------------------------

void MultiImageButton::DoStateTransition(engine::SelectionState state, bool instant) {
  glm::vec4 c{1, 1, 1, 1};
  switch (state) {
    case engine::SelectionState::Normal: c = colors.normalColor; break;
    case engine::SelectionState::Highlighted: c = colors.highlightedColor; break;
    case engine::SelectionState::Pressed: c = colors.pressedColor; break;
    case engine::SelectionState::Selected: c = colors.selectedColor; break;
    case engine::SelectionState::Disabled: c = colors.disabledColor; break;
  }
  // All four channels take the multiplier, alpha included.
  c *= colors.colorMultiplier;
  // The graphics are looked up on each transition, so children added later are tinted too.
  for (engine::Graphic* g : gameObject()->GetComponentsInChildren<engine::Graphic>(true))
    g->CrossFadeColor(c, instant ? 0 : colors.fadeDuration, true);
}

// ---- Keeping position ----------------------------------------------------------------------

void SetPivotKeepPosition(engine::RectTransform* rt, glm::vec2 pivot) {
  if (!rt) return;
  // With point anchors this is the pivot change times the rectangle's size; with stretched
  // anchors the anchor reference point moves with the pivot as well, which sizeDelta accounts for.
  rt->Apply();
  // This must come before the pivot is overwritten. For a width of 200 and a pivot x going from 0
  // to 0.5, the position gains 0.5 * 200 = 100.
  rt->anchoredPosition += (pivot - rt->pivot) * rt->sizeDelta;
  rt->pivot = pivot;
  rt->Apply();
}

void SetAnchorsKeepPosition(engine::RectTransform* rt, glm::vec2 anchorMin, glm::vec2 anchorMax) {
  if (!rt) return;
  engine::RectTransform* parent = rt->parentRect();
  if (!parent) {
    KLOG_ERROR("ui", "Parent cannot find.");
    return;
  }
  rt->Apply();
  const glm::vec2 P = parent->size();
  // These are the rectangle's corners measured from its anchors: position 50, width 100 and pivot
  // 0.5 give offsets 0 and 100.
  const glm::vec2 offsetMin = rt->anchoredPosition - rt->sizeDelta * rt->pivot;
  const glm::vec2 offsetMax = rt->anchoredPosition + rt->sizeDelta * (glm::vec2(1) - rt->pivot);
  // An edge offset loses what its anchor gains in parent units. In a parent 400 wide, moving both
  // x anchors from 0 to 0.5 takes off 200, so 0 and 100 become -200 and -100.
  const glm::vec2 newMin = offsetMin - (anchorMin - rt->anchorMin) * P;
  const glm::vec2 newMax = offsetMax - (anchorMax - rt->anchorMax) * P;
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->sizeDelta = newMax - newMin;
  // Uses the sizeDelta just written, so the order matters. In the same example the width is 100
  // again and the position is -200 + 100 * 0.5 = -150.
  rt->anchoredPosition = newMin + rt->sizeDelta * rt->pivot;
  rt->Apply();
}

}  // namespace kelvo
