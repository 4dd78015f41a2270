#pragma once
// Game-side state of the widgets the application frame animates: a group's opacity and touch
// blocking, a receiver that takes input, a text label's string, font and size, and a button.
// Each mirrors itself onto the engine widget on the same object when there is one (CanvasGroup,
// Text, Button), so the frame's logic runs and is tested the same with or without drawing.
#include "engine/core/Component.h"

#include <functional>
#include <string>

namespace kelvo {

struct FontAsset;

// Opacity (0..1), whether the group's controls react, and whether it stops touches below it.
class UiGroup : public engine::Component {
 public:
  float alpha() const { return alpha_; }
  void SetAlpha(float a);
  bool interactable = true;
  bool blocksRaycasts = true;
  std::function<void(float)> onAlphaChanged;  // an extra observer of the value

  void Awake() override { Sync(); }
  void LateUpdate() override { Sync(); }
  void Sync();

 private:
  float alpha_ = 1.0f;
};

// Takes touches for its screen while enabled (the dialog's input receiver): the canvas group
// on the same object is interactable only while this is enabled.
class UiRaycaster : public engine::Component {
 public:
  void OnEnable() override { Sync(true); }
  void OnDisable() override { Sync(false); }

 private:
  void Sync(bool on);
};

// A text label.
class UiText : public engine::Component {
 public:
  std::string text;
  const FontAsset* font = nullptr;
  int fontSize = 40;
  bool resizeTextForBestFit = false;
  int resizeTextMaxSize = 40;
  std::function<void(UiText&)> onChanged;  // an extra observer of the values
  void SetText(std::string t) {
    text = std::move(t);
    Changed();
  }
  void Changed();
  void Awake() override { Changed(); }
};

// A pressable button: `onClick` runs when it is pressed while interactable.
class UiButton : public engine::Component {
 public:
  bool interactable = true;
  std::function<void()> onClick;
  // A touch on the engine button of the same object presses this one.
  void Awake() override;
  // Presses the button as a touch would (input blocked by a group above is the caller's test).
  bool Press() {
    if (!interactable || !isActiveAndEnabled() || !onClick) return false;
    auto fn = onClick;
    fn();
    return true;
  }
};

}  // namespace kelvo
