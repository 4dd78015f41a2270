#include "game/ui/ShopDialog.h"

#include "game/audio/SoundManager.h"
#include "game/core/AppManager.h"
#include "game/core/AppManagerPorts.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

void ShopDialog::DoStartDialog() {
  if (buttonClose) buttonClose->onClick = [this] { OnClickClose(); };
}

void ShopDialog::Draw() {
  if (textTicket) textTicket->SetText(std::to_string(AppPorts::Get().ticketCount()));
}

void ShopDialog::OnClickClose() {
  if (!IsInputOn()) return;
  if (SoundManager::Instance) SoundManager::Instance->PlaySE(SEID::ButtonBack);
  HideDialog();
}

}  // namespace kelvo
