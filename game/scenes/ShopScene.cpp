/*
 * Builds the widgets of the shop dialog and stores those it works with in the fields of a
 * ShopDialog component. That component is added first, so each later step has a place to put its
 * widget. The backdrop and the panel both start inactive, so the dialog is invisible until they
 * are switched on. Labels made with an empty key start blank.
 */
#include "game/scenes/ShopScene.h"

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/ShopDialog.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

void BuildShopScene(engine::Scene& /*scene*/) {
  engine::Canvas* canvas = MakeCanvas(nullptr, "ShopDialog", 500);
  engine::GameObject* root = canvas->gameObject();
  auto* dlg = root->AddComponent<ShopDialog>();
  root->AddComponent<engine::CanvasGroup>();
  dlg->graphicRaycaster = root->AddComponent<UiRaycaster>();
  engine::GameObject* bg = MakePanel(root, "BG", {0.0f, 0.0f, 0.05f, 0.55f});
  bg->SetActive(false);
  dlg->canvGpBG = AddGroup(bg);
  dlg->rectDialog = MakePanel(FitCanvasToScreen(canvas), "Panel", {1, 1, 1, 1}, "rounded");
  PlaceAt(dlg->rectDialog, {0.5f, 0.5f}, {0, 0}, {920, 1160});
  dlg->rectDialog->SetActive(false);
  AddGroup(dlg->rectDialog);
  dlg->textTitle = MakeLabel(dlg->rectDialog, "Title", "Shop_Title", 72, "BoldStrkShadow", {1, 0.75f, 0.2f, 1});
  // Rows are measured down from the panel's top edge: the title spans 110 to 240 and the caption
  // starts at 300, so making a row taller means moving those below it.
  PlaceAt(dlg->textTitle->gameObject(), {0.5f, 1.0f}, {0, -110}, {800, 130});
  UiText* caption = MakeLabel(dlg->rectDialog, "TicketCaption", "Shop_Tickets", 44, "NotoSansRegular");
  PlaceAt(caption->gameObject(), {0.5f, 1.0f}, {0, -300}, {800, 80});
  dlg->textTicket = MakeLabel(dlg->rectDialog, "TicketCount", "", 96, "NotoSansBold", {0.1f, 0.45f, 0.9f, 1});
  PlaceAt(dlg->textTicket->gameObject(), {0.5f, 1.0f}, {0, -430}, {800, 140});
  dlg->buttonFreeTicketVideo = MakeButton(dlg->rectDialog, "FreeTicketVideo", "Shop_FreeTicketVideo", 44,
                                          {0.96f, 0.6f, 0.1f, 1});
  PlaceAt(dlg->buttonFreeTicketVideo->gameObject(), {0.5f, 1.0f}, {0, -600}, {760, 130});
  dlg->textFreeTicketsLeft = MakeLabel(dlg->rectDialog, "FreeTicketsLeft", "", 34, "NotoSansRegular");
  PlaceAt(dlg->textFreeTicketsLeft->gameObject(), {0.5f, 1.0f}, {0, -745}, {760, 56});
  dlg->textUserID = MakeLabel(dlg->rectDialog, "UserID", "", 34, "NotoSansRegular", theme::kMuted);
  PlaceAt(dlg->textUserID->gameObject(), {0.5f, 1.0f}, {0, -830}, {800, 60});
  dlg->buttonClose = MakeButton(dlg->rectDialog, "CloseButton", "Close", 52);
  // Measured up from the bottom edge: it spans 60 to 190 of the 1160, which leaves 80 units below
  // the user ID row.
  PlaceAt(dlg->buttonClose->gameObject(), {0.5f, 0.0f}, {0, 60}, {480, 130});
}

}  // namespace kelvo
