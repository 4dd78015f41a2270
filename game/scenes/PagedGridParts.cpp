/*
 * Makes the two page buttons at the panel's lower corners and returns both together with their
 * range labels.
 */
#include "game/scenes/PagedGridParts.h"

namespace kelvo::dialog_parts {

PageButtons MakePageButtons(engine::GameObject* panel) {
  PageButtons b;
  b.prev = PagerButton(panel, "PrevButton", "\u25C0", {0.0f, 0.0f}, {40, 34}, &b.prevRange);
  b.next = PagerButton(panel, "NextButton", "\u25B6", {1.0f, 0.0f}, {-40, 34}, &b.nextRange);
  return b;
}

}  // namespace kelvo::dialog_parts
