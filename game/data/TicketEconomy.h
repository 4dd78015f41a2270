#pragma once
// TicketEconomy: the rules of the player's tickets and time passes over the player's record —
// free and bought tickets and which are spent first, shot support and no-ticket time, the
// ticket gift's wait and the starter bundle's display window. The data service owns one over
// its record and adds what follows a change (the ticket log, analytics, messages, saving);
// nothing here saves or reports.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/platform/DateTime.h"
#include "game/data/PlayerData.h"

namespace kelvo {

class TicketEconomy {
 public:
  explicit TicketEconomy(PlayerData& record) : record_(record) {}

  // ---- tickets
  int32_t Held() const { return record_.ticketsfree + record_.ticketsbuy; }
  // Adds n (≥ 0) free or bought tickets; false for a negative n.
  bool AddFree(int32_t n);
  bool AddBought(int32_t n);
  // What a spend of n took: bought and free tickets.
  struct Spent {
    int32_t bought = 0;
    int32_t free = 0;
  };
  // Spends n tickets, free ones first, and counts them as used; none when n is negative or more
  // than is held (the balance never goes below zero).
  std::optional<Spent> Spend(int32_t n);

  // ---- time passes (days ≤ 0: 99999 days)
  void AddShotSupportDays(int32_t days);
  void AddShotSupportMinutes(int32_t minutes);
  bool HaveShotSupport() const;
  bool HaveShotSupportPaid() const;  // more than 10 hours left
  void AddNoTicketDays(int32_t days);
  void AddNoTicketMinutes(int32_t minutes);
  bool HaveNoTicket() const;
  bool HaveNoTicketPaid() const;

  // ---- ticket gift: 20 minutes from the later of now and the gift time
  void StartGiftWait() { record_.AddHourGift(1.0 / 3.0); }
  engine::TimeSpan GiftCanOpenIn() const;
  // "HH:MM:SS" left ("00:00:00" when it can open) and the wait's progress 0..1.
  std::string GiftTimeLeft(float& progress) const;
  // The gift time as "YYYY-MM-DD hh:mm:ssZ".
  std::string GiftOpenTimeText() const;

  // ---- starter bundle: shown while its window is open; a new window opens after the next date
  bool StarterBundleShown();
  engine::TimeSpan StarterBundleExpiresIn() const;

 private:
  PlayerData& record_;
};

}  // namespace kelvo
