#pragma once
// A text shown on screen (header captions, stroke counter, targets). Holds the string the
// controller writes; the UI layer draws it.
#include "engine/core/Component.h"

#include <string>

namespace kelvo {

class TextLabel : public engine::Component {
 public:
  std::string text;
  void SetText(std::string t) { text = std::move(t); }
};

}  // namespace kelvo
