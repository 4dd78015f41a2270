#pragma once
// Parts the dialog scene builders share: the palette, labels, the dialog frame (canvas, dimmed
// background, the panel with its title band and close button), a scrolling grid, the padlock
// mark and the level button (also the hole button of the course dialog).
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/UiGroup.h"

namespace engine {
struct Sprite;
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace kelvo {

class LevelSelectCellButton;

namespace dialog_parts {

inline const glm::vec4 kWhite{1, 1, 1, 1};
inline const glm::vec4 kInk{0.1f, 0.12f, 0.2f, 1};
inline const glm::vec4 kMuted{0.42f, 0.46f, 0.56f, 1};
inline const glm::vec4 kShade{0.02f, 0.05f, 0.14f, 0.62f};
inline const glm::vec4 kPanel{0.95f, 0.96f, 0.99f, 1};
inline const glm::vec4 kHeader{0.13f, 0.42f, 0.86f, 1};
inline const glm::vec4 kGold{1.0f, 0.8f, 0.16f, 1};
inline const glm::vec4 kStarEmpty{0.82f, 0.85f, 0.9f, 1};
inline const glm::vec4 kOpenCell{1, 1, 1, 1};
inline const glm::vec4 kLockedCell{0.74f, 0.77f, 0.83f, 1};
inline const glm::vec4 kGreen{0.2f, 0.72f, 0.38f, 1};
inline const glm::vec4 kOrange{0.99f, 0.55f, 0.1f, 1};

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
// One level button (number, stars, best strokes, lock) under the grid content.
LevelSelectCellButton* MakeLevelCell(engine::RectTransform* content);

// The dialog's frame: canvas, input receiver, dimmed background and the panel that pops up.
template <class Dialog>
Dialog* DialogFrame(const char* name, glm::vec2 panelSize, const char* titleKey, engine::GameObject** panelOut) {
  engine::Canvas* canvas = MakeCanvas(nullptr, name, 500);
  engine::GameObject* root = canvas->gameObject();
  auto* dlg = root->AddComponent<Dialog>();
  root->AddComponent<engine::CanvasGroup>();
  dlg->graphicRaycaster = root->AddComponent<UiRaycaster>();
  engine::GameObject* bg = MakePanel(root, "BG", kShade);
  bg->SetActive(false);
  dlg->canvGpBG = AddGroup(bg);
  engine::GameObject* panel = MakePanel(root, "Panel", kPanel, "rounded");
  PlaceAt(panel, {0.5f, 0.5f}, {0, 50}, panelSize);
  panel->SetActive(false);
  AddGroup(panel);
  dlg->rectDialog = panel;
  // The title band across the top of the panel (placed by its top edge).
  engine::GameObject* band = MakePanel(panel, "TitleBand", kHeader, "rounded");
  PlaceAt(band, {0.5f, 1.0f}, {0, -20}, {panelSize.x - 40, 124});
  UiText* title = Label(band, "Title", titleKey, 60, kWhite, {0.5f, 0.5f}, {0, 0}, {panelSize.x - 260, 110});
  Outline(title, 3.0f);
  // The round close button at the band's right end.
  UiButton* close = MakeButton(band, "CloseButton", "", 60, {0.93f, 0.3f, 0.32f, 1});
  PlaceAt(close->gameObject(), {1.0f, 0.5f}, {-16, 0}, {100, 100});
  if (auto* img = close->GetComponent<engine::Image>()) img->SetSprite(engine::Sprite::BuiltIn("circle"));
  UiText* x = Label(close->gameObject(), "X", "", 72, kWhite, {0.5f, 0.5f}, {0, 4}, {90, 90});
  x->SetText("\u00D7");
  dlg->buttonClose = close;
  *panelOut = panel;
  return dlg;
}

}  // namespace dialog_parts
}  // namespace kelvo
