/*
 * Assembles the common skeleton of a dialog and hands its parts back in plain structs. The
 * controller must already sit on the canvas object, since the frame adds the raycaster beside it
 * and stores the raycaster, shade group and panel in it. Inner panels follow the same pattern of a
 * shade with a rounded panel above it.
 */
#include "game/scenes/DialogFrame.h"

#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/DialogBaseController.h"
#include "game/ui/ScreenAdaptation.h"
#include "game/ui/Theme.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

engine::Canvas* MakeDialogCanvas(const std::string& name) { return MakeCanvas(nullptr, name, 500); }

DialogFrameParts BuildDialogFrame(engine::Canvas* canvas, DialogBaseController* dlg, glm::vec2 panelSize,
                                  const std::string& titleKey, glm::vec2 offset) {
  DialogFrameParts f;
  f.root = canvas->gameObject();
  f.root->AddComponent<engine::CanvasGroup>();
  dlg->graphicRaycaster = f.root->AddComponent<UiRaycaster>();
  engine::GameObject* bg = MakePanel(f.root, "BG", theme::kShade);
  // The shade starts inactive, as does the panel further down, so a newly built dialog shows
  // nothing until both are switched on.
  bg->SetActive(false);
  dlg->canvGpBG = AddGroup(bg);
  // The panel stays a child of the canvas (scripts and tests find it as "<dialog>/Panel"); it
  // keeps to the middle of the safe area.
  f.panel = MakePanel(f.root, "Panel", theme::kPanel, "rounded");
  PlaceAt(f.panel, {0.5f, 0.5f}, offset, panelSize);
  f.panel->AddComponent<CenterInSafeArea>();
  // After the panel, so what is put in the safe area (inner panels) draws over it.
  f.safe = FitCanvasToScreen(canvas);
  f.panel->SetActive(false);
  AddGroup(f.panel);
  dlg->rectDialog = f.panel;
  engine::GameObject* band = MakePanel(f.panel, "TitleBand", theme::kHeader, "rounded");
  // The band is 40 narrower than the panel, 20 on each side: a 960 panel gets a 920 band and a 660
  // wide title, which leaves 130 at either end, room for the close button.
  PlaceAt(band, {0.5f, 1.0f}, {0, -20}, {panelSize.x - 40, theme::kTitleBandHeight});
  f.title = MakeLabel(band, "Title", titleKey, theme::kTextTitle, theme::kFontBold, theme::kWhite);
  PlaceAt(f.title->gameObject(), {0.5f, 0.5f}, {0, 0}, {panelSize.x - 300, 110});
  f.title->resizeTextForBestFit = true;
  if (auto* t = f.title->GetComponent<engine::Text>()) {
    t->outlineWidth = 3.0f;
    t->outlineColor = theme::kTextOutline;
  }
  f.close = MakeButton(band, "CloseButton", "", 60, theme::kRed);
  PlaceAt(f.close->gameObject(), {1.0f, 0.5f}, {-16, 0}, {theme::kCloseButtonSize, theme::kCloseButtonSize});
  if (auto* img = f.close->GetComponent<engine::Image>()) img->SetSprite(engine::Sprite::BuiltIn("circle"));
  // The empty key means there is no text to look up; the multiplication sign is set directly and
  // is the same in every language.
  UiText* x = MakeLabel(f.close->gameObject(), "X", "", 72, theme::kFontBold, theme::kWhite);
  x->SetText("\u00D7");
  return f;
}

InnerPanelParts MakeInnerPanel(engine::GameObject* parent, const std::string& name, glm::vec2 size) {
  InnerPanelParts p;
  // Created inactive. The shade is added before the panel so that it lies behind it.
  p.group = MakeChild(parent, name, false);
  AddGroup(p.group);
  MakePanel(p.group, "Dim", theme::kShade);  // takes the touches behind the panel
  p.panel = MakePanel(p.group, "Panel", theme::kPanel, "rounded");
  PlaceAt(p.panel, {0.5f, 0.5f}, {0, 0}, size);
  p.buttons = MakeChild(p.panel, "Buttons");
  AddGroup(p.buttons);
  return p;
}

}  // namespace kelvo
