/*
 * Turns pointer events and interactable flags into one state and fades the target graphic to that
 * state's colour. The pointer handlers set flags, then Evaluate derives the state and calls
 * DoStateTransition if it differs from the one last shown or an instant pass is asked for. Update
 * repeats the check, so a change in a canvas group above shows without any pointer event.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/Canvas.h"

namespace engine {

bool Selectable::IsInteractable() const {
  return interactable && CanvasGroup::EffectiveInteractable(gameObject());
}

void Selectable::SetInteractable(bool on) {
  interactable = on;
  Evaluate(false);
}

// The order of the tests is the priority: a press held while the pointer slides off stays Pressed,
// because pointerDown_ is tested before pointerInside_.
SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::Awake() {
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Selectable::OnEnable() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
  Evaluate(true);
}

void Selectable::OnDisable() {
  // Without this reset, a widget disabled in mid-press would come back Pressed in OnEnable.
  pointerDown_ = pointerInside_ = false;
  if (Graphic* g = targetGraphic.Get(); g && transition == SelectableTransition::ColorTint)
    g->CrossFadeColor(colors.normalColor * colors.colorMultiplier, 0);
}

void Selectable::Update() { Evaluate(false); }

void Selectable::Evaluate(bool instant) {
  const SelectionState s = currentSelectionState();
  // shown_ starts as Normal, so without shownOnce_ a first pass in that state would be skipped and
  // its tint never applied.
  if (shownOnce_ && s == shown_ && !instant) return;
  shown_ = s;
  shownOnce_ = true;
  DoStateTransition(s, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  if (transition != SelectableTransition::ColorTint) return;
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  glm::vec4 c = colors.normalColor;  // every state is listed below; this keeps the compiler sure of it
  switch (state) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  g->CrossFadeColor(c * colors.colorMultiplier, instant ? 0 : colors.fadeDuration, true);
}

void Selectable::OnPointerDown(PointerEventData&) {
  // Only the press is gated; a release clears the flag even if the widget became non-interactable
  // meanwhile.
  if (!IsInteractable()) return;
  pointerDown_ = true;
  Evaluate(false);
}
void Selectable::OnPointerUp(PointerEventData&) {
  pointerDown_ = false;
  Evaluate(false);
}
void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  Evaluate(false);
}
void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  Evaluate(false);
}

void Button::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Emit();
}

void Toggle::SetIsOn(bool on) {
  // A repeated value emits nothing, so a listener that sets the same value again does not recurse.
  if (on == isOn_) return;
  isOn_ = on;
  Show(false);
  onValueChanged.Emit(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  Show(true);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::Start() { Show(true); }

void Toggle::Show(bool instant) {
  if (Graphic* g = graphic.Get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0 : 0.1f, true);
}

}  // namespace engine
