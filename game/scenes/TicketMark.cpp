/*
 * Draws a small ticket from plain UI shapes: a holder of the requested size, a tilted card in it,
 * and notches and a tear line that are children of the card, so they tilt with it.
 */
#include "game/scenes/TicketMark.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/Theme.h"

namespace kelvo {

namespace {
engine::GameObject* Part(engine::GameObject* parent, const char* name, glm::vec4 color, const char* sprite,
                         glm::vec2 pos, glm::vec2 size) {
  engine::GameObject* g = MakePanel(parent, name, color, sprite);
  PlaceAt(g, {0.5f, 0.5f}, pos, size);
  if (auto* img = g->GetComponent<engine::Image>()) img->raycastTarget = false;
  return g;
}
}  // namespace

engine::GameObject* MakeTicketMark(engine::GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                                   glm::vec2 box, glm::vec4 background) {
  engine::GameObject* mark = MakeChild(parent, name);
  PlaceAt(mark, anchor, pos, box);
  // Tilted, the card needs a little less than the box's width.
  const float w = std::min(box.x * 0.86f, box.y * 1.2f);
  // A box of 100 by 100 gives w = min(86, 120) = 86 and a card about 61 high; for 100 by 50 the
  // height decides and w is 60.
  engine::GameObject* card = Part(mark, "Card", theme::kGold, "rounded", {0, 0}, {w, w * 0.71f});
  card->transform()->SetLocalEulerAngles({0, 0, 12});
  // Centred on the card's left and right edges, so half of each circle bites into the card.
  for (float x : {-0.5f, 0.5f}) Part(card, "Notch", background, "circle", {x * w, 0}, glm::vec2(w * 0.26f));
  Part(card, "Tear", {0.75f, 0.55f, 0.05f, 1}, "", {w / 6.0f, 0}, {std::max(2.0f, w * 0.05f), w * 0.52f});
  return mark;
}

}  // namespace kelvo
