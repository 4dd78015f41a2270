#include "game/scenes/ShopScene.h"

#include "engine/core/Scene.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/ShopDialog.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

void BuildShopScene(engine::Scene& /*scene*/) {
  engine::GameObject* root = engine::GameObject::Create("ShopDialog");
  auto* dlg = root->AddComponent<ShopDialog>();
  dlg->graphicRaycaster = root->AddComponent<UiRaycaster>();
  engine::GameObject* bg = MakeChild(root, "BG", false);
  dlg->canvGpBG = bg->AddComponent<UiGroup>();
  dlg->rectDialog = MakeChild(root, "Panel", false);
  dlg->rectDialog->AddComponent<UiGroup>();
  dlg->textTitle = MakeLabel(dlg->rectDialog, "Title", "Shop_Title", 64, "BoldStrkShadow");
  MakeLabel(dlg->rectDialog, "TicketCaption", "Shop_Tickets", 40, "NotoSansRegular");
  dlg->textTicket = MakeLabel(dlg->rectDialog, "TicketCount", "", 56, "NotoSansBold");
  MakeLabel(dlg->rectDialog, "Notice", "Shop_ComingSoon", 36, "NotoSansRegular");
  dlg->buttonClose = MakeButton(dlg->rectDialog, "CloseButton", "Close", 48);
}

}  // namespace kelvo
