#pragma once
// DialogBaseController: the base of every full dialog (a small scene loaded over the current
// screen). It pops the dialog up and closes it with the same real-time animation, blocks input
// while animating, and reports to the opener through three callbacks: shown, starts hiding,
// hidden. States: closed -> popping up -> open (input on) -> closing -> closed.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

#include <functional>

namespace kelvo {

class UiGroup;
class UiRaycaster;

class DialogBaseController : public engine::Component {
 public:
  UiGroup* canvGpBG = nullptr;               // dimmed background
  engine::GameObject* rectDialog = nullptr;  // the panel, scaled 0 -> 1 to pop up
  UiRaycaster* graphicRaycaster = nullptr;   // input on the dialog while enabled
  float timeShowBG = 0.3f;
  float timeShowDialog = 0.4f;
  float timeShowDialogDelay = 0.15f;
  float timeHideDialog = 0.35f;
  float timeHideBG = 0.2f;
  float timeHideBGDelay = 0.2f;
  std::function<void()> callbackShown;
  std::function<void()> callbackStartHidden;
  std::function<void()> callbackHidden;
  bool isStarted = false;

  enum class State { Closed, PoppingUp, Open, Closing };
  State state() const { return state_; }

  virtual void DoStartDialog() {}
  virtual void Draw() {}
  virtual void DoDialogShown() {}

  void ShowDialog(std::function<void()> callbackShown, std::function<void()> callbackStartHidden,
                  std::function<void()> callbackHidden);
  void HideDialog();
  void SetUIRaycasterOnOff(bool isOn);
  bool IsInputOn() const;
  void ShowOrHideObjectsAtUIOverlay(bool isShow);

  void Start() override;
  void OnDestroy() override;

  // The first dialog controller among a scene's root objects and their children.
  static DialogBaseController* FindIn(engine::Scene* scene);

 private:
  void PopUp();
  State state_ = State::Closed;
  engine::TweenHandle bgTween_, panelTween_, overlayTween_;
};

}  // namespace kelvo
