// The mission list, the awards screen and the login bonus over the real title: what they show,
// what their buttons do, and what the title shows when they close.
#include <deque>

#include <fmt/format.h>

#include "DialogsFixture.h"
#include "game/data/AchievementManager.h"
#include "game/dialogs/AchievementDialogController.h"
#include "game/dialogs/LoginBonusDialogController.h"
#include "game/dialogs/MissionListDialogController.h"
#include "game/scenes/ProgressScenes.h"
#include "game/net/WebRequestData.h"

namespace kelvo::test {
namespace {

class ProgressDialogs : public DialogsFixture {
 protected:
  // Catalogue requests are answered with `catalogue` (or fail when `failing`) on the next frame.
  void ServeCatalogue() {
    dm->missionListRequest = [this](int32_t week, int32_t, std::function<void(const WebRequestData*)> cb) {
      weeks.push_back(week);
      e.scheduler().Add(0.0f, [this, cb] {
        WebRequestData r;
        r.errcd = failing ? 9 : 0;
        r.resultcsv = catalogue;
        cb(&r);
      });
    };
  }
  void ThreeStars(int levels) {
    for (int i = 0; i < levels; ++i) {
      dm->ClearLevel(i, 3, 2);
      dm->UnlockLevel(i + 1);
    }
  }
  MissionListDialogController* OpenMissions() {
    EXPECT_TRUE(title->buttonMissions->Press());
    return WaitOpen<MissionListDialogController>(kMissionListSceneName);
  }
  AchievementDialogController* OpenAwards() {
    EXPECT_TRUE(title->buttonAchievements->Press());
    return WaitOpen<AchievementDialogController>(kAchievementSceneName);
  }
  std::vector<std::string> catalogue;
  bool failing = false;
  std::vector<int32_t> weeks;
};

TEST_F(ProgressDialogs, MissionListShowsTheDayAndStartsAMissionWithItsBall) {
  ThreeStars(60);
  dm->AddNewBall(5);
  catalogue = {"11,-1,12,2,0,2", "12,-1,25,3,5,3", "13,-1,40,2,0,1", "14,-1,70,2,0,1"};  // 70: not 3 stars
  ServeCatalogue();
  OpenTitle();
  Seconds(0.2f);
  ASSERT_EQ(weeks.size(), 1u);
  EXPECT_EQ(weeks[0], engine::Clock::Today().DayOfWeek());
  EXPECT_EQ(Text(title->textMission), "( 0/3 )");
  EXPECT_TRUE(Shown(title->objMissionCount));

  auto* d = OpenMissions();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::MissionList);
  std::map<int32_t, const MissionListDialogController::Cell*> byMid;
  for (const auto& c : d->cells) {
    EXPECT_TRUE(Shown(c.root));
    byMid[c.mid] = &c;
  }
  ASSERT_EQ(byMid.size(), 3u);
  ASSERT_TRUE(byMid.contains(12));
  const auto& ballMission = *byMid[12];
  EXPECT_EQ(Text(ballMission.textLevel), "Lv.25");
  EXPECT_EQ(Text(ballMission.textReward), "x 3");
  EXPECT_TRUE(Shown(ballMission.imgBall->gameObject()));
  EXPECT_FALSE(Shown(byMid[11]->imgBall->gameObject()));  // any ball: no picture
  EXPECT_TRUE(Shown(byMid[11]->textAnyBall->gameObject()));
  EXPECT_FALSE(Shown(d->textNotice->gameObject()));
  EXPECT_FALSE(Shown(d->buttonRefresh->gameObject()));  // asked today already

  EXPECT_TRUE(ballMission.buttonPlay->Press());
  EXPECT_EQ(dm->currentMissionID, 12);
  EXPECT_EQ(dm->currentHoleNumber, 25);
  EXPECT_EQ(dm->GetSelectedBallNumber(), 5);
  ASSERT_TRUE(e.RunUntil([this] { return GameLoaded(); }, 3.0f));
  EXPECT_EQ(dm->currentMissionID, 12);  // the title keeps the mission for the hole
  EXPECT_FALSE(dm->isCourse);
}

TEST_F(ProgressDialogs, ClearedFewAndFailedLists) {
  ThreeStars(60);
  catalogue = {"21,-1,5,2,0,2", "22,-1,6,2,0,2"};
  ServeCatalogue();
  OpenTitle();
  Seconds(0.2f);
  dm->currentMissionID = 21;
  dm->ClearMission();
  auto* d = OpenMissions();
  ASSERT_NE(d, nullptr);
  int shown = 0;
  for (const auto& c : d->cells) {
    if (!Shown(c.root)) continue;
    ++shown;
    EXPECT_EQ(Shown(c.objCleared), c.mid == 21);
    EXPECT_EQ(Shown(c.buttonPlay->gameObject()), c.mid != 21);  // a cleared mission is not played again
  }
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Text(d->textNotice), "Clear more levels with 3 stars to get more missions.");
  EXPECT_EQ(Text(d->textCount), "( 1/2 )");
  d->OnClickClose();
  ASSERT_TRUE(e.RunUntil([this] { return AppManager::currentGamePhase == GamePhase::Title; }, 3.0f));
  EXPECT_EQ(Text(title->textMission), "( 1/2 )");

  // A failed request: "Error" on the title, and the list offers to ask again.
  failing = true;
  dm->weekNumberForMission = -1;
  dm->flagRequestedMissionData = 0;
  d = OpenMissions();
  ASSERT_NE(d, nullptr);
  d->OnClickRefresh();
  Seconds(0.2f);
  EXPECT_EQ(Text(d->textNotice), "Could not load the missions. Please try again later.");
  EXPECT_TRUE(Shown(d->buttonRefresh->gameObject()));
  for (const auto& c : d->cells) EXPECT_FALSE(Shown(c.root));
  failing = false;
  ASSERT_TRUE(d->buttonRefresh->Press());
  Seconds(0.2f);
  EXPECT_FALSE(Shown(d->buttonRefresh->gameObject()));
  EXPECT_EQ(Text(d->textCount), "( 1/2 )");
  d->OnClickClose();
  ASSERT_TRUE(e.RunUntil([this] { return AppManager::currentGamePhase == GamePhase::Title; }, 3.0f));
  EXPECT_EQ(Text(title->textMission), "( 1/2 )");
}

TEST_F(ProgressDialogs, AwardsClaimOnceAndTheTitleBadgeFollows) {
  ThreeStars(12);  // levels cleared: step 1 (10) reached; the score (36 stars) is short of 50
  dm->playerData.loginDays = 3;  // days played: steps 1 (2) and 2 (3) reached, counted once
  OpenTitle();
  Seconds(0.5f);
  ASSERT_NE(app->achiveMng, nullptr);
  EXPECT_EQ(app->achiveMng->CheckAllAchievement(), 2);
  title->EvaluateAchievementBadge();
  EXPECT_TRUE(Shown(title->objAchievementBadge));
  EXPECT_EQ(Text(title->textAchievementBadge), "2");

  auto* d = OpenAwards();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->cells().size(), 11u);
  auto* levels = d->CellOf(1);
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(Text(levels->textStep), "Step 1/44");
  EXPECT_EQ(Text(levels->textProgress), "12 / 10");
  EXPECT_TRUE(Shown(levels->buttonClaim->gameObject()));
  EXPECT_FALSE(Shown(d->CellOf(2)->buttonClaim->gameObject()));  // 36 of 50 stars
  EXPECT_EQ(Text(d->CellOf(3)->textProgress), "--- / 10000th");
  const int32_t before = dm->GetNumOfTickets();
  EXPECT_TRUE(levels->buttonClaim->Press());
  d->OnClickClaim(1);  // a second tap while the first is handled
  EXPECT_EQ(dm->GetNumOfTickets(), before + 3);
  EXPECT_EQ(dm->GetAchievementFlag(1, 1), 1);
  EXPECT_EQ(Text(levels->textStep), "Step 1/44");  // the next step shows 0.35 s later
  Seconds(0.4f);
  EXPECT_EQ(Text(levels->textStep), "Step 2/44");
  EXPECT_EQ(Text(levels->textProgress), "12 / 30");
  EXPECT_FALSE(Shown(levels->buttonClaim->gameObject()));
  d->OnClickClaim(1);
  EXPECT_EQ(dm->GetNumOfTickets(), before + 3);

  // Days played: two steps reached, claimed one after the other.
  auto* days = d->CellOf(9);
  ASSERT_TRUE(days->buttonClaim->Press());
  Seconds(0.4f);
  EXPECT_EQ(Text(days->textStep), "Step 2/37");
  ASSERT_TRUE(days->buttonClaim->Press());
  Seconds(0.4f);
  EXPECT_EQ(dm->GetNumOfTickets(), before + 3 + 2 + 3);
  d->OnClickClose();
  ASSERT_TRUE(e.RunUntil([this] { return AppManager::currentGamePhase == GamePhase::Title; }, 3.0f));
  EXPECT_FALSE(Shown(title->objAchievementBadge));
  EXPECT_EQ(app->achiveMng->CheckAllAchievement(), 0);
}

TEST_F(ProgressDialogs, LoginBonusOpensOncePerLoginDay) {
  ThreeStars(2);  // 6 stars
  dm->playerData.DtLastLoginDate = engine::Clock::Today().AddDays(-1);
  dm->playerData.DtLastLoginBonus = engine::DateTime();  // never given
  dm->AddLoginDays();
  const int32_t before = dm->GetNumOfTickets();
  OpenTitle();
  auto* d = WaitOpen<LoginBonusDialogController>(kLoginBonusSceneName);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::LoginBonusDialog);
  EXPECT_EQ(d->todayLadderDay(), 1);
  EXPECT_TRUE(Shown(d->days[0].objToday));
  EXPECT_FALSE(Shown(d->days[1].objToday));
  ASSERT_TRUE(d->buttonReceive->Press());
  d->OnClickReceive();  // a double tap
  EXPECT_EQ(dm->GetNumOfTickets(), before + LoginBonusDialogController::kRewardTickets[0]);
  EXPECT_EQ(dm->playerData.loginBonusDayCnt, 1);
  ASSERT_TRUE(e.RunUntil([this] { return AppManager::currentGamePhase == GamePhase::Title; }, 3.0f));
  EXPECT_TRUE(title->IsInputOn());
  // The same day again (the title shown after a hole): no second bonus.
  title->CheckLoginBonus();
  Seconds(1.0f);
  EXPECT_EQ(engine::SceneManager::GetSceneByName(kLoginBonusSceneName), nullptr);
  EXPECT_EQ(dm->GetNumOfTickets(), before + 1);
}

// The seventh login-bonus day gives its tickets and a gold ticket; a player who already holds
// one (owned or running) keeps it as it is and gets the tickets only.
TEST_F(ProgressDialogs, DaySevenAlsoGivesAGoldTicketUnlessOneIsHeld) {
  ThreeStars(2);
  for (int held : {0, 1, 2}) {
    SCOPED_TRACE(held);
    dm->playerData.flagGoldTicket = 0;
    if (held >= 1) dm->SetGoldTicket();
    if (held == 2) {
      dm->UseGoldTicket();
      dm->playerData.remainingSecGoldTicket = 600.0f;
    }
    dm->playerData.loginBonusDayCnt = 6;
    dm->playerData.DtLastLoginDate = engine::Clock::Today().AddDays(-1);
    dm->playerData.DtLastLoginBonus = engine::Clock::Today().AddDays(-2);
    dm->AddLoginDays();
    const int32_t before = dm->GetNumOfTickets();
    if (held == 0) OpenTitle();
    else title->CheckLoginBonus();
    auto* d = WaitOpen<LoginBonusDialogController>(kLoginBonusSceneName);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->todayLadderDay(), 7);
    EXPECT_TRUE(Shown(d->objGoldTicket));
    EXPECT_EQ(d->goldTicketToday(), held == 0);
    EXPECT_EQ(Text(d->textMessage), FormatLocalized(app->GetLocalizedStr(held == 0 ? "LoginBonus_TodayGold" : "LoginBonus_Today"),
                                                    {"5"}));
    ASSERT_TRUE(d->buttonReceive->Press());
    EXPECT_EQ(dm->GetNumOfTickets(), before + 5);
    EXPECT_EQ(dm->playerData.flagGoldTicket, held == 0 ? 1 : held);
    // A running ticket keeps its own time (less what ran meanwhile); a new or owned one has 30 minutes.
    if (held == 2) EXPECT_NEAR(dm->playerData.remainingSecGoldTicket, 595.0f, 6.0f);
    else EXPECT_FLOAT_EQ(dm->playerData.remainingSecGoldTicket, 1800.0f);
    ASSERT_TRUE(e.RunUntil([this] { return AppManager::currentGamePhase == GamePhase::Title; }, 3.0f));
    ASSERT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName(kLoginBonusSceneName) == nullptr; }, 3.0f));
  }
}

TEST(LoginBonusLadder, DaysRepeatAfterSeven) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {{0, 1}, {1, 1}, {2, 2}, {7, 7}, {8, 1}, {14, 7}, {15, 1}};
  for (const auto& [n, day] : cases) EXPECT_EQ(LoginBonusDialogController::LadderDay(n), day) << n;
  EXPECT_EQ(LoginBonusDialogController::RewardOfBonusDay(7), 5);
  EXPECT_EQ(LoginBonusDialogController::RewardOfBonusDay(10), 2);
  EXPECT_TRUE(LoginBonusDialogController::GivesGoldTicket(7));
  EXPECT_TRUE(LoginBonusDialogController::GivesGoldTicket(14));
  EXPECT_FALSE(LoginBonusDialogController::GivesGoldTicket(6));
  EXPECT_FALSE(LoginBonusDialogController::GivesGoldTicket(8));
}

}  // namespace
}  // namespace kelvo::test
