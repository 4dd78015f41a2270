/*
 * Creates the basic objects of a screen: canvases, labels, buttons, panels and groups. The helpers
 * wrap the engine's UI builder and put the game's own components, such as UiText and UiButton, on
 * the same objects as the engine's. New rectangles mostly start stretched over their parent, and
 * callers then use PlaceAt or Stretch to move them.
 */
#include "game/scenes/SceneWidgets.h"

#include "engine/ui/UIBuilder.h"
#include "game/ui/ScreenAdaptation.h"
#include "game/ui/TextLocalizerMulti.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

engine::Canvas* MakeCanvas(engine::GameObject* parent, const std::string& name, int sortingOrder) {
  engine::Canvas* c = engine::ui::CreateCanvas(name, sortingOrder, 0.5f);
  if (parent) c->transform()->SetParent(parent->transform(), false);
  return c;
}

engine::GameObject* FitCanvasToScreen(engine::Canvas* canvas) {
  engine::GameObject* root = canvas->gameObject();
  root->AddComponent<CanvasScreenAutoFix>();
  engine::GameObject* safe = MakeChild(root, "SafeArea");
  // The safe area child has to exist before this, since SetCanvasBounds is given its rectangle as
  // the panel to fit.
  root->AddComponent<SetCanvasBounds>()->panel = safe->GetComponent<engine::RectTransform>();
  return safe;
}

engine::GameObject* MakeChild(engine::GameObject* parent, const std::string& name, bool active) {
  engine::RectTransform* rt = engine::ui::CreateRect(name, parent ? parent->transform() : nullptr);
  rt->Stretch(0, 0, 0, 0);
  rt->gameObject()->SetActive(active);
  return rt->gameObject();
}

UiText* MakeLabel(engine::GameObject* parent, const std::string& name, const std::string& key, int fontSize,
                  const std::string& ptnKey, glm::vec4 color) {
  engine::Text* text = engine::ui::CreateText(parent->transform(), name, "", fontSize, color,
                                              engine::TextAnchor::MiddleCenter);
  text->rectTransform()->Stretch(0, 0, 0, 0);
  engine::GameObject* g = text->gameObject();
  auto* t = g->AddComponent<UiText>();
  t->fontSize = fontSize;
  // Caps best-fit sizing at the design size, so a caller that turns on resizeTextForBestFit gets
  // text that shrinks to its box but does not grow.
  t->resizeTextMaxSize = fontSize;
  // A font pattern alone is enough to add the localizer, even with no string key. With both empty
  // the label stays plain, and its text and font are the caller's business.
  if (!key.empty() || !ptnKey.empty()) {
    auto* loc = g->AddComponent<TextLocalizerMulti>();
    loc->sKey = key;
    loc->sFontPtnKey = ptnKey;
  }
  return t;
}

UiButton* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& key, int fontSize,
                     glm::vec4 color) {
  engine::Button* b = engine::ui::CreateButton(parent->transform(), name, "", color, fontSize);
  engine::GameObject* g = b->gameObject();
  auto* ub = g->AddComponent<UiButton>();
  // The engine button gets an empty caption, and this child carries the text instead. Scene
  // builders look it up as "Text", so the name must stay. Without a key no localizer is added.
  UiText* label = MakeLabel(g, "Text", key, fontSize, key.empty() ? "" : "NotoSansBold", {1, 1, 1, 1});
  Stretch(label->gameObject(), 16, 8, 16, 8);
  return ub;
}

engine::GameObject* MakePanel(engine::GameObject* parent, const std::string& name, glm::vec4 color,
                              const std::string& sprite) {
  engine::Image* img = engine::ui::CreateImage(parent->transform(), name, color, sprite);
  img->rectTransform()->Stretch(0, 0, 0, 0);
  return img->gameObject();
}

UiGroup* AddGroup(engine::GameObject* g) {
  // Adds the engine group only if there is none, and before the UiGroup that works with it.
  if (!g->GetComponent<engine::CanvasGroup>()) g->AddComponent<engine::CanvasGroup>();
  return g->AddComponent<UiGroup>();
}

void PlaceAt(engine::GameObject* g, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  if (auto* rt = g->GetComponent<engine::RectTransform>()) engine::ui::PlaceAt(rt, anchor, position, size);
}

void Stretch(engine::GameObject* g, float left, float bottom, float right, float top) {
  if (auto* rt = g->GetComponent<engine::RectTransform>()) rt->Stretch(left, bottom, right, top);
}

}  // namespace kelvo
