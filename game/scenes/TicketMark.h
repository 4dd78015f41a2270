#pragma once
// A drawn ticket (a tilted gold card with two notches and a tear line) for the screens that show
// ticket counts; the text fonts have no ticket glyph.
#include <string>

#include <glm/glm.hpp>

namespace engine {
class GameObject;
}

namespace kelvo {

// The ticket fills the width of the box placed at `anchor` + `pos` (as PlaceAt places it) and is
// drawn centred in it; it takes no touches. The notches have the colour of what lies behind.
engine::GameObject* MakeTicketMark(engine::GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                                   glm::vec2 box, glm::vec4 background);

}  // namespace kelvo
