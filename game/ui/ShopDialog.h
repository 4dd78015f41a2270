#pragma once
// ShopDialog: the shop scene's controller. It shows the player's ticket counter and the daily
// free-ticket video (3 free tickets per video watched, 3 videos a day), and closes through the
// dialog framework's callbacks. Paid offers are not built yet.
#include <cstdint>

#include "game/ui/DialogBaseController.h"

namespace kelvo {

class UiButton;
class UiText;

class ShopDialog : public DialogBaseController {
 public:
  UiText* textTicket = nullptr;
  UiText* textTitle = nullptr;
  UiButton* buttonClose = nullptr;
  UiButton* buttonFreeTicketVideo = nullptr;
  UiText* textFreeTicketsLeft = nullptr;
  static constexpr int32_t kTicketsPerVideo = 3;

  void DoStartDialog() override;
  void Draw() override;
  void OnClickClose();
  void OnClickFreeTicketVideo();

 private:
  void OnFreeTicketVideoEnded(bool rewarded);
  bool videoShowing_ = false;
};

}  // namespace kelvo
