#pragma once
// A text shown on screen (header captions, stroke counter, targets). Holds the string the
// controller writes; the UI layer draws it.
#include "engine/ui/Text.h"

#include <string>

namespace kelvo {

// The engine's text widget: `text` and SetText are its own, so the label draws what it holds.
class TextLabel : public engine::Text {};

}  // namespace kelvo
