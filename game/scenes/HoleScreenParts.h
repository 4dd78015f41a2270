#pragma once
// What the hole's screen and the game viewer's share: the look of a hole before its world
// brings its own, the screen canvas, and the held rotate buttons.
#include <functional>

#include <glm/glm.hpp>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace kelvo {

// Sky, a soft sun and light fog: the look of the hole until a world scene brings its own.
void MakeHoleLook();

// The screen's canvas ("Canvas", fitted to the screen) and its "SafeArea" child, fitted to the
// device's safe area; returns the safe area, under which every button and text of the screen
// goes.
engine::Transform* MakeHoleScreenCanvas();

// A rotate button: held, not clicked. A round blue button with an arrowhead turned by `spin`
// degrees; `down` runs when a finger goes down on it and `up` when it is lifted.
engine::GameObject* MakeHeldRotateButton(engine::Transform* parent, const char* name, glm::vec2 anchor, glm::vec2 pos,
                                         float spin, std::function<void()> down, std::function<void()> up);

}  // namespace kelvo
