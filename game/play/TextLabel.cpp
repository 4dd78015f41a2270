/*
 * Makes a rectangle under the parent, adds the label to its object and copies the text and style
 * onto it before returning it.
 */
#include "game/play/TextLabel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UIBuilder.h"

namespace kelvo {

TextLabel* CreateLabel(engine::Transform* parent, const char* name, const std::string& text, const LabelStyle& style) {
  engine::GameObject* g = engine::ui::CreateRect(name, parent)->gameObject();
  auto* l = g->AddComponent<TextLabel>();
  l->text = text;
  l->fontSize = style.size;
  l->color = style.color;
  l->alignment = style.align;
  l->fontStyle = style.bold ? engine::FontStyle::Bold : engine::FontStyle::Normal;
  l->outlineWidth = style.outline;
  // Fixed rather than read from the style, so long text runs on instead of wrapping.
  l->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
  l->raycastTarget = style.raycastTarget;
  return l;
}

}  // namespace kelvo
