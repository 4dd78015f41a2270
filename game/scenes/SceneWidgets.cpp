#include "game/scenes/SceneWidgets.h"

#include "game/i18n/TextLocalizerMulti.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

engine::GameObject* MakeChild(engine::GameObject* parent, const std::string& name, bool active) {
  engine::GameObject* g = engine::GameObject::Create(name, parent ? parent->transform() : nullptr);
  g->SetActive(active);
  return g;
}

UiText* MakeLabel(engine::GameObject* parent, const std::string& name, const std::string& key, int fontSize,
                  const std::string& ptnKey) {
  engine::GameObject* g = MakeChild(parent, name);
  auto* t = g->AddComponent<UiText>();
  t->fontSize = fontSize;
  t->resizeTextMaxSize = fontSize;
  if (!key.empty() || !ptnKey.empty()) {
    auto* loc = g->AddComponent<TextLocalizerMulti>();
    loc->sKey = key;
    loc->sFontPtnKey = ptnKey;
  }
  return t;
}

UiButton* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& key, int fontSize) {
  engine::GameObject* g = MakeChild(parent, name);
  auto* b = g->AddComponent<UiButton>();
  MakeLabel(g, "Text", key, fontSize, "NotoSansBold");
  return b;
}

}  // namespace kelvo
