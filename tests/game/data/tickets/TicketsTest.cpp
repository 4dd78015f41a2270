// Tickets and timed boosts: spending order and its log row, boost extension, trial panel
// schedule, daily free-ticket refill, gift wait texts, the gold ticket across absences and
// frames, the starter-bundle window and the login-bonus counter.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "../TestFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Clock.h"
#include "engine/time/Time.h"
#include "game/data/DataManager.h"
#include "game/data/DatabaseStatements.h"
#include "game/data/SqliteDatabase.h"

namespace kelvo {
namespace {

using engine::Clock;
using engine::DateTime;
using engine::TimeSpan;

const DateTime kNow = DateTime::FromParts(2026, 12, 20, 14, 0, 0);

// One reported ticket change. The defaulted comparison lets whole lists of events be checked at
// once, order included.
struct Event {
  std::string currency;
  long long amount;
  int32_t kind;
  bool spend;
  bool operator==(const Event&) const = default;
};

class Tickets : public ::testing::Test {
 protected:
  void SetUp() override {
    Clock::SetTestNow(kNow);
    DataFolders::Set({dir_.str(), std::string(KELVO_SOURCE_DIR) + "/content/db"});
    // The sink is static and captures this fixture, so TearDown has to clear it before the fixture
    // is gone.
    DataManager::currencyEventSink = [this](const std::string& c, long long a, int32_t k, bool s) {
      events_.push_back({c, a, k, s});
    };
    engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
    dm_ = DataManager::Instance;
    ASSERT_NE(dm_, nullptr);
    dm_->playerData.ticketsfree = dm_->playerData.ticketsbuy = 0;  // a new player's gift taken away
  }
  void TearDown() override {
    DataManager::currencyEventSink = {};
    DataFolders::Set(DataFolders::Defaults());
    Clock::ClearTest();
  }

  std::vector<std::tuple<int, int, int>> TicketLogRows() {  // (ap, af, sd)
    SqliteDatabase db("pdata", dir_.str(), dir_.str());
    // ti1 and ti2 are the upper and lower halves of the row's tick, so this order is by time.
    auto t = db.ExecuteQuery("SELECT ap, af, sd FROM T_TL ORDER BY ti1, ti2");
    std::vector<std::tuple<int, int, int>> rows;
    for (const auto& r : t->Rows) rows.emplace_back(*r.GetInt("ap"), *r.GetInt("af"), *r.GetInt("sd"));
    return rows;
  }

  test::TestFolder dir_{"tickets"};
  engine::Engine engine_;
  DataManager* dm_ = nullptr;
  std::vector<Event> events_;
};

TEST_F(Tickets, SpendingTakesFreeTicketsFirstAndLogsBothParts) {
  dm_->playerData.ticketsfree = 2;
  dm_->playerData.ticketsbuy = 5;
  dm_->playerData.usedTickets = 10;
  // Three tickets from 2 free and 5 bought take both free ones and 1 bought, which leaves 4. The
  // log row holds the bought part before the free part.
  dm_->UseTicket(3, DataManager::kTicketUseRedo);
  EXPECT_EQ(dm_->playerData.ticketsfree, 0);
  EXPECT_EQ(dm_->playerData.ticketsbuy, 4);
  EXPECT_EQ(dm_->GetNumOfUsedTickets(), 13);
  EXPECT_EQ(TicketLogRows(), (std::vector<std::tuple<int, int, int>>{{1, 2, 0}}));
  EXPECT_EQ(events_, (std::vector<Event>{{"TicketF", 2, 0, true}, {"TicketP", 1, 0, true}}));

  // Enough free tickets: only a free spend is reported; a zero free part is still reported.
  events_.clear();
  dm_->playerData.ticketsfree = 4;
  dm_->UseTicket(1, DataManager::kTicketUseReset);
  EXPECT_EQ(events_, (std::vector<Event>{{"TicketF", 1, 1, true}}));
  events_.clear();
  dm_->playerData.ticketsfree = 0;
  dm_->UseTicket(1, 0);
  EXPECT_EQ(events_, (std::vector<Event>{{"TicketF", 0, 0, true}, {"TicketP", 1, 0, true}}));
  // The bought tickets went from 4 to 3 with the last spend alone, as the one before was covered
  // by free tickets.
  EXPECT_EQ(dm_->playerData.ticketsbuy, 3);
  // The argument is added to the 3 tickets held before formatting.
  EXPECT_EQ(dm_->GetNumOfTicketsFormattedString(2), "5");
}

TEST_F(Tickets, EnoughTicketsChecksAndSpendsOnlyWhenAsked) {
  EXPECT_FALSE(dm_->IsEnoughTickets(1, true, 0));
  EXPECT_FALSE(dm_->IsEnoughTickets(1, false, 0));
  dm_->AddTicketFree(1);
  dm_->AddTicketFree(-4);  // ignored
  EXPECT_EQ(events_, (std::vector<Event>{{"TicketF", 1, 0, false}}));
  // With false the call is a mere question and the ticket remains; the same call with true takes
  // it and writes the one log row.
  EXPECT_TRUE(dm_->IsEnoughTickets(1, false, 0));
  EXPECT_EQ(dm_->GetNumOfTickets(), 1);
  EXPECT_TRUE(dm_->IsEnoughTickets(1, true, 0));
  EXPECT_EQ(dm_->GetNumOfTickets(), 0);
  EXPECT_EQ(TicketLogRows().size(), 1u);
}

TEST_F(Tickets, SpendingMoreThanHeldIsRefused) {
  dm_->playerData.ticketsbuy = 1;
  dm_->UseTicket(3, 0);
  // The refusal is complete: the single ticket is not taken as part payment, and neither the count
  // nor the log changes.
  EXPECT_EQ(dm_->playerData.ticketsbuy, 1);
  EXPECT_EQ(dm_->GetNumOfUsedTickets(), 0);
  EXPECT_TRUE(TicketLogRows().empty());
}

TEST_F(Tickets, TickStringOfARowHasNineDigitsPerHalf) {
  // The lower half is padded to nine digits. Unpadded, 7 would give 6390123457, which could not be
  // split back into its halves.
  EXPECT_EQ(DataManager::TickStringOfRow(639012345, 7), "639012345000000007");
  const std::string tick = std::to_string(kNow.ticks);
  EXPECT_EQ(tick.size(), 18u);
  // Spending zero tickets still writes a row, and the frozen clock makes its tick equal to that of
  // kNow.
  dm_->UseTicket(0, 0);
  SqliteDatabase db("pdata", dir_.str(), dir_.str());
  auto t = db.ExecuteQuery("SELECT ti1, ti2 FROM T_TL");
  ASSERT_EQ(t->Rows.size(), 1u);
  EXPECT_EQ(DataManager::TickStringOfRow(*t->Rows[0].GetInt("ti1"), *t->Rows[0].GetInt("ti2")), tick);
  // The tick string finds the row again, and its sd column goes from 0 to 1.
  dm_->UpdateTicketLogSend(0, tick);
  EXPECT_EQ(TicketLogRows(), (std::vector<std::tuple<int, int, int>>{{0, 0, 1}}));
  dm_->UpdateTicketLogSend(0, "12345");  // too short: logged, nothing marked or thrown
}

TEST_F(Tickets, BoostsExtendFromTheLaterOfNowAndTheirEnd) {
  dm_->playerData.DtShotSupportTime = kNow.AddDays(2);
  dm_->SetShotSupportMin(30);
  // The two days still running are kept and the 30 minutes are added to their end.
  EXPECT_EQ(dm_->GetShotSupportLimitDateTime() - kNow, TimeSpan::FromParts(2, 0, 30, 0));
  EXPECT_TRUE(dm_->HaveShotSupportPaid());

  dm_->playerData.DtNoTicketTime = kNow.AddDays(-3);
  dm_->SetNoTicketMin(30);
  // This boost ended three days ago, so the 30 minutes count from now and not from the old end.
  EXPECT_EQ(dm_->GetNoTicketLimitDateTime() - kNow, TimeSpan::FromMinutes(30));
  EXPECT_TRUE(dm_->HaveNoTicket());
  // Thirty minutes left do not count as paid, while the two days and 30 minutes above did.
  EXPECT_FALSE(dm_->HaveNoTicketPaid());

  dm_->ResetShotSupport();
  EXPECT_FALSE(dm_->HaveShotSupport());
  dm_->SetShotSupport(0);
  EXPECT_NEAR((dm_->GetShotSupportLimitDateTime() - kNow).TotalDays(), 99999.0, 1e-6);
  dm_->SetNoTicket(-2);
  // Zero and -2 both grant 99999 days. Here they are added to the 30 minutes still running, hence
  // the extra 30/1440 of a day.
  EXPECT_NEAR((dm_->GetNoTicketLimitDateTime() - kNow).TotalDays(), 99999.0 + 30.0 / 1440.0, 1e-6);
}

TEST_F(Tickets, DeclinedTrialPanelOpensLaterAndLaterThenYearly) {
  // Now is 2026-12-20 14h; each decline is counted from now.
  const std::vector<int32_t> expected = {26122314, 26122714, 27010314, 27012014, 27032014, 27122014, 27122014};
  // The values read as year, month, day and hour, two digits each. The waits are 3, 7 and 14 days,
  // then one month, three months and a year, and the seventh decline repeats the year.
  for (size_t i = 0; i < expected.size(); ++i) {
    dm_->SetAndSaveRwdPanelShotSupportYMDandStep(false);
    EXPECT_EQ(dm_->RwdPanelShotSupportYMD, expected[i]) << "decline " << i;
  }
  EXPECT_EQ(dm_->RwdPanelSSNoThanksStep, 7);
  dm_->SetAndSaveRwdPanelShotSupportYMDandStep(true);
  // Accepting sets the panel to 12 hours later, 02h on the 21st, and starts the decline steps
  // over.
  EXPECT_EQ(dm_->RwdPanelShotSupportYMD, 26122102);
  EXPECT_EQ(dm_->RwdPanelSSNoThanksStep, 0);
}

TEST_F(Tickets, TrialsNeedLevelSixClearedAndTheWaitOver) {
  // One wait ended a minute ago and the other has five minutes to go, so after the levels are
  // cleared just the first trial may show.
  dm_->playerData.DtRwdWaitShotSupportTime = kNow.AddMinutes(-1);
  dm_->playerData.DtRwdWaitUnlimited1SRTime = kNow.AddMinutes(5);
  EXPECT_FALSE(dm_->IsHitShowRwdShotSupportTrial());  // level 6 locked
  // Levels are indexed from zero, so index 5 is the sixth.
  for (int i = 0; i < 6; ++i) dm_->ClearLevel(i, 3, 2);
  EXPECT_TRUE(dm_->IsHitShowRwdShotSupportTrial());
  EXPECT_FALSE(dm_->IsHitShowRwdUnlimited1SRTrial());
  dm_->SetShotSupportMin(30);
  EXPECT_FALSE(dm_->IsHitShowRwdShotSupportTrial());  // running
}

TEST_F(Tickets, FreeTicketVideosRefillOnANewDay) {
  dm_->RwdFreeTicketTimesLeft = 0;
  dm_->RwdFreeTicketResetYMD = 20261220;
  EXPECT_EQ(dm_->GetFreeTicketsTimesLeft(), 0);
  // One second into the next day is enough: the refill to 3 goes by the calendar date, not by 24
  // hours passed.
  Clock::SetTestNow(DateTime::FromParts(2026, 12, 21, 0, 0, 1));
  EXPECT_EQ(dm_->GetFreeTicketsTimesLeft(), 3);
  dm_->UsedRwdFreeTickets();
  EXPECT_EQ(dm_->GetFreeTicketsTimesLeft(), 2);
  EXPECT_EQ(dm_->RwdFreeTicketResetYMD, 20261221);
}

TEST_F(Tickets, GiftWaitTextsAndProgress) {
  dm_->playerData.DtGiftTime = kNow.AddMinutes(-50);
  dm_->SetGiftTime();  // from now: 20 minutes
  // The old gift time was 50 minutes past, so it is not built on; otherwise the result would still
  // be in the past.
  EXPECT_EQ(dm_->GetTimeSpanGiftCanOpen(), TimeSpan::FromMinutes(20));
  dm_->SetGiftTime();  // added to the wait left
  EXPECT_EQ(dm_->GetTimeSpanGiftCanOpen(), TimeSpan::FromMinutes(40));

  dm_->playerData.DtGiftTime = kNow.AddMinutes(5);
  float progress = 0;
  EXPECT_EQ(dm_->TimeStringOfGiftTimeLeft(progress), "00:05:00");
  // Progress is the share of the 20-minute wait already over: with 5 minutes left, 1 - 5/20 =
  // 0.75.
  EXPECT_FLOAT_EQ(progress, 0.75f);
  DataManager::localize = [](std::string_view key) {
    return key == "Msg_PleaseWaitUntil_Datetime" ? std::string("Please wait until {0}.") : std::string(key);
  };
  EXPECT_EQ(dm_->GetGiftOpenDateTimeString(), "Please wait until 2026-12-20 14:05:00Z.");
  // The localizer is static and TearDown does not reset it, so the test does.
  DataManager::localize = {};

  dm_->playerData.DtGiftTime = kNow;
  EXPECT_EQ(dm_->TimeStringOfGiftTimeLeft(progress), "00:00:00");
  EXPECT_FLOAT_EQ(progress, 1.0f);
}

TEST_F(Tickets, GoldTicketAfterAShortAndALongAbsence) {
  dm_->SetGoldTicket();
  EXPECT_TRUE(dm_->IsUnusedGoldTicket());
  dm_->UseGoldTicket();
  EXPECT_TRUE(dm_->IsInUseGoldTicketAndValid());
  dm_->playerData.remainingSecGoldTicket = 1800.0f;
  dm_->SavePlayerData();
  const DateTime lastConsumed = dm_->playerData.lastDtGoldTicketConsumeTime;
  EXPECT_EQ(lastConsumed, kNow);

  // Closed for 10 minutes: the next start continues with 600 seconds less.
  Clock::AdvanceTest(TimeSpan::FromMinutes(10));
  // Stopping the coroutines ends the countdown task as closing the game would, so the check below
  // has to work out the absence and start a new one.
  dm_->StopAllCoroutines();
  dm_->CheckGoldTicketInUse();
  EXPECT_NEAR(dm_->playerData.remainingSecGoldTicket, 1200.0f, 0.01f);
  EXPECT_TRUE(dm_->IsGoldTicketTaskRunning());
  dm_->CheckGoldTicketInUse();  // a running task is left alone
  EXPECT_NEAR(dm_->playerData.remainingSecGoldTicket, 1200.0f, 0.01f);

  // Real time runs while the game clock is paused.
  engine::Time::SetTimeScale(0.0f);
  // The 61 frames come to about 1.017 seconds, which takes 1200 down to about 1199 within the
  // tolerance.
  engine_.RunFrames(61, 1.0f / 60.0f);
  engine::Time::SetTimeScale(1.0f);
  EXPECT_NEAR(dm_->playerData.remainingSecGoldTicket, 1199.0f, 0.05f);
  // The task stamps the time as it consumes, and the next absence is measured from that stamp.
  EXPECT_EQ(dm_->playerData.lastDtGoldTicketConsumeTime, Clock::Now());

  // Closed for 31 minutes since the last consumption: ended.
  dm_->StopAllCoroutines();
  // 31 minutes are 1860 seconds, more than the 1199 left.
  Clock::AdvanceTest(TimeSpan::FromMinutes(31));
  dm_->CheckGoldTicketInUse();
  EXPECT_EQ(dm_->playerData.flagGoldTicket, 0);
  EXPECT_EQ(dm_->playerData.remainingSecGoldTicket, 0.0f);
  EXPECT_FALSE(dm_->HaveGoldTicket());
}

TEST_F(Tickets, GoldTicketTurnedBackClockEndsItAndUsedUpTimeEndsTheTask) {
  dm_->SetGoldTicket();
  dm_->UseGoldTicket();
  dm_->StopAllCoroutines();
  // The clock now stands before the last consumption. The ticket ends, so turning the clock back
  // gains no time.
  Clock::AdvanceTest(TimeSpan::FromMinutes(-1));
  dm_->CheckGoldTicketInUse();
  EXPECT_EQ(dm_->playerData.flagGoldTicket, 0);

  dm_->SetGoldTicket();
  dm_->UseGoldTicket();
  // 0.05 seconds last about three frames, so ten are enough for the task that UseGoldTicket
  // started to run out and stop.
  dm_->playerData.remainingSecGoldTicket = 0.05f;
  engine_.RunFrames(10, 1.0f / 60.0f);
  EXPECT_EQ(dm_->playerData.flagGoldTicket, 0);
  EXPECT_FALSE(dm_->IsGoldTicketTaskRunning());
}

TEST_F(Tickets, GoldTicketMinutesText) {
  dm_->playerData.remainingSecGoldTicket = 59.9f;
  // Minutes are cut, not rounded: 59.9 seconds show 0, and 1799 seconds, just under 30 minutes,
  // show 29.
  EXPECT_EQ(dm_->GetRemainingTimeDisplayGoldTicket(), "0 min.");
  dm_->playerData.remainingSecGoldTicket = 1799.0f;
  EXPECT_EQ(dm_->GetRemainingTimeDisplayGoldTicket(), "29 min.");
}

TEST_F(Tickets, StarterBundleShownSeventyTwoHoursThenHiddenUntilThirtyDays) {
  dm_->playerData.DtStBundleExpire = kNow.AddDays(-40);
  dm_->playerData.DtStBundleNextDisplay = kNow.AddDays(-10);
  dm_->playerData.IsShownStBundle = true;
  // The question itself changes the state: as the next display date has passed, it opens a new
  // 72-hour window and clears the shown flag, which the next two lines check.
  EXPECT_TRUE(dm_->IsStBundleDisplay());
  EXPECT_FALSE(dm_->IsShownStBundle());
  EXPECT_EQ(dm_->GetTimeSpanDtStBundleExpire(), TimeSpan::FromHours(72));
  Clock::AdvanceTest(TimeSpan::FromHours(73));
  EXPECT_FALSE(dm_->IsStBundleDisplay());
  // This is 73 hours and 30 days after the window opened, one hour past its 72 hours plus 30 days.
  Clock::AdvanceTest(TimeSpan::FromDays(30));
  EXPECT_TRUE(dm_->IsStBundleDisplay());
}

TEST_F(Tickets, LoginBonusCountsADayOnceFiveStarsAreHeld) {
  dm_->playerData.DtLastLoginDate = kNow.Date();
  dm_->playerData.DtLastLoginBonus = kNow.Date().AddDays(-1);
  dm_->playerData.loginBonusDayCnt = 4;
  EXPECT_FALSE(dm_->CheckAndSetLoginBonusDays());
  EXPECT_EQ(dm_->dailyLoginDays, 0);
  dm_->ClearLevel(0, 3, 2);
  // The two clears together reach the five stars that the check asks for.
  dm_->ClearLevel(1, 2, 3);
  EXPECT_TRUE(dm_->CheckAndSetLoginBonusDays());
  // The new day, 4 + 1, is held in dailyLoginDays first. Saving moves it into the record and sets
  // the pending value back to zero.
  EXPECT_EQ(dm_->dailyLoginDays, 5);
  dm_->SaveLoginBonusDateAndDays();
  EXPECT_EQ(dm_->playerData.loginBonusDayCnt, 5);
  EXPECT_EQ(dm_->dailyLoginDays, 0);
  // The result stays true for a day already counted, so it is the zero in dailyLoginDays that
  // tells there is nothing new to grant.
  EXPECT_TRUE(dm_->CheckAndSetLoginBonusDays());
  EXPECT_EQ(dm_->dailyLoginDays, 0);  // already counted today
}

}  // namespace
}  // namespace kelvo
