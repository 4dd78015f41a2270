#pragma once
// Small helpers the scene builders use to lay out objects and widgets in code.
#include "engine/core/GameObject.h"

#include <string>

namespace kelvo {

class UiText;
class UiButton;
class TextLocalizerMulti;

engine::GameObject* MakeChild(engine::GameObject* parent, const std::string& name, bool active = true);
// A label filled from the string table by `key` (empty: a plain label), drawn with `ptnKey`.
UiText* MakeLabel(engine::GameObject* parent, const std::string& name, const std::string& key, int fontSize,
                  const std::string& ptnKey = "NotoSansRegular");
// A button with a localised caption.
UiButton* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& key, int fontSize = 48);

}  // namespace kelvo
