#pragma once
// The rotate buttons of the hole and the game viewer: held, not clicked. A round blue button
// with an arrowhead turned by `spin` degrees; `down` runs when a finger goes down on it and
// `up` when it is lifted.
#include <functional>

#include <glm/glm.hpp>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace kelvo {

engine::GameObject* MakeHeldRotateButton(engine::Transform* parent, const char* name, glm::vec2 anchor, glm::vec2 pos,
                                         float spin, std::function<void()> down, std::function<void()> up);

}  // namespace kelvo
