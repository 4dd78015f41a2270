#pragma once
// Game-side state of the widgets the application frame animates: a group's opacity and touch
// blocking, a receiver that takes input, and a text label's string, font and size. The UI layer
// draws what these hold (UiBinding.h connects them to the engine's widgets); tests read them
// directly.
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
  std::function<void(float)> onAlphaChanged;  // the UI layer mirrors the value

 private:
  float alpha_ = 1.0f;
};

// Takes touches for its screen while enabled (the dialog's input receiver).
class UiRaycaster : public engine::Component {};

// A text label.
class UiText : public engine::Component {
 public:
  std::string text;
  const FontAsset* font = nullptr;
  int fontSize = 40;
  bool resizeTextForBestFit = false;
  int resizeTextMaxSize = 40;
  std::function<void(UiText&)> onChanged;  // the UI layer mirrors the values
  void SetText(std::string t) {
    text = std::move(t);
    Changed();
  }
  void Changed() {
    if (onChanged) onChanged(*this);
  }
};

// A pressable button: `onClick` runs when it is pressed while interactable.
class UiButton : public engine::Component {
 public:
  bool interactable = true;
  std::function<void()> onClick;
  // Presses the button as a touch would (input blocked by a group above is the caller's test).
  bool Press() {
    if (!interactable || !isActiveAndEnabled() || !onClick) return false;
    auto fn = onClick;
    fn();
    return true;
  }
};

}  // namespace kelvo
