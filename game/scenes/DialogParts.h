#pragma once
// Parts the dialog scene builders share: the palette, labels, the dialog frame (canvas, dimmed
// background, the panel with its title band and close button), a scrolling grid, the padlock
// mark, the page buttons of paged lists and the level button (also the hole button of the
// course dialog).
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/scenes/DialogFrame.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/Theme.h"
#include "game/ui/UiGroup.h"

namespace engine {
struct Sprite;
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace kelvo {

class LevelSelectCellButton;

namespace dialog_parts {

// The shared theme's colours, and the few only these dialogs draw.
using theme::kWhite;
using theme::kInk;
using theme::kMuted;
using theme::kShade;
using theme::kPanel;
using theme::kHeader;
using theme::kGold;
using theme::kGreen;
using theme::kOrange;
inline const glm::vec4 kStarEmpty{0.82f, 0.85f, 0.9f, 1};
inline const glm::vec4 kOpenCell{1, 1, 1, 1};
inline const glm::vec4 kLockedCell{0.74f, 0.77f, 0.83f, 1};

void Outline(UiText* t, float width, glm::vec4 color = {0, 0, 0, 0.45f});
UiText* Label(engine::GameObject* parent, const char* name, const std::string& key, int size, glm::vec4 color,
              glm::vec2 anchor, glm::vec2 pos, glm::vec2 box, const char* font = "NotoSansBold");
void Align(UiText* t, engine::TextAnchor a);
// A drawn padlock: a ring for the shackle over a rounded body.
engine::GameObject* LockMark(engine::GameObject* parent, glm::vec2 pos, float size, glm::vec4 color);
// A vertical scroll view over `area` with its grid content anchored at the top.
engine::RectTransform* ScrollGrid(engine::GameObject* area, engine::ScrollRect** viewOut);
// The ball pictures ("ball_th_07"), read once from the content folder's ball thumbnails; null
// when there is none.
std::shared_ptr<engine::Sprite> BallThumb(const std::string& name);
// A page button of a paged list ("PrevButton" anchored on the left, "NextButton" on the right):
// the arrow on its outer side and the range of the page it leads to (`rangeOut`) beside it.
UiButton* PagerButton(engine::GameObject* parent, const char* name, const char* arrow, glm::vec2 anchor,
                      glm::vec2 pos, UiText** rangeOut);
// A white card across the panel under its title band: a caption on the left and a value on the
// right, which is returned (named `valueName`, `valueSize` high and `valueWidth` wide).
struct CardValue {
  const char* name;
  int size;
  float width;
};
UiText* CaptionValueCard(engine::GameObject* panel, const char* name, const char* captionKey, int captionSize,
                         glm::vec2 cardSize, CardValue value, engine::GameObject** cardOut = nullptr);
// One level button (number, stars, best strokes, lock) under the grid content.
LevelSelectCellButton* MakeLevelCell(engine::RectTransform* content);

// The dialog's frame (DialogFrame.h: fitted to the screen and its safe area), a little above
// the middle.
template <class Dialog>
Dialog* DialogFrame(const char* name, glm::vec2 panelSize, const char* titleKey, engine::GameObject** panelOut) {
  DialogFrameParts f;
  Dialog* dlg = MakeDialogFrame<Dialog>(name, panelSize, titleKey, &f, {0, 50});
  dlg->buttonClose = f.close;
  *panelOut = f.panel;
  return dlg;
}

}  // namespace dialog_parts
}  // namespace kelvo
