/*
 * Runs the shop dialog: a server check decides whether it may stay open, and a rewarded video adds
 * free tickets. The start hook wires the buttons, the shown hook starts the check, and the answer
 * arrives in OnServerChecked, which either shows the user id or closes the dialog. A click on the
 * video button goes through AdsManager to OnFreeTicketVideoEnded, which books the reward in
 * DataManager and redraws.
 */
#include "game/ui/ShopDialog.h"

#include "game/ads/AdsManager.h"
#include "game/audio/SoundManager.h"
#include "game/base/AppFrame.h"
#include "game/base/AppManagerPorts.h"
#include "game/data/DataManager.h"
#include "game/i18n/LanguageManager.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

void ShopDialog::DoStartDialog() {
  if (buttonClose) buttonClose->onClick = [this] { OnClickClose(); };
  if (buttonFreeTicketVideo) buttonFreeTicketVideo->onClick = [this] { OnClickFreeTicketVideo(); };
  if (textUserID) textUserID->SetText("");
  // A user id not issued at start is asked for again here; with one, the login log (once a
  // run) and the gift code that waited for it go now.
  if (const auto& login = AppFrame::Get().CreateUserIDorSendLoginLog) login();
}

void ShopDialog::DoDialogShown() {
  const auto& check = AppFrame::Get().CheckAliveServer;
  // With no check installed the answer counts as no, so the dialog closes again.
  if (!check) {
    OnServerChecked(false);
    return;
  }
  // The answer may come after the dialog is gone, so the callback holds a reference it can test
  // instead of a bare this.
  engine::Ref<ShopDialog> self(this);
  check([self](bool alive) {
    if (ShopDialog* d = self.Get()) d->OnServerChecked(alive);
  });
}

void ShopDialog::OnServerChecked(bool alive) {
  // Only the first answer that finds the dialog open is acted on; one arriving while it closes is
  // dropped, so there is no second message or HideDialog.
  if (serverChecked_ || state() != State::Open) return;
  serverChecked_ = true;
  DataManager* dm = DataManager::Instance;
  if (alive && dm && !dm->UserID.empty()) {
    if (textUserID) textUserID->SetText("ID: " + dm->UserID);
    return;
  }
  // Without the server the shop cannot be used: say so and close.
  if (const auto& show = AppFrame::Get().ShowCommonMessageDialog) {
    show(AppFrame::Get().GetLocalizedStr ? AppFrame::Get().GetLocalizedStr("ServerError") : std::string("ServerError"));
  }
  if (SoundManager::Instance) SoundManager::Instance->PlaySE(SEID::ButtonBack);
  HideDialog();
}

void ShopDialog::Draw() {
  if (textTicket) textTicket->SetText(std::to_string(AppPorts::Get().ticketCount()));
  DataManager* dm = DataManager::Instance;
  // Rewarded ads switched off, or no DataManager, count as zero left, which hides the button and
  // empties the label.
  const int32_t left = dm && dm->AdsRewardOn ? dm->GetFreeTicketsTimesLeft() : 0;
  if (buttonFreeTicketVideo) buttonFreeTicketVideo->gameObject()->SetActive(left > 0);
  if (textFreeTicketsLeft) {
    const std::string fmt = AppFrame::Get().GetLocalizedStr ? AppFrame::Get().GetLocalizedStr("Shop_FreeTicketsLeft") : std::string("{0}");
    textFreeTicketsLeft->SetText(left > 0 ? FormatLocalized(fmt, {std::to_string(left)}) : std::string());
  }
}

void ShopDialog::OnClickFreeTicketVideo() {
  AdsManager* ads = AdsManager::Instance;
  if (!IsInputOn() || videoShowing_ || !ads) return;
  if (SoundManager::Instance) SoundManager::Instance->PlaySE(SEID::ButtonOn);
  if (!ads->IsRewardAdsReady()) {
    ads->ShowNotReadyVideoMessage();
    return;
  }
  // Set before ShowReward, because a callback that ran inside that call would clear the flag, and
  // setting it afterwards would block the button for good.
  videoShowing_ = true;
  engine::Ref<ShopDialog> self(this);
  if (!ads->ShowReward([self](bool rewarded) {
        if (ShopDialog* d = self.Get()) d->OnFreeTicketVideoEnded(rewarded);
      })) {
    videoShowing_ = false;
    ads->ShowNotReadyVideoMessage();
  }
}

void ShopDialog::OnFreeTicketVideoEnded(bool rewarded) {
  videoShowing_ = false;
  DataManager* dm = DataManager::Instance;
  // A video without a reward uses up none of the day's count; only the flag is cleared, so the
  // player can try again.
  if (!rewarded || !dm) return;
  dm->AddTicketFree(kTicketsPerVideo);
  dm->UsedRwdFreeTickets();
  dm->PlusAndSaveKeyNumRewardedAdsUsed();
  dm->SavePlayerData();
  Draw();
}

void ShopDialog::OnClickClose() {
  if (!IsInputOn()) return;
  if (SoundManager::Instance) SoundManager::Instance->PlaySE(SEID::ButtonBack);
  HideDialog();
}

}  // namespace kelvo
