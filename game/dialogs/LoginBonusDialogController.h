#pragma once
// LoginBonusDialogController: the daily login bonus (scene "LoginBonusDialog"), opened by the
// title once on each new login day from 5 total stars on. It shows a ladder of seven days of
// ticket rewards with today's day marked; the receive button grants today's tickets, stores the
// day as given and closes. Day 7 also gives a gold ticket (30 minutes of free redos once
// started) to a player who holds none. After day 7 the ladder starts again at day 1.
#include <array>
#include <cstdint>

#include "game/core/GameServices.h"
#include "game/ui/DialogBaseController.h"

namespace kelvo {

class UiButton;
class UiText;

class LoginBonusDialogController : public DialogBaseController {
 public:
  GameServices services;  // the game\'s services, given when the dialog is opened
  static constexpr int32_t kDays = 7;
  // Free tickets of days 1 to 7.
  static constexpr std::array<int32_t, kDays> kRewardTickets = {1, 1, 2, 2, 3, 3, 5};
  // The ladder's day (1 to 7) of the n-th login-bonus day (n from 1).
  static int32_t LadderDay(int32_t bonusDay);
  static int32_t RewardOfBonusDay(int32_t bonusDay) { return kRewardTickets[size_t(LadderDay(bonusDay) - 1)]; }
  // Whether the n-th login-bonus day is the ladder's gold-ticket day.
  static bool GivesGoldTicket(int32_t bonusDay) { return LadderDay(bonusDay) == kDays; }

  struct DayCell {
    engine::GameObject* root = nullptr;
    engine::GameObject* objToday = nullptr;     // frame around today's day
    engine::GameObject* objReceived = nullptr;  // check over days already given in this round
    UiText* textDay = nullptr;
    UiText* textReward = nullptr;
  };
  std::array<DayCell, kDays> days{};
  engine::GameObject* objGoldTicket = nullptr;  // the gold card on day 7
  UiText* textMessage = nullptr;
  UiButton* buttonReceive = nullptr;
  UiButton* buttonClose = nullptr;  // closing also receives today's tickets
  bool received = false;

  void DoStartDialog() override;
  void Draw() override;
  void OnClickReceive();
  // Whether today's bonus includes the gold ticket (day 7, none held when the dialog opened).
  bool goldTicketToday() const { return goldToday_; }

  // The day the dialog gives (1 to 7 of the ladder) and its tickets.
  int32_t todayLadderDay() const { return today_; }

 private:
  int32_t today_ = 1;
  int32_t bonusDay_ = 0;
  bool goldToday_ = false;
  bool GoldTicketToday() const;
};

}  // namespace kelvo
