#pragma once
// HoleExits: the ways out of a hole and the dialog scenes opened over the game screen. Leaving
// (retry: "Game" again; quit: "Title"; next: the following hole or the title) freezes the
// controls, fades out and takes the old course away at the end of the fade. A dialog scene
// (ball, mission, level, past-tournament or hole selection, help) loads over the game screen
// with its touches off, one at a time; choosing a hole in it reloads the game as it starts to
// hide. The hole's GameController owns one and its buttons call it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "game/base/GamePhase.h"

namespace kelvo {

class GameController;
class UiGroup;

class HoleExits {
 public:
  explicit HoleExits(GameController& gc);
  HoleExits(const HoleExits&) = delete;
  HoleExits& operator=(const HoleExits&) = delete;

  // The game screen's own input group, and the groups hidden while a dialog scene is open
  // (set by the screen's builder).
  engine::Ref<UiGroup> canvGpGameScreen;
  std::vector<engine::Ref<UiGroup>> canvGpsHideAtUIOverlay;

  // Leaves for `scene` once (later calls do nothing); `clearButtonsOnly` freezes only the clear
  // screen's controls (the game-over and pause screens are not up).
  void Leave(const std::string& scene, bool useFadeIn, bool clearButtonsOnly);
  bool IsLeaving() const { return leaving_; }
  void Retry();
  void Quit();
  void Next();

  // A dialog scene over the game screen: touches off, the scene loaded on top, its dialog
  // shown; `phase` while it is open (none: unchanged). False (and nothing changes) while another
  // dialog scene is open, or when the scene is not registered (an error: every dialog registers).
  bool OpenDialogScene(const std::string& sceneName, std::optional<GamePhase> phase,
                       std::function<void()> onStartHide = {}, std::function<void()> onHidden = {});
  bool IsDialogSceneOpen() const { return !openDialogScene_.empty(); }
  void OpenBallSelect();
  void OpenMission();
  void OpenLevelSelect();
  void OpenPastTMSelect();
  void OpenHoleSelect();
  // The game screen's touches, and the groups that hide while a dialog is over the screen.
  void SetUIRaycasterOnOff(bool isOn);
  void ShowOrHideObjectsAtUIOverlay(bool isShow);

 private:
  GameController& gc_;
  std::string openDialogScene_;
  int dialogLoadedConnection_ = 0;
  bool leaving_ = false;
};

}  // namespace kelvo
