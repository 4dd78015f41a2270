#pragma once
// Small helpers the scene builders use to lay out objects and widgets in code, on the
// 1080 x 1920 reference canvas.
#include "engine/core/GameObject.h"

#include <glm/glm.hpp>

#include <string>

namespace engine {
class Canvas;
class RectTransform;
}  // namespace engine

namespace kelvo {

class UiText;
class UiButton;
class UiGroup;

// A root canvas under `parent` (null: a root object of the scene being built).
engine::Canvas* MakeCanvas(engine::GameObject* parent, const std::string& name, int sortingOrder);
// An object with a rectangle, stretched over its parent unless placed afterwards.
engine::GameObject* MakeChild(engine::GameObject* parent, const std::string& name, bool active = true);
// A label filled from the string table by `key` (empty: a plain label), drawn with the font
// pattern `ptnKey` (empty: the label keeps its font).
UiText* MakeLabel(engine::GameObject* parent, const std::string& name, const std::string& key, int fontSize,
                  const std::string& ptnKey = "NotoSansRegular", glm::vec4 color = {0.12f, 0.14f, 0.2f, 1});
// A rounded button with a localised caption (child "Text").
UiButton* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& key,
                     int fontSize = 48, glm::vec4 color = {0.16f, 0.55f, 0.95f, 1});
// A coloured rectangle (a built-in sprite such as "rounded", or plain).
engine::GameObject* MakePanel(engine::GameObject* parent, const std::string& name, glm::vec4 color,
                              const std::string& sprite = "");
// A group (opacity, touch blocking) on an object, mirrored onto an engine canvas group.
UiGroup* AddGroup(engine::GameObject* g);

// Placement: anchored at one point of the parent; or stretched with margins.
void PlaceAt(engine::GameObject* g, glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
void Stretch(engine::GameObject* g, float left = 0, float bottom = 0, float right = 0, float top = 0);

}  // namespace kelvo
