/*
 * Settles at the start which ladder day is due and whether it brings a gold ticket, draws the
 * ladder from that, and pays on the first accepted press. The receive and close buttons share one
 * handler, so closing pays too. The received flag blocks a second payment and also turns on
 * today's check mark.
 */
#include "game/dialogs/LoginBonusDialogController.h"

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "game/audio/SoundManager.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/ui/UiGroup.h"
#include "game/dialogs/DialogHelpers.h"

namespace kelvo {

using namespace dialog_util;

// Wraps the running count into 1 to 7: day 7 stays 7, day 8 becomes 1 and day 10 becomes 3. Counts
// below 1 give day 1, so the reward index stays in range.
int32_t LoginBonusDialogController::LadderDay(int32_t bonusDay) {
  if (bonusDay < 1) return 1;
  return (bonusDay - 1) % kDays + 1;
}

void LoginBonusDialogController::DoStartDialog() {
  received = false;
  DataManager* dm = services.data.Get();
  bonusDay_ = dm ? dm->dailyLoginDays : 0;
  today_ = LadderDay(bonusDay_);
  goldToday_ = GoldTicketToday();
  if (buttonReceive) {
    buttonReceive->onClick = [this] { OnClickReceive(); };
    buttonReceive->interactable = true;
  }
  if (buttonClose) buttonClose->onClick = [this] { OnClickReceive(); };
}

void LoginBonusDialogController::Draw() {
  for (int32_t d = 1; d <= kDays; ++d) {
    DayCell& c = days[size_t(d - 1)];
    if (c.textDay) c.textDay->SetText(FormatLocalized(Loc("LoginBonus_Day"), {std::to_string(d)}));
    if (c.textReward) c.textReward->SetText(fmt::format("x {}", kRewardTickets[size_t(d - 1)]));
    SetActive(c.objToday, d == today_);
    SetActive(c.objReceived, d < today_ || (received && d == today_));
  }
  if (textMessage) {
    const char* key = goldToday_ ? "LoginBonus_TodayGold" : "LoginBonus_Today";
    textMessage->SetText(FormatLocalized(Loc(key), {std::to_string(RewardOfBonusDay(bonusDay_))}));
  }
}

bool LoginBonusDialogController::GoldTicketToday() const {
  DataManager* dm = services.data.Get();
  // A gold ticket already held (owned or running) is not replaced.
  return dm && GivesGoldTicket(bonusDay_) && !dm->HaveGoldTicket();
}

void LoginBonusDialogController::OnClickReceive() {
  DataManager* dm = services.data.Get();
  if (!IsInputOn() || received || !dm) return;
  received = true;
  if (buttonReceive) buttonReceive->interactable = false;
  services.PlaySE(SEID::ButtonOn);
  // Without a bonus day on record, the press grants and stores nothing but still closes the
  // dialog.
  if (dm->dailyLoginDays > 0) {
    const int32_t tickets = RewardOfBonusDay(dm->dailyLoginDays);
    // Uses the answer found at the start, so the grant agrees with the message on show.
    const bool gold = goldToday_;
    dm->AddTicketFree(tickets);
    if (gold) dm->SetGoldTicket();
    // Stores the day as given and saves the record with the tickets.
    dm->SaveLoginBonusDateAndDays();
    KLOG_INFO("loginbonus", "login bonus day {} given: {} tickets{}", bonusDay_, tickets, gold ? " and a gold ticket" : "");
  }
  Draw();
  HideDialog();
}

}  // namespace kelvo
