#pragma once
// The paged grid of the level-select and past-tournament dialogs: the grid area with its scroll
// view and the previous and next page buttons under it, each showing the range it opens.
#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "game/scenes/DialogParts.h"

namespace kelvo::dialog_parts {

struct PageButtons {
  UiButton* prev = nullptr;
  UiButton* next = nullptr;
  UiText* prevRange = nullptr;
  UiText* nextRange = nullptr;
};

// "PrevButton" (◀) at the panel's lower left and "NextButton" (▶) at its lower right.
PageButtons MakePageButtons(engine::GameObject* panel);

// "GridArea" in the panel, `top` below its top edge and above the page buttons: five columns
// of 184 x 208 cells made by `makeCell`; the page buttons under it. The dialog takes the grid's
// content and view, the cell maker and the buttons with their range texts.
template <class Dialog, class MakeCell>
void PagedGrid(engine::GameObject* panel, Dialog* dlg, float top, MakeCell makeCell) {
  engine::GameObject* area = MakeChild(panel, "GridArea");
  Stretch(area, 30, 170, 30, top);
  dlg->contentCell = ScrollGrid(area, &dlg->rectScrollView);
  dlg->cellSize = {184, 208};
  dlg->columns = 5;
  dlg->makeCell = makeCell;
  const PageButtons b = MakePageButtons(panel);
  dlg->buttonPrev = b.prev;
  dlg->buttonNext = b.next;
  dlg->textPrevPageRange = b.prevRange;
  dlg->textNextPageRange = b.nextRange;
  dlg->objPrevButton = b.prev->gameObject();
  dlg->objNextButton = b.next->gameObject();
}

}  // namespace kelvo::dialog_parts
