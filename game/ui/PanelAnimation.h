#pragma once
// The open and close animation of a panel inside a screen (a confirm or choice panel): opening
// fades its group in over 0.3 s while the panel scales from 0 to 1 over 0.35 s after 0.1 s, its
// buttons reacting only when the scaling ends; closing makes the buttons unreactive, scales the
// panel to 0 over 0.35 s and fades the group out over 0.3 s after 0.1 s, then deactivates it.
// Real time, so a paused game still animates them.
#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

namespace kelvo {

class UiGroup;

struct InnerPanel {
  UiGroup* group = nullptr;               // faded; its object is (de)activated
  engine::GameObject* rect = nullptr;     // scaled
  UiGroup* buttons = nullptr;             // reacting only while fully open
  std::vector<engine::TweenHandle> tweens;  // the running animations (cancelled by the next one)

  bool isOpen() const { return open_; }
  // `owner` binds the tweens (cancelled when it is destroyed); `onOpened` runs when the buttons react.
  void Open(engine::Object* owner, std::function<void()> onOpened = {});
  void Close(engine::Object* owner, std::function<void()> onClosed = {});
  void Cancel();

 private:
  bool open_ = false;
};

}  // namespace kelvo
