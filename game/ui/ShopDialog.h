#pragma once
// ShopDialog: the shop scene's controller. The least shop: it shows the player's ticket
// counter and closes through the dialog framework's callbacks. Offers are not built yet.
#include "game/ui/DialogBaseController.h"

namespace kelvo {

class UiButton;
class UiText;

class ShopDialog : public DialogBaseController {
 public:
  UiText* textTicket = nullptr;
  UiText* textTitle = nullptr;
  UiButton* buttonClose = nullptr;

  void DoStartDialog() override;
  void Draw() override;
  void OnClickClose();
};

}  // namespace kelvo
