#pragma once
// Small helpers the scene builders use to lay out objects and widgets in code, on the
// 1080 x 1920 reference canvas.
#include "engine/core/GameObject.h"
#include "game/ui/Theme.h"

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
// Fits a root canvas to the screen: scaled by width on phones narrower than 9:16 (by height
// otherwise), with a child "SafeArea" fitted to the device's safe area. Returns that child;
// put every button and text of the screen under it (full-screen dims may stay on the canvas).
engine::GameObject* FitCanvasToScreen(engine::Canvas* canvas);
// An object with a rectangle, stretched over its parent unless placed afterwards.
engine::GameObject* MakeChild(engine::GameObject* parent, const std::string& name, bool active = true);
// A label filled from the string table by `key` (empty: a plain label), drawn with the font
// pattern `ptnKey` (empty: the label keeps its font).
UiText* MakeLabel(engine::GameObject* parent, const std::string& name, const std::string& key, int fontSize,
                  const std::string& ptnKey = theme::kFontRegular, glm::vec4 color = theme::kInk);
// A rounded button with a localised caption (child "Text").
UiButton* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& key,
                     int fontSize = theme::kTextButton, glm::vec4 color = theme::kBlue);
// A coloured rectangle (a built-in sprite such as "rounded", or plain).
engine::GameObject* MakePanel(engine::GameObject* parent, const std::string& name, glm::vec4 color,
                              const std::string& sprite = "");
// A group (opacity, touch blocking) on an object, mirrored onto an engine canvas group.
UiGroup* AddGroup(engine::GameObject* g);

// Placement: anchored at one point of the parent; or stretched with margins.
void PlaceAt(engine::GameObject* g, glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
void Stretch(engine::GameObject* g, float left = 0, float bottom = 0, float right = 0, float top = 0);

}  // namespace kelvo
