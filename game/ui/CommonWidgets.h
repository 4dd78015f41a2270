#pragma once
// Small widgets shared by the screens: a check box, a button that grows while pressed, a
// blinking group, a button that tints all of its pictures, and rectangle helpers that change
// a pivot or anchors without moving the rectangle.
#include "engine/base/Signal.h"
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

#include <memory>

namespace kelvo {

// A two-state box drawn with one of two sprites; a tap flips it.
class CheckBox : public engine::Component, public engine::IPointerClickHandler {
 public:
  engine::Ref<engine::Image> imgChkbox;
  std::shared_ptr<engine::Sprite> spriteOff;
  std::shared_ptr<engine::Sprite> spriteOn;
  bool isCallChangeEventSameValue = false;
  engine::Signal<bool> OnValueChanged;
  bool On = false;

  // Stores the value, notifies when it changed (or always, with isCallChangeEventSameValue), redraws.
  void SetValue(bool on);
  void Draw();
  void OnPointerClick(engine::PointerEventData& d) override;
  void Start() override { Draw(); }
};

// Scales `rectBase` up by `rate` while the finger is down, back when it lifts or leaves.
class ButtonPressScalingAnimation : public engine::Component,
                                    public engine::IPointerDownHandler,
                                    public engine::IPointerUpHandler,
                                    public engine::IPointerExitHandler {
 public:
  engine::Ref<engine::RectTransform> rectBase;
  float rate = 1.1f;
  float duringTime = 0.15f;
  glm::vec3 orgScale{1.0f};
  engine::TweenHandle idTweenScaleUp;
  engine::TweenHandle idTweenScaleDown;
  bool isDown = false;
  engine::Ref<engine::Selectable> button;

  void Start() override;
  void OnPointerDown(engine::PointerEventData& d) override;
  void OnPointerUp(engine::PointerEventData& d) override;
  void OnPointerExit(engine::PointerEventData& d) override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool Interactable() const;
  void ScaleBack();
};

// Fades its canvas group from fromAlpha to toAlpha and back without end while active.
class Blinking : public engine::Component {
 public:
  float fromAlpha = 1;
  float toAlpha = 0;
  float during = 1;
  engine::Ref<engine::CanvasGroup> canv;
  engine::TweenHandle animeID;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

// A button whose state colours apply to every graphic in it and below it.
class MultiImageButton : public engine::Button {
 protected:
  void DoStateTransition(engine::SelectionState state, bool instant) override;
};

// Changes the pivot; the rectangle stays where it is.
void SetPivotKeepPosition(engine::RectTransform* rt, glm::vec2 pivot);
// Changes the anchors; size and position are corrected so the rectangle stays where it is.
// Without a rectangle parent nothing changes and "Parent cannot find." is logged.
void SetAnchorsKeepPosition(engine::RectTransform* rt, glm::vec2 anchorMin, glm::vec2 anchorMax);

}  // namespace kelvo
