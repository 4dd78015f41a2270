#pragma once
// A compact way to build screens in code: canvases, rectangles placed by anchors, images,
// texts and buttons with readable defaults (rounded panels, Noto Sans, soft outlines).
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <string>

namespace engine::ui {

// A root canvas scaled to the 1080 x 1920 reference (match 0 = width, 1 = height).
Canvas* CreateCanvas(const std::string& name, int sortingOrder = 0, float match = 0.5f);
// An object with a rectangle under `parent`.
RectTransform* CreateRect(const std::string& name, Transform* parent);
// Places a rectangle: anchors (min, max), pivot, position from the anchor point, size delta.
RectTransform* Place(RectTransform* rt, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                     glm::vec2 position, glm::vec2 size);
// Anchored at one point of the parent (both anchors there, pivot there too).
RectTransform* PlaceAt(RectTransform* rt, glm::vec2 anchor, glm::vec2 position, glm::vec2 size);

Image* CreateImage(Transform* parent, const std::string& name, glm::vec4 color,
                   const std::string& builtInSprite = "");
Text* CreateText(Transform* parent, const std::string& name, const std::string& text, int fontSize,
                 glm::vec4 color = {1, 1, 1, 1}, TextAnchor alignment = TextAnchor::MiddleCenter);
// A rounded button with a centred label (child "Text").
Button* CreateButton(Transform* parent, const std::string& name, const std::string& label,
                     glm::vec4 color = {0.16f, 0.55f, 0.95f, 1}, int fontSize = 44);
// A horizontal slider with background, fill and a round handle.
Slider* CreateSlider(Transform* parent, const std::string& name, float minValue, float maxValue, float value);
// A toggle: a rounded box and a check mark (child "Checkmark").
Toggle* CreateToggle(Transform* parent, const std::string& name, bool on);
InputField* CreateInputField(Transform* parent, const std::string& name, const std::string& placeholder);

}  // namespace engine::ui
