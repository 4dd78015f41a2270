#pragma once
// ShopDialog: the shop scene's controller. It shows the player's ticket counter, the daily
// free-ticket video (3 free tickets per video watched, 3 videos a day) and the player's user id,
// and closes through the dialog framework's callbacks. Opening it runs the start-up identity
// again (a user id not issued at start, or the login log and gift code waiting for one); once it
// has appeared it asks the server whether it answers, and without an answer (or without a user
// id) it says so and closes. The game has no payment service, so the shop sells nothing: ticket
// packs, boosts and the starter bundle are not offered here.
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
  UiText* textUserID = nullptr;  // filled once the server has answered
  static constexpr int32_t kTicketsPerVideo = 3;

  void DoStartDialog() override;
  void DoDialogShown() override;
  void Draw() override;
  void OnClickClose();
  void OnClickFreeTicketVideo();

 private:
  void OnFreeTicketVideoEnded(bool rewarded);
  void OnServerChecked(bool alive);
  bool videoShowing_ = false;
  bool serverChecked_ = false;
};

}  // namespace kelvo
