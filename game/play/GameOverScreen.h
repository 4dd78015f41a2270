#pragma once
// The pause and game-over screens of the game screen: the pause button; the pause panel with
// resume, retry and quit; the game-over panel with its dropping caption, its share area, retry
// and quit; and, shared by both, the selection buttons (level, hole, mission, past tournament)
// and the skip-level button. The controller opens and closes them (GameControllerPause.cpp,
// HoleResult, HoleExits); this file only builds them.

#include "engine/tween/Tween.h"

#include <functional>

namespace engine {
class GameObject;
class Object;
class Transform;
}  // namespace engine

namespace kelvo {

class GameController;
class UiGroup;

// Builds the screens under `root` (the game screen's safe area) and wires them to the
// controller; also gives `root` the game screen's input and overlay group.
void BuildPauseAndGameOverScreens(GameController* gc, engine::Transform* root);

// The game-side group of a screen part (opacity, touches), made with its engine group.
UiGroup* MakeGroup(engine::GameObject* g);
// The group of `g`, or nullptr.
UiGroup* GroupOf(engine::GameObject* g);
// Sets a group's opacity and whether its controls react (at once).
void SetGroup(engine::GameObject* g, float alpha, bool interactable);
void SetGroupInteractable(engine::GameObject* g, bool interactable);
// Fades a group's opacity from its current value to `to` over `seconds` (on the real clock
// when `realtime`), bound to `owner`; `done` runs at the end.
engine::TweenHandle FadeGroup(engine::GameObject* g, float to, float seconds, bool realtime, engine::Object* owner,
                              std::function<void()> done = {});

}  // namespace kelvo
