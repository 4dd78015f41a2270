#pragma once
// HoleNumber: the hole-number sign beside the cup. Its two text faces (front and back of the
// board) show the same text, which the hole controller sets when the course is ready.
#include "engine/base/Object.h"
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace kelvo {

// One text face of a sign: the text, drawn on the face's object plane (its +Z side) at
// `size` units per line, in `color`.
class HoleNumberFace : public engine::Component {
 public:
  std::string text;
  glm::vec4 color{0.1f, 0.1f, 0.1f, 1.0f};
  float size = 0.35f;
  void SetText(std::string t) { text = std::move(t); }
};

class HoleNumber : public engine::Component {
 public:
  // Exactly two entries: the two faces of the sign.
  std::vector<engine::Ref<HoleNumberFace>> textHoleNumbers;

  // Logs "Error Text Hole Number" unless there are exactly two faces.
  void Start() override;
  // Sets both faces (each face that exists).
  void SetHoleNumberText(const std::string& text);
};

}  // namespace kelvo
