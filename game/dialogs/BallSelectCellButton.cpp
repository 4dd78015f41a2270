/*
 * Keeps the state of one ball in the grid and turns it into what the cell shows and whether it can
 * be pressed. SetValues may come before or after Start: before it the values are only stored, and
 * Start does the first drawing. A press marks the cell itself and then reports the ball number
 * through the callback; clearing the mark on another cell is left to the owner, through Unselect.
 */
#include "game/dialogs/BallSelectCellButton.h"

#include <fmt/format.h>

#include "engine/ui/Image.h"
#include "game/data/DataManager.h"
#include "game/ui/UiGroup.h"
#include "game/dialogs/DialogHelpers.h"

namespace kelvo {

using namespace dialog_util;

void BallSelectCellButton::SetValues(int32_t ball, std::shared_ptr<engine::Sprite> thumb, bool locked, bool selected,
                                     bool restricted, std::function<void(int32_t)> onClick) {
  ballNumber = ball;
  spriteThumb = std::move(thumb);
  isLocked = locked;
  isSelected = selected;
  isRestricted = restricted;
  callbackOnClick = std::move(onClick);
  if (isStarted) Draw();
}

void BallSelectCellButton::Start() {
  isStarted = true;
  if (button) button->onClick = [this] { OnClick(); };
  Draw();
}

void BallSelectCellButton::Draw() {
  if (imgBall && spriteThumb) imgBall->SetSprite(spriteThumb);
  if (textNumber) textNumber->SetText(fmt::format("No.{:02}", ballNumber));
  SetActive(objSelectFrame, isSelected);
  // The text is emptied for an owned ball, so the last branch below need not hide the note.
  if (textNote) textNote->SetText(isLocked ? DataManager::GetBallGetNote(ballNumber) : std::string());
  // Locked is tested first, so a ball that is both locked and restricted shows how to earn it, not
  // the label.
  if (isLocked) {
    SetActive(objLockOverlay, true);
    SetActive(objLockMark, true);
    if (textNote) SetActive(textNote->gameObject(), true);
    SetActive(objRestrictedLabel, false);
  } else if (isRestricted) {
    SetActive(objLockOverlay, true);
    SetActive(objLockMark, false);
    if (textNote) SetActive(textNote->gameObject(), false);
    SetActive(objRestrictedLabel, true);
  } else {
    SetActive(objLockOverlay, false);
    SetActive(objRestrictedLabel, false);
  }
  // The note or the label takes the number's place under a locked or not allowed ball.
  if (textNumber) SetActive(textNumber->gameObject(), clickable());
  if (button) button->interactable = clickable();
}

void BallSelectCellButton::Unselect() {
  isSelected = false;
  SetActive(objSelectFrame, false);
}

void BallSelectCellButton::OnClick() {
  if (!clickable()) return;
  isSelected = true;
  SetActive(objSelectFrame, true);
  if (callbackOnClick) {
    // A copy is called, so the function stays alive even if the callback leads to SetValues
    // replacing the member.
    auto cb = callbackOnClick;
    cb(ballNumber);
  }
}

}  // namespace kelvo
