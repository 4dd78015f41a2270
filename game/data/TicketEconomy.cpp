/*
 * Keeps ticket counts and pass deadlines by changing the referenced PlayerData in place, with no
 * copy of its own. Ticket calls check the amount before touching the record, so a refused call
 * leaves it unchanged. Passes, gift and bundle are stored as points in time and compared with
 * Clock::Now() at each query, so they run out without any timer or cleanup call.
 */
#include "game/data/TicketEconomy.h"

#include <cstdio>

#include "engine/platform/Clock.h"

namespace kelvo {

bool TicketEconomy::AddFree(int32_t n) {
  if (n < 0) return false;
  record_.ticketsfree += n;
  return true;
}

bool TicketEconomy::AddBought(int32_t n) {
  if (n < 0) return false;
  record_.ticketsbuy += n;
  return true;
}

// With 3 free and 5 bought tickets, Spend(4) uses up the 3 free ones and takes 1 bought, leaving 0
// and 4, and returns {bought 1, free 3}.
std::optional<TicketEconomy::Spent> TicketEconomy::Spend(int32_t n) {
  if (n < 0 || n > Held()) return std::nullopt;
  Spent spent;
  if (record_.ticketsfree >= n) {
    record_.ticketsfree -= n;
    spent.free = n;
  } else {
    // Kept aside because ticketsfree is zeroed before the split is reported.
    const int32_t f = record_.ticketsfree;
    record_.ticketsbuy = f + record_.ticketsbuy - n;
    record_.ticketsfree = 0;
    spent = {n - f, f};
  }
  record_.usedTickets += n;
  return spent;
}

void TicketEconomy::AddShotSupportDays(int32_t days) { record_.AddDaysShotSupport(days <= 0 ? 99999.0 : days); }
// A day has 1440 minutes, so 720 minutes are passed on as 0.5 day. Unlike the day version, zero or
// less does not turn into 99999 days.
void TicketEconomy::AddShotSupportMinutes(int32_t minutes) { record_.AddDaysShotSupport(minutes / 1440.0); }
bool TicketEconomy::HaveShotSupport() const { return engine::Clock::Now() < record_.DtShotSupportTime; }
bool TicketEconomy::HaveShotSupportPaid() const {
  return (record_.DtShotSupportTime - engine::Clock::Now()) > engine::TimeSpan::FromHours(10);
}
void TicketEconomy::AddNoTicketDays(int32_t days) { record_.AddDaysNoTicket(days <= 0 ? 99999.0 : days); }
void TicketEconomy::AddNoTicketMinutes(int32_t minutes) { record_.AddDaysNoTicket(minutes / 1440.0); }
bool TicketEconomy::HaveNoTicket() const { return engine::Clock::Now() < record_.DtNoTicketTime; }
bool TicketEconomy::HaveNoTicketPaid() const {
  return (record_.DtNoTicketTime - engine::Clock::Now()) > engine::TimeSpan::FromHours(10);
}

engine::TimeSpan TicketEconomy::GiftCanOpenIn() const { return record_.DtGiftTime - engine::Clock::Now(); }

std::string TicketEconomy::GiftTimeLeft(float& progress) const {
  const engine::TimeSpan left = GiftCanOpenIn();
  if (left.ticks <= 0) {
    progress = 1.0f;
    return "00:00:00";
  }
  // The full wait is 1200 seconds: with 300 left, progress is 0.75.
  progress = static_cast<float>(1.0 - left.TotalSeconds() / 1200.0);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", left.Hours(), left.Minutes(), left.Seconds());
  return buf;
}

std::string TicketEconomy::GiftOpenTimeText() const {
  const engine::DateTime& t = record_.DtGiftTime;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02dZ", t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(),
                t.Second());
  return buf;
}

// Not const, because asking can open a new window. An open window answers true; between its expiry
// and the next display date the answer is false; past that date both dates are renewed and the
// answer is true again.
bool TicketEconomy::StarterBundleShown() {
  const engine::DateTime now = engine::Clock::Now();
  if (now < record_.DtStBundleExpire) return true;
  if (record_.DtStBundleNextDisplay < now) {
    record_.SetStBundleExpireDtAndNextDt();
    return true;
  }
  return false;
}

engine::TimeSpan TicketEconomy::StarterBundleExpiresIn() const {
  return record_.DtStBundleExpire - engine::Clock::Now();
}

}  // namespace kelvo
