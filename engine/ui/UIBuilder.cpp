/*
 * Builds UI objects in code: each creating helper makes a game object with a rectangle, adds its
 * components and returns the main one for further setup. The widgets all start from CreateRect,
 * directly or through CreateImage. Composite widgets make their child graphics first, then add the
 * controlling component and link it to them. Starting values come last, since applying them needs
 * those links.
 */
#include "engine/ui/UIBuilder.h"

#include "engine/core/GameObject.h"

namespace engine::ui {

Canvas* CreateCanvas(const std::string& name, int sortingOrder, float match) {
  GameObject* g = GameObject::Create(name);
  g->AddComponent<RectTransform>();
  auto* scaler = g->AddComponent<CanvasScaler>();
  scaler->matchWidthOrHeight = match;
  auto* c = g->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  c->rectTransform()->Apply();
  return c;
}

RectTransform* CreateRect(const std::string& name, Transform* parent) {
  GameObject* g = GameObject::Create(name, parent);
  auto* rt = g->AddComponent<RectTransform>();
  rt->Apply();
  return rt;
}

// Apply runs once, after all five fields are written. Returning the rectangle lets calls be
// nested.
RectTransform* Place(RectTransform* rt, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                     glm::vec2 position, glm::vec2 size) {
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = pivot;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  rt->Apply();
  return rt;
}

// One point serves as both anchors and the pivot: with {1, 1} the rectangle's upper right corner
// is placed relative to the parent's upper right corner. As the anchors coincide, size is the
// actual size rather than an addition to the parent's.
RectTransform* PlaceAt(RectTransform* rt, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  return Place(rt, anchor, anchor, anchor, position, size);
}

Image* CreateImage(Transform* parent, const std::string& name, glm::vec4 color, const std::string& sprite) {
  RectTransform* rt = CreateRect(name, parent);
  auto* img = rt->gameObject()->AddComponent<Image>();
  img->color = color;
  if (!sprite.empty()) {
    img->sprite = Sprite::BuiltIn(sprite);
    // A sprite that was not found leaves a plain coloured image; only one with a non-zero border
    // is drawn sliced, so that its corners do not stretch.
    if (img->sprite && img->sprite->border != glm::vec4(0)) img->type = ImageType::Sliced;
  }
  return img;
}

Text* CreateText(Transform* parent, const std::string& name, const std::string& text, int fontSize,
                 glm::vec4 color, TextAnchor alignment) {
  RectTransform* rt = CreateRect(name, parent);
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = alignment;
  return t;
}

Button* CreateButton(Transform* parent, const std::string& name, const std::string& label,
                     glm::vec4 color, int fontSize) {
  Image* bg = CreateImage(parent, name, color, "rounded");
  auto* b = bg->gameObject()->AddComponent<Button>();
  b->targetGraphic = bg;
  // An empty label creates no text child, so callers must not count on one.
  if (!label.empty()) {
    Text* t = CreateText(bg->transform(), "Text", label, fontSize, {1, 1, 1, 1}, TextAnchor::MiddleCenter);
    t->rectTransform()->Stretch(12, 6, 12, 6);
    t->fontStyle = FontStyle::Bold;
    // The label is not wrapped at the button's width, so a long one runs past its sides.
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
  }
  return b;
}

Slider* CreateSlider(Transform* parent, const std::string& name, float minValue, float maxValue, float value) {
  RectTransform* root = CreateRect(name, parent);
  Image* bg = CreateImage(root->transform(), "Background", {0, 0, 0, 0.35f}, "rounded");
  bg->rectTransform()->Stretch(0, 18, 0, 18);
  RectTransform* fillArea = CreateRect("Fill Area", root->transform());
  fillArea->Stretch(0, 18, 0, 18);
  Image* fill = CreateImage(fillArea->transform(), "Fill", {1, 1, 1, 0.6f}, "rounded");
  // With a zero sizeDelta the anchors alone set the size. The slider rewrites the x anchors from
  // its value, while the y anchors 0 to 1 keep the fill at the area's full height.
  Place(fill->rectTransform(), {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  RectTransform* handleArea = CreateRect("Handle Slide Area", root->transform());
  handleArea->Stretch(0, 0, 0, 0);
  Image* handle = CreateImage(handleArea->transform(), "Handle", {1, 1, 1, 1}, "circle");
  // Equal x anchors form the point that the slider moves along the area.
  Place(handle->rectTransform(), {0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  handle->rectTransform()->sizeDelta = {0, 0};
  auto* s = root->gameObject()->AddComponent<Slider>();
  s->fillRect = fill->rectTransform();
  s->handleRect = handle->rectTransform();
  s->targetGraphic = handle;
  s->minValue = minValue;
  s->maxValue = maxValue;
  // The limits must be set first, because the value is clamped to them: 50 would become 1 under
  // the default range of 0 to 1. The rectangles are linked by now too, so fill and handle move at
  // once.
  s->SetValueWithoutNotify(value);
  return s;
}

Toggle* CreateToggle(Transform* parent, const std::string& name, bool on) {
  Image* box = CreateImage(parent, name, {1, 1, 1, 1}, "rounded");
  Image* mark = CreateImage(box->transform(), "Checkmark", {0.16f, 0.55f, 0.95f, 1}, "circle");
  mark->rectTransform()->Stretch(14, 14, 14, 14);
  // Lets pointer hits reach the box, which carries the Toggle.
  mark->raycastTarget = false;
  auto* t = box->gameObject()->AddComponent<Toggle>();
  t->targetGraphic = box;
  t->graphic = mark;
  // The mark must be linked before this call, which sets its alpha to 1 or 0 without a fade; with
  // no graphic, Show does nothing.
  t->SetIsOnWithoutNotify(on);
  return t;
}

InputField* CreateInputField(Transform* parent, const std::string& name, const std::string& placeholder) {
  Image* bg = CreateImage(parent, name, {1, 1, 1, 1}, "rounded");
  Text* ph = CreateText(bg->transform(), "Placeholder", placeholder, 40, {0.5f, 0.5f, 0.55f, 1},
                        TextAnchor::MiddleLeft);
  ph->rectTransform()->Stretch(24, 8, 24, 8);
  Text* tx = CreateText(bg->transform(), "Text", "", 40, {0.1f, 0.1f, 0.12f, 1}, TextAnchor::MiddleLeft);
  // The same insets as the placeholder's, so typed text appears exactly where the hint was.
  tx->rectTransform()->Stretch(24, 8, 24, 8);
  // Keeps typed text from wrapping at the box's width; only newlines start another line.
  tx->horizontalOverflow = HorizontalWrapMode::Overflow;
  auto* f = bg->gameObject()->AddComponent<InputField>();
  f->targetGraphic = bg;
  f->textComponent = tx;
  f->placeholder = ph;
  return f;
}

}  // namespace engine::ui
