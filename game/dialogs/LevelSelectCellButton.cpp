/*
 * Takes the values of one level from its owner and draws the button from them. SetValues and Start
 * may come in either order: values that arrive before Start are only kept, and Start then draws
 * them. A later SetValues redraws at once, so one button can be filled again for another level.
 */
#include "game/dialogs/LevelSelectCellButton.h"

#include <algorithm>
#include <string>

#include "engine/ui/Image.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

void LevelSelectCellButton::SetValues(int32_t hole, int32_t s, int32_t strk, bool locked,
                                      std::function<void(int32_t)> onClick) {
  holeNumber = hole;
  stars = s;
  strokes = strk;
  isLocked = locked;
  callbackOnClick = std::move(onClick);
  hasValues_ = true;
  if (isStarted) Draw();
}

void LevelSelectCellButton::Start() {
  isStarted = true;
  if (button) button->onClick = [this] { OnClick(); };
  Draw();
}

void LevelSelectCellButton::Draw() {
  // A button that has no values yet shows an empty number with the locked look.
  const bool locked = isLocked || !hasValues_;
  const size_t base = locked ? 1 : 0;
  if (imgBase) {
    if (spriteBases[base]) imgBase->SetSprite(spriteBases[base]);
    imgBase->color = colorBases[base];
  }
  for (engine::GameObject* g : hideObjectsAtLocked)
    if (g) g->SetActive(!locked);
  for (engine::GameObject* g : showObjectsAtLocked)
    if (g) g->SetActive(locked);
  if (button) button->interactable = !locked;
  if (textNumber) textNumber->SetText(hasValues_ ? std::to_string(holeNumber) : std::string());
  if (locked) return;
  if (textBestValue) textBestValue->SetText(strokes == 0 ? std::string("-") : std::to_string(strokes));
  // Index i is lit while it is below the star count: 2 stars light images 0 and 1 and leave image
  // 2 off.
  for (size_t i = 0; i < imgStars.size(); ++i)
    if (imgStars[i]) imgStars[i]->SetActive(static_cast<int32_t>(i) < stars);
}

void LevelSelectCellButton::OnClick() {
  if (isLocked || !hasValues_ || !callbackOnClick) return;
  // The copy keeps the function alive while it runs, even if it leads to a SetValues that replaces
  // callbackOnClick.
  auto cb = callbackOnClick;
  cb(holeNumber);
}

}  // namespace kelvo
