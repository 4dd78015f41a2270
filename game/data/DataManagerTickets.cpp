// Tickets and the timed boosts held beside them: spending and its log (table T_TL of
// "pdata", reported to the server and resent until accepted), shot support and no-ticket
// time, the reward trials, the ticket gift, the gold ticket with its real-time consumption,
// the starter-bundle window and the login-bonus day counter. Nothing here saves the record
// unless said so.
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/time/Time.h"
#include "game/base/AppFrame.h"
#include "game/data/DataManager.h"
#include "game/data/DatabaseStatements.h"
#include "game/data/SqliteDatabase.h"
#include "game/data/TicketEconomy.h"
#include "game/net/MyWebRequest.h"
#include "game/net/WebConfig.h"

namespace kelvo {

// When set, this sink takes the currency events of this file in place of the AppFrame hooks.
std::function<void(const std::string&, long long, int32_t, bool)> DataManager::currencyEventSink;

namespace {

// The sink is asked first and ends the call, so an event never reaches both receivers. Without a
// sink, an empty AppFrame hook just drops the event. The earn hook takes no kind; only the sink
// sees the 0 passed for earnings.
void CurrencyEvent(const std::string& currency, long long amount, int32_t kind, bool spend) {
  if (DataManager::currencyEventSink) {
    DataManager::currencyEventSink(currency, amount, kind, spend);
    return;
  }
  const AppFrame& frame = AppFrame::Get();
  if (spend) {
    if (frame.LogEventSpendVirtualCurrency) frame.LogEventSpendVirtualCurrency(currency, amount, kind);
  } else {
    if (frame.LogEventEarnVirtualCurrency) frame.LogEventEarnVirtualCurrency(currency, amount);
  }
}

// Works on its own copy of the format and replaces the first "{0}" only; 3 is the length of that
// placeholder. "Got {0}" with "X" gives "Got X", and a text without the placeholder comes back
// unchanged.
std::string FillFirst(std::string format, const std::string& value) {
  const auto at = format.find("{0}");
  if (at != std::string::npos) format.replace(at, 3, value);
  return format;
}

void ShowMessage(const std::string& text) {
  if (const auto& show = AppFrame::Get().ShowCommonMessageDialog) {
    show(text);
  } else {
    KLOG_INFO("data", "message: {}", text);
  }
}

// With no localize function set, the key itself is the text. FillFirst then finds no "{0}" in a
// key such as "Msg_Obtained30minTrial", so the bare key is shown.
std::string Localized(std::string_view key) {
  return DataManager::localize ? DataManager::localize(key) : std::string(key);
}

// Null when the frame has no webConfig slot, the slot returns null, or the object is not a
// WebConfig. Callers must test the result.
WebConfig* Config() {
  const auto& slot = AppFrame::Get().webConfig;
  return slot ? dynamic_cast<WebConfig*>(slot()) : nullptr;
}

}  // namespace

// Only const operations run on it, so the record is not changed through it.
const TicketEconomy DataManager::ReadTickets() const { return TicketEconomy(const_cast<PlayerData&>(playerData)); }

// ---- tickets ------------------------------------------------------------------------------------

void DataManager::AddTicketFree(int32_t n) {
  // The event goes out only when AddFree returns true, so an addition it turns down is not
  // reported as earned.
  if (TicketEconomy(playerData).AddFree(n)) CurrencyEvent("TicketF", n, 0, false);
}

void DataManager::AddTicketBuy(int32_t n) {
  if (TicketEconomy(playerData).AddBought(n)) CurrencyEvent("TicketP", n, 0, false);
}

// With okUse true this also spends the price, so such a call must not be followed by UseTicket for
// the same purchase. With okUse false it only compares, and kind is ignored.
bool DataManager::IsEnoughTickets(int32_t price, bool okUse, int32_t kind) {
  if (GetNumOfTickets() < price) return false;
  if (okUse) UseTicket(price, kind);
  return true;
}

void DataManager::UseTicket(int32_t n, int32_t kind) {
  // Callers check with IsEnoughTickets; spending more than is held would leave a negative
  // balance, so it is refused.
  const int32_t held = GetNumOfTickets();
  // Spend decides how n is divided between bought and free tickets, and the log and the events
  // below use that split. An empty result ends the call before anything is logged or reported.
  const std::optional<TicketEconomy::Spent> spent = TicketEconomy(playerData).Spend(n);
  if (!spent) {
    KLOG_ERROR("data", "ticket use of {} refused: {} held", n, held);
    return;
  }
  InsertTicketLog(kind, spent->bought, spent->free);
  // The free part is reported even when it is 0, the bought part only when some were used.
  CurrencyEvent("TicketF", spent->free, kind, true);
  if (spent->bought > 0) CurrencyEvent("TicketP", spent->bought, kind, true);
}

// Shows the balance as it would be after a change, without making it: 7 held and a delta of -3
// give "4".
std::string DataManager::GetNumOfTicketsFormattedString(int32_t delta) const {
  return std::to_string(GetNumOfTickets() + delta);
}

// Rebuilds the tick text from its two stored halves. The zero padding matters: 638000000 and 42
// must give "638000000000000042", or the text would differ from the one first sent and could not
// be split again at the ninth digit.
std::string DataManager::TickStringOfRow(int32_t ti1, int32_t ti2) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%09d%09d", ti1, ti2);
  return buf;
}

void DataManager::InsertTicketLog(int32_t kind, int32_t bought, int32_t free) {
  // One clock reading serves both the row and the report. The reply carries this tick back, and it
  // has to lead to the same row.
  const int64_t ticks = engine::Clock::Now().ticks;
  const std::string tick = std::to_string(ticks);
  try {
    SqliteDatabase db(sql::kPlayerDb, folders_);
    db.ExecuteNonQuery(sql::kCreateTicketLogTable);
    // The tick is cut into two numbers below 1000000000 for as long as it has at most 18 digits:
    // 638000000000000042 is stored as ti1 638000000 and ti2 42.
    db.ExecuteNonQuery(sql::kInsertTicketLog, {{":p_k", kind},
                                               {":p_ti1", static_cast<int32_t>(ticks / 1000000000)},
                                               {":p_ti2", static_cast<int32_t>(ticks % 1000000000)},
                                               {":p_ap", bought},
                                               {":p_af", free}});
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "ticket log row {} not written: {}", tick, e.what());
  }
  // Sent even when the row could not be written; in that case there is no stored row to resend
  // from.
  SendTicketLog(kind, tick, bought, free);
}

void DataManager::SendTicketLog(int32_t kind, const std::string& tick, int32_t bought, int32_t free) {
  if (UserID.empty()) return;  // sent again at a later start
  MyWebRequest* web = MyWebRequest::Get();
  if (!web) {
    KLOG_WARN("data", "ticket log {} not sent: no request layer", tick);
    return;
  }
  // The reply comes later, so the callback goes through a Ref and tests it; if Get() gives null,
  // the reply is dropped.
  engine::Ref<DataManager> self(this);
  web->SendTicketLog(UserID, kind, tick, bought, free, [self](const WebRequestData* reply) {
    if (DataManager* dm = self.Get()) dm->CallbackSendTicketLog(reply);
  });
}

// A missing reply or a nonzero errcd leaves the row unsent, and CheckAndSendTicketLog picks it up
// again. On success the kind and tick are taken from the reply itself.
void DataManager::CallbackSendTicketLog(const WebRequestData* reply) {
  if (!reply) return;
  if (reply->errcd != 0) {
    KLOG_WARN("data", "ticket log {} refused, errcd {}", reply->tick, reply->errcd);
    return;
  }
  UpdateTicketLogSend(reply->kind, reply->tick);
}

// Reverses the split made in InsertTicketLog: the first nine characters are ti1, the rest ti2, so
// "638000000000000042" gives 638000000 and 42. Text of exactly nine digits has ti2 0.
void DataManager::UpdateTicketLogSend(int32_t kind, const std::string& tick) {
  if (tick.size() < 9) {
    KLOG_ERROR("data", "ticket log tick '{}' too short to mark as sent", tick);
    return;
  }
  int32_t ti1 = 0, ti2 = 0;
  try {
    ti1 = std::stoi(tick.substr(0, 9));
    ti2 = tick.size() > 9 ? std::stoi(tick.substr(9)) : 0;
  } catch (const std::exception&) {
    // std::stoi throws both for text that is no number and for a value beyond int; either way no
    // row is touched.
    KLOG_ERROR("data", "ticket log tick '{}' is not a number", tick);
    return;
  }
  try {
    SqliteDatabase db(sql::kPlayerDb, folders_);
    db.ExecuteNonQuery(sql::kMarkTicketLogSent, {{":p_k", kind}, {":p_ti1", ti1}, {":p_ti2", ti2}});
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "ticket log row {} not marked as sent: {}", tick, e.what());
  }
}

// The tick is taken by value because the coroutine outlives the caller's loop variable; a
// reference would dangle once the wait is over.
engine::Task DataManager::SendTicketLogLater(float seconds, int32_t kind, std::string tick, int32_t bought,
                                             int32_t free) {
  co_await engine::Seconds{seconds};
  SendTicketLog(kind, tick, bought, free);
}

// Creates the table first, so the query also works on a database that has never logged a ticket.
// The rows are held in a table declared outside the try block, and the database object is gone
// before the sends are scheduled.
void DataManager::CheckAndSendTicketLog() {
  std::optional<DataTable> table;
  try {
    SqliteDatabase db(sql::kPlayerDb, folders_);
    db.ExecuteNonQuery(sql::kCreateTicketLogTable);
    table = db.ExecuteQuery(sql::kSelectUnsentTicketLogs);
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "unsent ticket logs not read: {}", e.what());
    return;
  }
  if (!table) return;
  int i = 0;
  for (const DataRow& row : table->Rows) {
    const std::string tick = TickStringOfRow(row.GetInt("ti1").value_or(0), row.GetInt("ti2").value_or(0));
    // Sends are spread one second apart: the first row goes after 0.5 s, the second after 1.5 s,
    // the third after 2.5 s.
    StartCoroutine(SendTicketLogLater(0.5f + static_cast<float>(i), row.GetInt("k").value_or(0), tick,
                                      row.GetInt("ap").value_or(0), row.GetInt("af").value_or(0)));
    ++i;
  }
}

// ---- shot support and no-ticket time ------------------------------------------------------------

void DataManager::SetShotSupport(int32_t days) { TicketEconomy(playerData).AddShotSupportDays(days); }
void DataManager::SetShotSupportMin(int32_t minutes) { TicketEconomy(playerData).AddShotSupportMinutes(minutes); }
bool DataManager::HaveShotSupport() const { return ReadTickets().HaveShotSupport(); }
bool DataManager::HaveShotSupportPaid() const { return ReadTickets().HaveShotSupportPaid(); }
void DataManager::SetNoTicket(int32_t days) { TicketEconomy(playerData).AddNoTicketDays(days); }
void DataManager::SetNoTicketMin(int32_t minutes) { TicketEconomy(playerData).AddNoTicketMinutes(minutes); }
bool DataManager::HaveNoTicket() const { return ReadTickets().HaveNoTicket(); }
bool DataManager::HaveNoTicketPaid() const { return ReadTickets().HaveNoTicketPaid(); }

// ---- reward trials ----------------------------------------------------------------------------

bool DataManager::IsHitShowRwdShotSupportTrial() const {
  // No trial is offered while the support is already active or while GetOpenFlagAndStars(5) is
  // negative. After that the stored wait time must have passed.
  if (HaveShotSupport() || GetOpenFlagAndStars(5) < 0) return false;
  return playerData.DtRwdWaitShotSupportTime < engine::Clock::Now();
}

bool DataManager::IsHitShowRwdUnlimited1SRTrial() const {
  if (HaveNoTicket() || GetOpenFlagAndStars(5) < 0) return false;
  return playerData.DtRwdWaitUnlimited1SRTime < engine::Clock::Now();
}

void DataManager::SetRwdShotSupportTrialWaitTime() {
  // Without a WebConfig the wait added is 0 minutes.
  WebConfig* cfg = Config();
  playerData.AddMinuteRwdWaitShotSupport(cfg ? cfg->GetRewardShotSupportWaitMinute() : 0);
}

void DataManager::SetRwdUnlimited1SRTrialWaitTime() {
  WebConfig* cfg = Config();
  playerData.AddMinuteRwdWaitUnlimited1SR(cfg ? cfg->GetRewardUnlimited1SRWaitMinute() : 0);
}

void DataManager::ShowGetMsgShotSupportTrial() {
  ShowMessage(FillFirst(Localized("Msg_Obtained30minTrial"), Localized("kelvo.non.shotsupport")));
}

void DataManager::ShowGetMsgUnlimited1SRTrial() {
  ShowMessage(FillFirst(Localized("Msg_Obtained30minTrial"), Localized("kelvo.non.unlimited1sr")));
}

// ---- ticket gift ------------------------------------------------------------------------------

void DataManager::SetGiftTime() { TicketEconomy(playerData).StartGiftWait(); }

engine::TimeSpan DataManager::GetTimeSpanGiftCanOpen() const { return ReadTickets().GiftCanOpenIn(); }

std::string DataManager::TimeStringOfGiftTimeLeft(float& progress) const { return ReadTickets().GiftTimeLeft(progress); }

std::string DataManager::GetGiftOpenDateTimeString() const {
  return FillFirst(Localized("Msg_PleaseWaitUntil_Datetime"), ReadTickets().GiftOpenTimeText());
}

// ---- gold ticket --------------------------------------------------------------------------------

void DataManager::SetGoldTicket() {
  // The flag has three states: 0 no ticket, 1 held but not started, 2 being used up. The time is
  // filled here but starts to run only in UseGoldTicket.
  playerData.flagGoldTicket = 1;
  playerData.remainingSecGoldTicket = kGoldTicketSeconds;
}

// More than a query: a ticket with no time left is ended here, which also saves the record and may
// send a log.
bool DataManager::HaveGoldTicket() {
  if (playerData.flagGoldTicket != 0 && playerData.remainingSecGoldTicket <= 0.0f) SetGoldTicketNothing();
  return playerData.flagGoldTicket != 0;
}

// The handle is empty before the first use and after the task ends, so valid() is tested before
// IsRunning().
bool DataManager::IsGoldTicketTaskRunning() const { return goldTicketTask_.valid() && goldTicketTask_.IsRunning(); }

void DataManager::UseGoldTicket() {
  // Only a held, unstarted ticket can be started, so a second call neither logs again nor restarts
  // the time.
  if (playerData.flagGoldTicket != 1) return;
  if (MyWebRequest* web = MyWebRequest::Get(); web && !UserID.empty()) web->SendGoldTicketLog(UserID, 5);
  // The flag must be 2 before the task starts, because the task's loop runs only in that state and
  // otherwise goes straight to ending the ticket.
  playerData.flagGoldTicket = 2;
  playerData.lastDtGoldTicketConsumeTime = engine::Clock::Now();
  if (!IsGoldTicketTaskRunning()) goldTicketTask_ = StartCoroutine(GoldTicketConsumeTask());
}

engine::Task DataManager::GoldTicketConsumeTask() {
  while (playerData.flagGoldTicket == 2 && playerData.remainingSecGoldTicket > 0.0f) {
    co_await engine::NextFrame();
    if (playerData.flagGoldTicket != 2) break;
    // Real time: pause and slow motion do not stop the ticket.
    playerData.remainingSecGoldTicket -= engine::Time::unscaledDeltaTime();
    // Moves along with the countdown, so that CheckGoldTicketInUse later deducts only the time no
    // frame has counted.
    playerData.lastDtGoldTicketConsumeTime = engine::Clock::Now();
  }
  goldTicketTask_ = {};
  SetGoldTicketNothing();
}

// Resumes a ticket whose task is not running and charges it for the time away: 600 s left and 200
// s away leave 400 s, provided 200 s is within kGoldTicketSeconds. The first test keeps a second
// task from starting beside a running one.
void DataManager::CheckGoldTicketInUse() {
  if (IsGoldTicketTaskRunning() || playerData.flagGoldTicket != 2) return;
  const engine::DateTime now = engine::Clock::Now();
  const engine::TimeSpan elapsed = now - playerData.lastDtGoldTicketConsumeTime;
  if (elapsed.ticks >= 0 && elapsed.TotalSeconds() <= kGoldTicketSeconds) {
    // This may go below zero, as with 100 s left and 200 s away. The task then skips its loop and
    // ends the ticket.
    playerData.remainingSecGoldTicket -= static_cast<float>(elapsed.TotalSeconds());
    playerData.lastDtGoldTicketConsumeTime = now;
    goldTicketTask_ = StartCoroutine(GoldTicketConsumeTask());
  } else {
    // Clock turned back, or away for more than the ticket's whole time.
    SetGoldTicketNothing();
  }
}

void DataManager::SetGoldTicketNothing() {
  // The flag is tested before it is cleared, so the end is logged only if there was a ticket. The
  // save below happens in either case.
  if (playerData.flagGoldTicket != 0) {
    if (MyWebRequest* web = MyWebRequest::Get(); web && !UserID.empty()) web->SendGoldTicketLog(UserID, 9);
  }
  playerData.flagGoldTicket = 0;
  playerData.remainingSecGoldTicket = 0.0f;
  SavePlayerData();
}

std::string DataManager::GetRemainingTimeDisplayGoldTicket() const {
  const float s = playerData.remainingSecGoldTicket;
  // Whole minutes, rounded down: 125 s gives 2 and 59 s gives 0. The test also keeps a negative
  // remainder from showing as negative minutes.
  const int minutes = s < 60.0f ? 0 : static_cast<int>(s / 60.0f);
  return std::to_string(minutes) + " " + Localized("min.");
}

// ---- starter bundle and login bonus -------------------------------------------------------------

bool DataManager::IsStBundleDisplay() { return TicketEconomy(playerData).StarterBundleShown(); }

engine::TimeSpan DataManager::GetTimeSpanDtStBundleExpire() const { return ReadTickets().StarterBundleExpiresIn(); }

// The result says only whether there are at least 5 stars, not whether a bonus is due. A due bonus
// shows in dailyLoginDays: with a stored count of 3 and the last bonus on an earlier date than the
// last login, it becomes 4. Only dates count, and a gap of several days still adds one.
bool DataManager::CheckAndSetLoginBonusDays() {
  const bool enough = TotalStars() >= 5;
  if (enough && playerData.DtLastLoginBonus.Date() < playerData.DtLastLoginDate.Date()) {
    dailyLoginDays = playerData.loginBonusDayCnt + 1;
  }
  return enough;
}

// Call this after CheckAndSetLoginBonusDays has set dailyLoginDays; with that at 0, the stored
// count would become 0. Copying the login date makes both dates equal, so no further bonus falls
// due until a login on a later date.
void DataManager::SaveLoginBonusDateAndDays() {
  playerData.DtLastLoginBonus = playerData.DtLastLoginDate;
  playerData.loginBonusDayCnt = dailyLoginDays;
  dailyLoginDays = 0;
  SavePlayerData();
}

}  // namespace kelvo
