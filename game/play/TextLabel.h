#pragma once
// A text shown on screen (header captions, stroke counter, targets). Holds the string the
// controller writes; the UI layer draws it.
#include "engine/ui/Text.h"

#include <glm/glm.hpp>

#include <string>

namespace engine {
class Transform;
}

namespace kelvo {

// The engine's text widget: `text` and SetText are its own, so the label draws what it holds.
class TextLabel : public engine::Text {};

// How the game screens draw their labels: one line that may run past its box, with an outline
// so it reads over the course.
struct LabelStyle {
  int size = 40;
  glm::vec4 color{1, 1, 1, 1};
  bool bold = true;
  float outline = 2.0f;
  engine::TextAnchor align = engine::TextAnchor::MiddleCenter;
  bool raycastTarget = false;  // labels let touches through to what lies under them
};

// A new label object under `parent`; the caller places its rect.
TextLabel* CreateLabel(engine::Transform* parent, const char* name, const std::string& text, const LabelStyle& style);

}  // namespace kelvo
