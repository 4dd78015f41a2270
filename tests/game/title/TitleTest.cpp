// The title screen as a player meets it: the background level, the free-ticket banner, the
// ticket gift, the trial offers, and the play gate with the level-select dialog.
#include "TitleFixture.h"

#include <chrono>
#include <thread>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/ConsentForm.h"
#include "game/data/RecordRecovery.h"
#include "game/dialogs/InfoDialogControllers.h"
#include "game/dialogs/LevelSelectCellButton.h"
#include "game/dialogs/LevelSelectDialogController.h"
#include "game/physics/CourseBuilder.h"
#include "game/play/GameCamera.h"
#include "game/play/TicketButtonArea.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/DialogBaseController.h"
#include "game/ui/ShopDialog.h"

namespace kelvo::test {
namespace {

// ---- background and start ----------------------------------------------------------------------

TEST_F(TitleFixture, BackgroundIsAnOpenedLevelInItsWorldAndTheCameraCircles) {
  // Levels are opened before the title so that the choice of background has something to pick
  // from. OpenLevels(30) unlocks indexes 0 to 29, which are hole numbers 1 to 30, hence the bounds
  // checked below.
  OpenLevels(30);
  OpenTitle();
  CourseBuilder* builder = title->courseBuilder.Get();
  ASSERT_NE(builder, nullptr);
  ASSERT_TRUE(e.RunUntil([&] { return title->courseCamera.Get() != nullptr; }, 2.0f));
  EXPECT_GE(builder->holeNumber, 1);
  EXPECT_LE(builder->holeNumber, 30);
  EXPECT_EQ(AppManager::CurrentLoadedWorldSceneName(), AppManager::GetWorldSceneName(builder->holeNumber));
  // The speed may have either sign, so the camera can circle either way; the test takes absolute
  // values here and for the turn.
  EXPECT_FLOAT_EQ(std::abs(title->rotateCameraSpeed), 1.5f);
  const float yaw = title->courseCamera->Yaw();
  Seconds(2.0f);
  float turned = std::abs(title->courseCamera->Yaw() - yaw);
  // Yaw wraps at a full circle: going from 359 to 2 reads as a difference of 357, which this turns
  // back into the 3 degrees really covered.
  if (turned > 180.0f) turned = 360.0f - turned;
  EXPECT_NEAR(turned, 3.0f, 0.2f);  // 1.5 degrees a second
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::Title);
  EXPECT_TRUE(dm->isShownTitle);
}

TEST_F(TitleFixture, BackFromAHoleTheLoadedWorldStaysAndShowsTheLevelJustPlayed) {
  OpenLevels(60);
  dm->currentHoleNumber = 47;  // world 2
  // The world is loaded before the title, as it would be after a hole, and additively, so that the
  // base scene with dm and app stays loaded beside it.
  engine::SceneManager::LoadSceneNow("World2", engine::LoadSceneMode::Additive);
  OpenTitle();
  ASSERT_TRUE(e.RunUntil([&] { return title->courseCamera.Get() != nullptr; }, 2.0f));
  EXPECT_EQ(title->courseBuilder->holeNumber, 47);
  int worlds = 0;
  // rfind with position 0 matches just a leading "World", and the comparison adds 0 or 1. A total
  // of 1 shows that the title reused World2 and did not load a second world next to it.
  for (engine::Scene* sc : engine::SceneManager::LoadedScenes()) worlds += sc->name().rfind("World", 0) == 0;
  EXPECT_EQ(worlds, 1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene(), engine::SceneManager::GetSceneByName("World2"));
}

TEST_F(TitleFixture, MissionLockAndTournamentStatusFollowTheirBounds) {
  struct Lock {
    int highest;
    bool locked;
  };
  OpenTitle();
  // The rows must rise, because OpenLevels adds unlocked levels and takes none back. The title is
  // already open, so SetMissionLock is called by hand to look at the new count.
  for (const Lock& c : std::vector<Lock>{{50, true}, {51, false}}) {
    SCOPED_TRACE(c.highest);
    OpenLevels(c.highest);
    title->SetMissionLock();
    EXPECT_EQ(title->objMissionLock->activeSelf(), c.locked);
    EXPECT_FLOAT_EQ(title->canvGpMissionButton->alpha(), c.locked ? 0.6f : 1.0f);
    EXPECT_EQ(title->buttonMissions->interactable, !c.locked);
  }
  // The last three fields are the player's totals: cleared holes, points, medals. A refused
  // line leaves the totals as they were (here 9, 90, 9).
  struct Status {
    // The second field picks the status. The rows pin its edges: -1 gives OpeningSoon, 0 and 1800
    // give Open, and 1799 gives EndingSoon.
    const char* line;
    const char* key;  // nullptr: the line is refused
    int cleared, points, medals;
  };
  // The refused rows have too few fields, a word in the second field, and a word in the fourth. In
  // that last one the third field is a valid 1, yet the totals must stay 9, 90, 9, so nothing may
  // be stored until the whole line has been read.
  for (const Status& c : std::vector<Status>{{"7,0,1,2,3", "Open", 1, 2, 3},
                                             {"7,1799,4,250,2", "EndingSoon", 4, 250, 2},
                                             {"7,1800,0,0,0", "Open", 0, 0, 0},
                                             {"7,-1,12,1300,7", "OpeningSoon", 12, 1300, 7},
                                             {"7,100,1,2", nullptr, 9, 90, 9},
                                             {"7,abc,1,2,3", nullptr, 9, 90, 9},
                                             {"7,100,1,x,3", nullptr, 9, 90, 9}}) {
    SCOPED_TRACE(c.line);
    // Known totals are put back for each row; otherwise a refused row would be compared with what
    // the row before it stored, such as 12, 1300, 7.
    dm->SetTMCntPointsMedals(9, 90, 9);
    // This also clears the texts of the previous row. Without it the first refused row would still
    // show OpeningSoon and a tournament number.
    title->RequestTournamentInfo();  // no user id: the defaults
    EXPECT_EQ(title->ApplyTournamentLine(c.line), c.key != nullptr);
    EXPECT_EQ(title->textTmStatus->text, app->GetLocalizedStr(c.key ? c.key : "Open"));
    EXPECT_EQ(title->textTmNumber->text.empty(), c.key == nullptr);
    EXPECT_EQ(dm->GetTmClearedHoles(), c.cleared);
    EXPECT_EQ(dm->playerData.tmTotalPt, c.points);
    EXPECT_EQ(dm->playerData.tmTotalMedals, c.medals);
  }
}

TEST_F(TitleFixture, ServerMessageSlidesInOnceTheConfigurationIsLoaded) {
  OpenTitle();
  Seconds(0.6f);
  EXPECT_FALSE(title->objServerMessage->activeSelf());  // no configuration yet
  WebConfig* wc = app->webConfig;
  // The real download to the refusing port must have failed before the document is put in by
  // hand, or its late failure (a loaded machine delays it) marks the configuration as failed.
  for (int i = 0; i < 5000 && wc->Loading; ++i) {
    // The frame lets the engine take in the result, and the sleep below gives the request real
    // time to fail. Test time alone would not move the network on.
    e.RunFrames(1, 1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(wc->Loading);
  WebConfigData doc;
  doc.titleTopMsg = {"\u5927\u4F1A\u958B\u50AC\u4E2D", "The winter cup is open"};
  // The document and the two flags together stand for a successful download. The flags are set by
  // hand because the real download has just failed.
  wc->ApplyDocument(doc, false);
  wc->Loaded = true;
  wc->Error = false;
  auto* rt = title->objServerMessage->GetComponent<engine::RectTransform>();
  // The resting place is read while the area is still hidden; once the slide has begun, the
  // position is displaced.
  const float rest = rt->anchoredPosition.y;
  // 33 frames, just past one check: the area is already active but must still be more than 100
  // units above its resting place. The next second lets the slide end exactly there.
  Seconds(0.55f);  // checked every 0.5 s
  ASSERT_TRUE(title->objServerMessage->activeSelf());
  EXPECT_EQ(title->textServerMessage->text, wc->GetTitleTopMsg());
  EXPECT_GT(rt->anchoredPosition.y, rest + 100.0f);
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(rt->anchoredPosition.y, rest);
  // An empty message, or a configuration that failed, keeps the area hidden.
  wc->ApplyDocument(WebConfigData{}, false);
  title->ShowServerMessage(false);
  EXPECT_FALSE(title->objServerMessage->activeSelf());
}

// ---- free-ticket banner ------------------------------------------------------------------------

TEST_F(TitleFixture, FreeTicketBannerNeedsFiveLevelsRewardsOnAndVideosLeft) {
  struct Case {
    int highest;
    bool rewardOn;
    bool usedUpToday;
    bool shown;
  };
  OpenTitle();
  const int today = engine::Clock::Now().DateKey();
  for (const Case& c : std::vector<Case>{{4, true, false, false},
                                         {5, true, false, true},
                                         {5, false, false, false},
                                         {5, true, true, false},
                                         {40, true, false, true}}) {
    SCOPED_TRACE(::testing::Message() << "level " << c.highest << " reward " << c.rewardOn << " used " << c.usedUpToday);
    // The highest levels run 4, 5, 5, 5, 40 and so do not fall from row to row, since opened
    // levels stay open.
    OpenLevels(c.highest);
    dm->AdsRewardOn = c.rewardOn;
    // Zero videos left counts as used up just when the reset day is today. With a reset day of 0
    // the count belongs to a past day, so the rows with usedUpToday false can show the banner
    // although the count below is 0 for them too.
    dm->RwdFreeTicketResetYMD = c.usedUpToday ? today : 0;
    dm->RwdFreeTicketTimesLeft = 0;
    title->SwitchRewardButtons();
    EXPECT_EQ(Active(title->buttonFreeTicket), c.shown);
  }
}

// The promotion ribbon is hidden at first, pops in 1.1 s after the start and then bobs; its
// stars twinkle; the menu tiles tint all their parts when disabled.
TEST_F(TitleFixture, PromotionPopsInAfterTheStartAndTilesTintAsAWhole) {
  OpenTitle();
  ASSERT_NE(title->objPromoAnime, nullptr);
  EXPECT_FALSE(title->objPromoAnime->activeSelf());
  Seconds(1.2f);
  ASSERT_TRUE(title->objPromoAnime->activeSelf());
  Seconds(0.6f);
  EXPECT_NEAR(title->objPromoAnime->transform()->localScale().x, 1.0f, 1e-3);
  // Bobbing is proved by two samples 0.6 s apart that must differ by more than 3 units. The scale
  // is checked first, so the pop is over by then.
  const float y0 = title->objPromoAnime->transform()->localPosition().y;
  Seconds(0.6f);
  EXPECT_GT(std::abs(title->objPromoAnime->transform()->localPosition().y - y0), 3.0f) << "it bobs";
  std::vector<float> starAlphas;
  for (auto* g : title->objPromoAnime->GetComponentsInChildren<engine::CanvasGroup>()) starAlphas.push_back(g->alpha);
  ASSERT_EQ(starAlphas.size(), 2u);
  EXPECT_LT(starAlphas[0], 1.0f) << "the stars twinkle";

  // Missions are locked below level 51: the tile and all its parts take the disabled tint.
  auto* tile = title->buttonMissions->GetComponent<engine::Button>();
  ASSERT_NE(tile, nullptr);
  // The tints below are compared for exact equality, so a change of colour must have finished
  // before they are read.
  Seconds(0.2f);
  for (auto* g : title->buttonMissions->gameObject()->GetComponentsInChildren<engine::Graphic>())
    EXPECT_EQ(g->tint, tile->colors.disabledColor * tile->colors.colorMultiplier) << g->gameObject()->name;
}

TEST_F(TitleFixture, BannerOpensTheShopWhoseThreeVideosGiveThreeTicketsEach) {
  OpenLevels(5);
  // The answering server and the user id are in place before the shop is opened; without them it
  // would report an error and close. The id 4242 comes back in the shop's text at the end.
  ShopServerAnswers();
  OpenTitle();
  Seconds(0.2f);
  ASSERT_TRUE(Active(title->buttonFreeTicket));
  const int tickets = dm->GetNumOfTickets();
  ASSERT_TRUE(title->buttonFreeTicket->Press());
  // The phase changes with the press itself, before the shop scene has loaded.
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::Shop);
  ASSERT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName("Shop") != nullptr; }, 2.0f));
  auto* shop = dynamic_cast<ShopDialog*>(DialogBaseController::FindIn(engine::SceneManager::GetSceneByName("Shop")));
  ASSERT_NE(shop, nullptr);
  ASSERT_TRUE(e.RunUntil([&] { return shop->state() == DialogBaseController::State::Open; }, 2.0f));
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(Active(shop->buttonFreeTicketVideo));
    ASSERT_TRUE(shop->buttonFreeTicketVideo->Press());
    // The presenter keeps a list of what it has shown, so in round i it must hold i videos: one
    // for each press.
    ASSERT_EQ(presenter.shown.size(), size_t(i));
    presenter.WatchToEnd();
    Seconds(0.1f);
    // Three rounds give 3, 6 and 9 tickets more, while the videos left today go 2, 1, 0.
    EXPECT_EQ(dm->GetNumOfTickets(), tickets + 3 * i);
    EXPECT_EQ(dm->GetFreeTicketsTimesLeft(), 3 - i);
    // A watched video is used up, so the networks are made ready by hand for the next press. This
    // runs after the third round too, so it is the daily count, not a missing video, that hides
    // the button below.
    RewardedReady(true);
  }
  EXPECT_FALSE(Active(shop->buttonFreeTicketVideo));
  EXPECT_EQ(shop->textUserID->text, "ID: 4242");
  shop->buttonClose->Press();
  ASSERT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName("Shop") == nullptr; }, 2.0f));
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::Title);
  EXPECT_FALSE(Active(title->buttonFreeTicket));  // no videos left today
  EXPECT_EQ(title->ticketArea->shownCount(), tickets + 9);
  EXPECT_TRUE(title->IsInputOn());
}

// Opening the shop runs the start-up identity again; a server that does not answer (or no user
// id) makes the shop say so and close, back to the title.
TEST_F(TitleFixture, ShopRetriesTheIdentityAndClosesWithoutAServer) {
  OpenTitle();
  Seconds(0.2f);
  int identityRuns = 0;
  auto& frame = AppFrame::Get();
  // The real function is kept so that the counting wrapper can still call it, and so that it can
  // be put back at the end.
  const auto real = frame.CreateUserIDorSendLoginLog;
  frame.CreateUserIDorSendLoginLog = [&identityRuns, real] {
    ++identityRuns;
    if (real) real();
  };
  ASSERT_TRUE(title->buttonShop->Press());
  ASSERT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName("Shop") != nullptr; }, 2.0f));
  // The refusal comes back from the request thread, in real time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (engine::SceneManager::GetSceneByName("Shop") && std::chrono::steady_clock::now() < deadline) {
    // Three frames of test time go with 5 ms of real time, so the dialog's animations run on while
    // the request thread works. The deadline is in real time because the refusal is.
    Seconds(0.05f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(engine::SceneManager::GetSceneByName("Shop"), nullptr) << "the shop stayed open";
  EXPECT_EQ(identityRuns, 1);
  EXPECT_EQ(Message(), app->GetLocalizedStr("ServerError"));
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::Title);
  // The wrapper refers to a local of this test, so the real function returns to its place before
  // that local is gone.
  frame.CreateUserIDorSendLoginLog = real;
}

// ---- ticket gift -------------------------------------------------------------------------------

TEST_F(TitleFixture, GiftWaitShowsTheTimeLeftAndTheOpeningTime) {
  OpenTitle();
  dm->SetGiftTime();  // 20 minutes
  // 15 of the 20 minutes are gone: 5 are left, and the bar is filled to 15 / 20 = 0.75.
  engine::Clock::AdvanceTest(engine::TimeSpan::FromMinutes(15));
  Seconds(0.1f);
  EXPECT_EQ(title->textGiftTime->text, "00:05:00");
  EXPECT_FALSE(title->objGiftReady->activeSelf());
  EXPECT_NEAR(title->imgGiftProgress->fillAmount, 0.75f, 0.001f);
  const int tickets = dm->GetNumOfTickets();
  // The press itself is accepted during the wait, but it just tells the opening time: no video is
  // shown and no ticket is added.
  ASSERT_TRUE(title->buttonTicketGift->Press());
  Seconds(0.5f);
  EXPECT_EQ(Message(), dm->GetGiftOpenDateTimeString());
  EXPECT_TRUE(presenter.shown.empty());
  EXPECT_EQ(dm->GetNumOfTickets(), tickets);
  app->commonMsgDlg->OnClickButton1();
  // 15 + 5 minutes reach the full 20, so the gift is ready and the countdown goes away.
  engine::Clock::AdvanceTest(engine::TimeSpan::FromMinutes(5));
  Seconds(0.5f);
  EXPECT_TRUE(title->objGiftReady->activeSelf());
  EXPECT_FALSE(title->textGiftTime->gameObject()->activeSelf());
}

TEST_F(TitleFixture, GiftVideoIsTriedThreeTimesAndAWatchedOneGivesThreeTickets) {
  struct Case {
    const char* name;
    float readyAfter;  // seconds after the press; < 0 never
    bool watchToEnd;
    int gained;
    bool notReadyMessage;
  };
  const std::vector<Case> cases = {
      {"ready and watched", 0.0f, true, 3, false},
      {"ready, closed early", 0.0f, false, 0, false},
      {"ready at the second retry", 1.5f, true, 3, false},
      {"never ready", -1.0f, false, 0, true},
  };
  OpenTitle();
  Seconds(1.5f);  // the start's reward offers have run
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty time takes away the wait that a watched video of an earlier row started, so that
    // this press asks for a video.
    dm->playerData.DtGiftTime = engine::DateTime();
    const int tickets = dm->GetNumOfTickets();
    const int videos = dm->NumRewardedAdsUsed;
    // Videos shown and rewards used add up over the rows, so each row compares with the numbers it
    // started from.
    const size_t shownBefore = presenter.shown.size();
    // When not ready, the fixture also makes loading practically endless, so no video can turn up
    // before the row asks for it.
    RewardedReady(c.readyAfter == 0.0f);
    ASSERT_TRUE(title->buttonTicketGift->Press());
    if (c.readyAfter > 0.0f) {
      Seconds(c.readyAfter);
      EXPECT_EQ(presenter.shown.size(), shownBefore);
      RewardedReady(true);
    }
    // A video that becomes ready after 1.5 s has to be picked up by a retry within the next 0.6 s,
    // so by 2.1 s. With none at all, the retries have ended and the message is up by 2.2 s.
    Seconds(c.readyAfter < 0.0f ? 2.2f : 0.6f);
    if (c.notReadyMessage) {
      EXPECT_EQ(Message(), app->GetLocalizedStr("MSG_NoAdsVideo"));
      app->commonMsgDlg->OnClickButton1();
      Seconds(0.5f);
    } else {
      ASSERT_EQ(presenter.shown.size(), shownBefore + 1);
      if (c.watchToEnd) {
        presenter.WatchToEnd();
      } else {
        presenter.CloseEarly();
      }
      Seconds(1.0f);  // the counter's gain animation
    }
    EXPECT_EQ(dm->GetNumOfTickets(), tickets + c.gained);
    EXPECT_EQ(title->ticketArea->shownCount(), tickets + c.gained);
    EXPECT_EQ(dm->NumRewardedAdsUsed, videos + (c.gained > 0 ? 1 : 0));
    // A gain starts a new wait of 20 minutes, of which about a second has passed here, so more
    // than 19 are left. A video closed early or not found leaves the gift open.
    EXPECT_EQ(dm->GetTimeSpanGiftCanOpen() > engine::TimeSpan::FromMinutes(19), c.gained > 0);
    // The flag must be down again after every ending, the message included, since it marks a press
    // that is still being dealt with.
    EXPECT_FALSE(title->isPushedTicketRewardButton);
  }
}

// ---- trial offers ------------------------------------------------------------------------------

struct TrialCase {
  // Becomes part of the test's name, for which googletest wants unique names of letters and digits
  // without spaces.
  const char* name;
  bool shotSupport;  // the boost on offer (the other one is already running)
  bool panelDue;     // false: only the button shows until it is pressed
  enum { Decline, Watch, CloseEarly } action;
};

// TitleFixture already derives from testing::Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TitleTrial : public TitleFixture, public ::testing::WithParamInterface<TrialCase> {};

TEST_P(TitleTrial, DeclinedShowsTheButtonAgainWatchedHidesIt) {
  const TrialCase& c = GetParam();
  OpenLevels(7);
  dm->ClearLevel(5, 3, 2);  // level 6 cleared
  // A new player's first offers wait 5 minutes; these waits are over.
  dm->playerData.DtRwdWaitShotSupportTime = dm->playerData.DtRwdWaitUnlimited1SRTime = engine::DateTime();
  // The other boost is set running for 60 minutes, and a running boost is not offered. That leaves
  // one possible offer, so the test knows which button to expect.
  if (c.shotSupport) {
    dm->SetNoTicketMin(60);
  } else {
    dm->SetShotSupportMin(60);
  }
  const int32_t later = engine::Clock::Now().AddDays(2).Key8Hour();
  // 0 makes the panel due at once; a key two days ahead holds it back, and the offer then comes as
  // a button. Both boosts get the same value, so the row's boost does not matter here.
  dm->RwdPanelShotSupportYMD = dm->RwdPanelUnlimited1SRYMD = c.panelDue ? 0 : later;
  OpenTitle();
  UiButton* button = c.shotSupport ? title->buttonTrialShotSupport : title->buttonTrialUnlimited;
  UiButton* other = c.shotSupport ? title->buttonTrialUnlimited : title->buttonTrialShotSupport;
  // The offer comes 1.1 s after the start.
  ASSERT_TRUE(e.RunUntil([&] { return title->isTrialPanelOpen() || Active(button); }, 3.0f));
  EXPECT_FALSE(Active(other));
  if (c.panelDue) {
    EXPECT_TRUE(title->isTrialPanelOpen());
    EXPECT_FALSE(Active(button));
  } else {
    EXPECT_FALSE(title->isTrialPanelOpen());
    Seconds(1.05f);
    EXPECT_NEAR(button->transform()->localScale().x, 1.0f, 0.01f);  // scaled in over 1 s
    ASSERT_TRUE(button->Press());
    EXPECT_TRUE(title->isTrialPanelOpen());
  }
  const int32_t stepBefore = c.shotSupport ? dm->RwdPanelSSNoThanksStep : dm->RwdPanelULNoThanksStep;
  // While the panel pops up its buttons do not react.
  EXPECT_FALSE(title->trialPanelButtonsReady());
  // A press that comes too early, whose result is ignored on purpose. The panel must still be open
  // and the step unchanged after it, and the 0.7 s also let the pop-up finish.
  title->buttonTrialNoThanks->Press();
  Seconds(0.7f);
  EXPECT_TRUE(title->isTrialPanelOpen());
  EXPECT_EQ(c.shotSupport ? dm->RwdPanelSSNoThanksStep : dm->RwdPanelULNoThanksStep, stepBefore);
  ASSERT_TRUE(title->trialPanelButtonsReady());
  EXPECT_NEAR(title->rectTrialFrame->transform()->localScale().x, 1.0f, 0.01f);

  // Looks at the boost on offer, not at the other one, which has been running since the start of
  // the test.
  auto running = [&] { return c.shotSupport ? dm->HaveShotSupport() : dm->HaveNoTicket(); };
  if (c.action == TrialCase::Decline) {
    ASSERT_TRUE(title->buttonTrialNoThanks->Press());
    Seconds(1.0f);
    EXPECT_FALSE(title->isTrialPanelOpen());
    EXPECT_TRUE(Active(button));
    EXPECT_NEAR(button->transform()->localScale().x, 1.0f, 0.01f);
    EXPECT_EQ(c.shotSupport ? dm->RwdPanelSSNoThanksStep : dm->RwdPanelULNoThanksStep, stepBefore + 1);
    // Declining counts one step up and puts the panel off by three days, while the button stays,
    // so the player can still take the offer.
    EXPECT_EQ(c.shotSupport ? dm->RwdPanelShotSupportYMD : dm->RwdPanelUnlimited1SRYMD,
              engine::Clock::Now().AddDays(3).Key8Hour());
    EXPECT_FALSE(running());
    return;
  }
  ASSERT_TRUE(title->buttonTrialWatch->Press());
  ASSERT_FALSE(presenter.shown.empty());
  if (c.action == TrialCase::Watch) {
    presenter.WatchToEnd();
  } else {
    presenter.CloseEarly();
  }
  Seconds(1.0f);
  EXPECT_FALSE(title->isTrialPanelOpen());
  EXPECT_FALSE(Active(button));
  // Starting the video is enough to clear the count of refusals, even when it is closed early; the
  // boost itself needs the video watched to its end.
  EXPECT_EQ(c.shotSupport ? dm->RwdPanelSSNoThanksStep : dm->RwdPanelULNoThanksStep, 0);
  EXPECT_EQ(running(), c.action == TrialCase::Watch);
  // The next offer of that boost waits, watched to the end or not.
  EXPECT_FALSE(c.shotSupport ? dm->IsHitShowRwdShotSupportTrial() : dm->IsHitShowRwdUnlimited1SRTrial());
  const std::string obtained = FormatLocalized(
      app->GetLocalizedStr("Msg_Obtained30minTrial"),
      {app->GetLocalizedStr(c.shotSupport ? "kelvo.non.shotsupport" : "kelvo.non.unlimited1sr")});
  // Compared as a truth value so that one line covers both endings: after an early close another
  // text or none may show, but not this one.
  EXPECT_EQ(Message() == obtained, c.action == TrialCase::Watch);
}

INSTANTIATE_TEST_SUITE_P(Offers, TitleTrial,
                         ::testing::Values(TrialCase{"ShotSupportPanelDeclined", true, true, TrialCase::Decline},
                                           TrialCase{"UnlimitedButtonDeclined", false, false, TrialCase::Decline},
                                           TrialCase{"UnlimitedButtonWatched", false, false, TrialCase::Watch},
                                           TrialCase{"ShotSupportPanelClosedEarly", true, true, TrialCase::CloseEarly}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- play gate ---------------------------------------------------------------------------------

// A level-select stand-in: a dialog the test closes after choosing a level.
void BuildLevelSelectStandIn(engine::Scene&) {
  engine::Canvas* canvas = MakeCanvas(nullptr, "LevelSelect", 500);
  // The plain base class is enough, because the test makes the choice itself: it sets the hole
  // number and flagGoGame in the data manager and then hides the dialog.
  auto* dlg = canvas->gameObject()->AddComponent<DialogBaseController>();
  canvas->gameObject()->AddComponent<engine::CanvasGroup>();
  dlg->graphicRaycaster = canvas->gameObject()->AddComponent<UiRaycaster>();
  engine::GameObject* bg = MakePanel(canvas->gameObject(), "BG", {0, 0, 0, 0.5f});
  dlg->canvGpBG = AddGroup(bg);
  dlg->rectDialog = MakePanel(canvas->gameObject(), "Panel", {1, 1, 1, 1});
}

struct GateCase {
  const char* name;
  bool consentRefused;
  bool throughLevelSelect;
};

class TitleGate : public TitleFixture, public ::testing::WithParamInterface<GateCase> {
 protected:
  // Play opens the level select: taps the button of `level` once the dialog is open.
  void TapLevel(int32_t level) {
    // The ASSERT macros return from the function they are in, so this helper has to be void, and a
    // failure here leaves the helper, not the test body.
    ASSERT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName("LevelSelect") != nullptr; }, 2.0f));
    auto* dlg = dynamic_cast<LevelSelectDialogController*>(
        DialogBaseController::FindIn(engine::SceneManager::GetSceneByName("LevelSelect")));
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(e.RunUntil([&] { return dlg->state() == DialogBaseController::State::Open; }, 2.0f));
    LevelSelectCellButton* cell = dlg->CellOf(level);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->button->Press());
  }
};

TEST_P(TitleGate, PlayIsRefusedWithoutConsentAndTheFormOpensTheWay) {
  const GateCase& c = GetParam();
  if (c.throughLevelSelect) engine::SceneManager::Register("LevelSelect", BuildLevelSelectStandIn);
  OpenLevels(3);
  OpenTitle();
  Seconds(0.2f);  // the consent asked at the start has been answered
  // The refusal is written after the start's form has been answered, because that form is scripted
  // to consent to everything and would replace an earlier refusal.
  if (c.consentRefused) WriteConsentChoice(*consentStore, ConsentChoice::DoNotConsent);
  // Leftovers of a mission and a course. Play from the title has to clear them, or the level would
  // start as part of that mission.
  dm->currentMissionID = 4;
  dm->isCourse = true;
  ASSERT_TRUE(title->buttonPlay->Press());
  if (!c.throughLevelSelect) TapLevel(3);
  if (c.throughLevelSelect) {
    EXPECT_EQ(AppManager::currentGamePhase, GamePhase::Select);
    EXPECT_FALSE(title->IsInputOn());
    ASSERT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName("LevelSelect") != nullptr; }, 2.0f));
    auto* dlg = DialogBaseController::FindIn(engine::SceneManager::GetSceneByName("LevelSelect"));
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(e.RunUntil([&] { return dlg->state() == DialogBaseController::State::Open; }, 2.0f));
    dm->currentHoleNumber = 2;
    // The choice must be complete before the dialog hides, since the title acts on flagGoGame when
    // the dialog has closed.
    dm->flagGoGame = true;
    dlg->HideDialog();
  }
  Seconds(1.0f);
  // Holds for refused rows too: the title uses up flagGoGame even when it turns the player away,
  // so an old choice cannot start a game later.
  EXPECT_EQ(dm->currentMissionID, 0);
  EXPECT_FALSE(dm->flagGoGame);
  if (!c.consentRefused) {
    EXPECT_FALSE(dm->isCourse);
    EXPECT_TRUE(e.RunUntil([this] { return GameLoaded(); }, 2.0f));
    EXPECT_EQ(dm->currentHoleNumber, c.throughLevelSelect ? 2 : 3);
    return;
  }
  EXPECT_FALSE(GameLoaded());
  EXPECT_NE(engine::SceneManager::GetSceneByName("Title"), nullptr);
  EXPECT_EQ(engine::SceneManager::GetSceneByName("LevelSelect"), nullptr);
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::CannotPlay);
  // The cannot-play dialog explains why; its way on is the consent form, and consenting there
  // lets the next press play.
  CannotPlayDialogController* cannot = nullptr;
  ASSERT_TRUE(e.RunUntil(
      [&] {
        // The scene may not be loaded yet, so the lookup is repeated each frame and tolerates a
        // null scene. The pointer found last is kept for the call below.
        engine::Scene* s = engine::SceneManager::GetSceneByName("CannotPlay");
        cannot = s ? dynamic_cast<CannotPlayDialogController*>(DialogBaseController::FindIn(s)) : nullptr;
        return cannot && cannot->state() == DialogBaseController::State::Open;
      },
      3.0f));
  cannot->OnClickConsentForm();
  // The form was already asked once at the start, so a count above 1 proves that this click
  // brought it up again.
  ASSERT_TRUE(e.RunUntil([this] { return consentForm.asked > 1 && app->UmpMng->CanShowAds(); }, 2.0f));
  Seconds(0.5f);
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::Title);
  EXPECT_TRUE(ads->IsConsent);
  EXPECT_TRUE(title->IsInputOn());
  if (c.throughLevelSelect) {
    ASSERT_TRUE(title->buttonPlay->Press());
    ASSERT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName("LevelSelect") != nullptr; }, 2.0f));
    auto* dlg = DialogBaseController::FindIn(engine::SceneManager::GetSceneByName("LevelSelect"));
    ASSERT_TRUE(e.RunUntil([&] { return dlg->state() == DialogBaseController::State::Open; }, 2.0f));
    // The refused attempt used up the flag, so it is set again. The hole number is still the one
    // chosen the first time.
    dm->flagGoGame = true;
    dlg->HideDialog();
  } else {
    ASSERT_TRUE(title->buttonPlay->Press());
    TapLevel(3);
  }
  EXPECT_TRUE(e.RunUntil([this] { return GameLoaded(); }, 3.0f));
}

INSTANTIATE_TEST_SUITE_P(Play, TitleGate,
                         // Scene registrations outlive a test: the rows with the level-select
                         // stand-in come last.
                         ::testing::Values(GateCase{"Allowed", false, false}, GateCase{"Refused", true, false},
                                           GateCase{"AllowedThroughLevelSelect", false, true},
                                           GateCase{"RefusedThroughLevelSelect", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitleFixture, DataRecoveryIsToldOnceAtTheTitle) {
  // The report is filled in before the title opens, because the title tells of it on opening.
  dm->recoveryReport.restored = {"pdata"};
  OpenTitle();
  EXPECT_EQ(Message(), app->GetLocalizedStr("Msg_DataRestored"));
  EXPECT_TRUE(dm->recoveryReportShown);
  // The box is closed before the second visit; otherwise the first message could still be showing
  // and pass for a repeated one.
  app->commonMsgDlg->OnClickButton1();
  Seconds(0.5f);
  OpenTitle();  // back at the title later in the run: told only once
  EXPECT_EQ(Message(), "");
}

TEST(TitleDataRecoveryMessage, SaysWhatHappened) {
  // Returns the key itself in place of a translation, so the expected texts do not depend on any
  // language.
  auto key = [](std::string_view k) { return std::string(k); };
  struct Case {
    const char* what;
    RecoveryReport report;
    std::string text;
  };
  RecoveryReport restored, lost, settings, logs, aside, both;
  restored.restored = {"prefs.key"};
  lost.recordLost = true;
  lost.restored = {"prefs.dat"};  // the settings came back, the record did not
  settings.settingsLost = true;
  logs.logsReset = true;
  aside.keptAside = {"damaged/x/keep-record"};
  // Copied from restored after that one was filled in. The result must hold both messages, the
  // restored one first, parted by an empty line.
  both = restored;
  both.logsReset = true;
  const Case cases[] = {
      {"nothing", {}, ""},
      {"restored", restored, "Msg_DataRestored"},
      {"record lost", lost, "Msg_DataLostNewPlayer"},
      {"settings lost", settings, "Msg_DataSettingsReset"},
      {"logs", logs, "Msg_DataLogsReset"},
      {"copy kept aside", aside, "Msg_DataCopyKeptAside"},
      {"restored and logs", both, "Msg_DataRestored\n\nMsg_DataLogsReset"},
  };
  // A lost record outranks restored files: the row with both gives just the new-player message.
  // The text is built from the report and the lookup alone, so no scene is needed.
  for (const Case& c : cases) EXPECT_EQ(TitleController::DataRecoveryMessageText(c.report, key), c.text) << c.what;
}

}  // namespace
}  // namespace kelvo::test
