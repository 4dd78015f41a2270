/*
 * Drives AdsManager against in-memory services, scripted network adapters and a presenter that
 * plays the part of the screen. A test sets what each network has ready, calls a load or show
 * method, then acts as the player through the presenter and checks callbacks, counters and loads.
 * Results of loads and failed openings arrive in later frames, hence the Frames() calls before
 * those checks. Time comes from a test clock that moves when a test advances it, so intervals can
 * be checked to the second.
 */
#include <optional>

#include "AdsTestSupport.h"
#include "engine/platform/AppLifecycle.h"

namespace kelvo::test {
namespace {

using engine::Clock;
using engine::TimeSpan;

// ---- rotation through the manager, with the stored counter -------------------------------------

TEST_F(AdsFixture, RotationExamplesMoveTheStoredCounter) {
  struct Case {
    const char* name;
    std::set<int32_t> ready;
    bool shown;
    int32_t network;
    int32_t stored;
    std::vector<int32_t> tried;
  };
  for (const Case& c : std::vector<Case>{{"7 shows", {6, 7, 9}, true, 7, 5, {7}},
                                         {"7 not ready, 9 ready", {9}, true, 9, 6, {7, 9}},
                                         {"none ready", {}, false, 0, 8, {7, 9, 6}}}) {
    SCOPED_TRACE(c.name);
    // The adapters live through all cases. A showing from the previous case is still open, and an
    // open slot would refuse to show again, so it is cleared along with setting readiness.
    for (auto& [n, a] : net) {
      a->slot(AdFormat::Interstitial).open = false;
      a->SetReady(AdFormat::Interstitial, c.ready.count(n) > 0);
    }
    services.counters[int(AdFormat::Interstitial)] = 4;
    EXPECT_EQ(ads->ShowInste([] {}), c.shown);
    EXPECT_EQ(services.counters[int(AdFormat::Interstitial)], c.stored);
    EXPECT_EQ(ads->lastRotation(AdFormat::Interstitial).tried, c.tried);
    EXPECT_EQ(ads->lastRotation(AdFormat::Interstitial).network, c.network);
  }
}

TEST_F(AdsFixture, EachFormatUsesItsOwnListAndCounter) {
  // From counter 0 the walk passes 9 and shows 6. The skipped entry still uses a step, so the
  // stored counter becomes 2, while the banner's own counter stays at 0.
  services.networkIDs[int(AdFormat::Rect)] = {9, 6};  // 9 has no rectangle: skipped
  AllReady(AdFormat::Rect, true);
  services.counters[int(AdFormat::Rect)] = 0;
  EXPECT_TRUE(ads->ShowRect());
  EXPECT_EQ(ads->lastRotation(AdFormat::Rect).network, 6);
  EXPECT_EQ(services.counters[int(AdFormat::Rect)], 2);
  EXPECT_EQ(services.counters[int(AdFormat::Banner)], 0);

  services.networkIDs[int(AdFormat::Rewarded)] = {};
  AllReady(AdFormat::Rewarded, true);
  EXPECT_FALSE(ads->ShowReward([](bool) {}));  // an empty list fails quietly
}

TEST_F(AdsFixture, BannerAndRectangleShowsHideEveryStripFirst) {
  AllReady(AdFormat::Banner, true);
  AllReady(AdFormat::Rect, true);
  ASSERT_TRUE(ads->ShowBanner());
  ASSERT_TRUE(ads->ShowRect());
  // The presenter sees a single strip at any of these points, whichever of the two formats came
  // last.
  EXPECT_EQ(presenter.VisibleStrips(), 1);  // the banner went when the rectangle came
  ads->HideBanner();
  EXPECT_EQ(presenter.VisibleStrips(), 1);  // hiding the banner leaves the rectangle
  ASSERT_TRUE(ads->ShowBanner());
  EXPECT_EQ(presenter.VisibleStrips(), 1);
  ads->HideBanner();
  EXPECT_EQ(presenter.VisibleStrips(), 0);
}

// ---- gates -----------------------------------------------------------------------------------

TEST_F(AdsFixture, AdvertisingFreePlayerStillGetsRewardedVideos) {
  services.isAdsOn = false;  // an advertising-free period runs
  services.isAdsFree = true;
  services.intervalSecInste = 60;
  services.launchAdIntervalMin = 10;
  services.launchAdSleepJudgeMin = 1;
  // Moves past the first minute after launch, in which an interstitial is not due anyway, so the
  // refusals below have the advertising-free state as their cause.
  Clock::AdvanceTest(TimeSpan::FromParts(0, 0, 5, 0));
  for (AdFormat f : {AdFormat::Banner, AdFormat::Rect, AdFormat::Interstitial, AdFormat::Rewarded}) AllReady(f, true);

  ads->LoadBanner();
  ads->LoadRect();
  ads->LoadInste();
  ads->LoadOpenAd();
  Frames();
  for (auto& [n, a] : net) {
    EXPECT_EQ(a->slot(AdFormat::Banner).loads, n == 7 ? 1 : 0) << n;  // 7 keeps its own loaded
    EXPECT_EQ(a->slot(AdFormat::Interstitial).loads, 0) << n;
    EXPECT_EQ(a->slot(AdFormat::AppOpen).loads, 0) << n;
  }
  EXPECT_FALSE(ads->ShowBanner());
  EXPECT_FALSE(ads->ShowRect());
  EXPECT_FALSE(ads->IsHitInterstitialDisplay(100));
  bool called = false;
  EXPECT_FALSE(ads->ShowInste([&] { called = true; }));
  // A refused interstitial does not call back. The caller has to carry on by itself when it gets
  // false.
  EXPECT_FALSE(called);
  EXPECT_EQ(presenter.shown.size(), 0u);
  EXPECT_FALSE(ads->appOpen().HasAd());

  std::optional<bool> rewarded;
  // The advertising-free state does not gate rewarded videos, since the player asks for those.
  ASSERT_TRUE(ads->ShowReward([&](bool r) { rewarded = r; }));
  presenter.WatchToEnd();
  EXPECT_EQ(rewarded, true);
}

TEST_F(AdsFixture, RewardedGateFailureAnswersFalseAtOnce) {
  AllReady(AdFormat::Rewarded, true);
  for (auto setup : std::vector<std::function<void()>>{
           [&] { services.adsRewardOn = false; },
           [&] { ads->SetIsConsent(false); }}) {
    // Both gates are opened again before each setup closes one of them, so each refusal has
    // exactly one cause.
    services.adsRewardOn = true;
    ads->SetIsConsent(true);
    setup();
    std::vector<bool> calls;
    EXPECT_FALSE(ads->ShowReward([&](bool r) { calls.push_back(r); }));
    // A closed gate both returns false and calls back with false. This differs from having no
    // network ready, where false is returned and the callback stays silent, so the return value
    // alone does not tell whether the callback ran.
    EXPECT_EQ(calls, std::vector<bool>{false});
    EXPECT_TRUE(presenter.shown.empty());
  }
}

TEST_F(AdsFixture, NothingIsShownBeforeConsent) {
  ads->SetIsConsent(false);
  for (AdFormat f : {AdFormat::Banner, AdFormat::Rect, AdFormat::Interstitial}) AllReady(f, true);
  services.intervalSecInste = 60;
  EXPECT_FALSE(ads->ShowBanner());
  EXPECT_FALSE(ads->ShowRect());
  EXPECT_FALSE(ads->ShowInste([] {}));
  EXPECT_FALSE(ads->IsHitInterstitialDisplay(50));
  ads->LoadInste();
  Frames();
  for (auto& [n, a] : net) EXPECT_EQ(a->slot(AdFormat::Interstitial).loads, 0);
}

// Two conditions must hold together. Outside the consent region canShow is ignored, inside it must
// be true; and the player must have either normal advertising or rewarded videos on. The first
// case starts with canShow false because gdpr is false, while the last has permission but nothing
// to show.
TEST(AdsManagerInit, NetworksStartOnlyWhenConsentAndAPlayerStateAllow) {
  struct Case {
    bool gdpr, canShow, adsOn, rewardOn, expectInit;
  };
  for (const Case& c : std::vector<Case>{{false, false, true, false, true},
                                         {true, true, false, true, true},
                                         {true, false, true, true, false},
                                         {false, true, false, false, false}}) {
    engine::Engine e;
    MemoryAdsServices s;
    s.isGDPR = c.gdpr;
    s.canShowAds = c.canShow;
    s.isAdsOn = c.adsOn;
    s.adsRewardOn = c.rewardOn;
    auto* go = engine::GameObject::Create("ads");
    auto* a6 = go->AddComponent<HouseAdsAdapter>(6);
    auto* m = go->AddComponent<AdsManager>();
    m->services = &s;
    e.Step(1 / 60.f);
    m->InitializeAdSDKs();
    EXPECT_EQ(a6->IsInitialized(), c.expectInit);
    // IsConsent follows the same outcome as the start of the networks.
    EXPECT_EQ(m->IsConsent, c.expectInit);
  }
}

// ---- interstitial timing ---------------------------------------------------------------------

TEST_F(AdsFixture, InterstitialDueRule) {
  services.intervalSecInste = 60;
  // A new launch waits one minute.
  EXPECT_FALSE(ads->IsHitInterstitialDisplay(7));
  Clock::AdvanceTest(TimeSpan::FromParts(0, 0, 1, 0));
  // The wait is over at exactly one minute, not just after it.
  EXPECT_TRUE(ads->IsHitInterstitialDisplay(7));
  EXPECT_FALSE(ads->IsHitInterstitialDisplay(6));  // 6 stars or fewer: never
  EXPECT_FALSE(ads->IsHitInterstitialDisplay(0));
  services.intervalSecInste = 0;                   // switched off for this range of levels
  EXPECT_FALSE(ads->IsHitInterstitialDisplay(7));
  services.intervalSecInste = 60;

  AllReady(AdFormat::Interstitial, true);
  const auto started = Clock::Now();
  ASSERT_TRUE(ads->ShowInste([] {}));
  // The test clock stands still between the two calls, so the end time can be compared exactly.
  EXPECT_EQ(ads->DtInsteEndTime, started.AddSeconds(60));
  Clock::AdvanceTest(TimeSpan::FromParts(0, 0, 0, 59));
  presenter.WatchToEnd();  // closing late changes nothing: the interval runs from the start
  EXPECT_FALSE(ads->IsHitInterstitialDisplay(7));
  Clock::AdvanceTest(TimeSpan::FromParts(0, 0, 0, 1));
  // 59 + 1 seconds after the start the interstitial is due again, so the end time itself already
  // counts.
  EXPECT_TRUE(ads->IsHitInterstitialDisplay(7));
}

TEST_F(AdsFixture, InterstitialThatNoNetworkShowsKeepsTheEndTime) {
  services.intervalSecInste = 60;
  const auto before = ads->DtInsteEndTime;
  AllReady(AdFormat::Interstitial, false);
  EXPECT_FALSE(ads->ShowInste([] {}));
  // The interval starts with a showing. If it also started on a failed attempt, the next chance
  // would be put off by a minute for nothing.
  EXPECT_EQ(ads->DtInsteEndTime, before);
  ads->SetInsteEndTime();  // the first game of a launch
  EXPECT_EQ(ads->DtInsteEndTime, Clock::Now().AddSeconds(60));
}

// ---- full-screen show contracts ----------------------------------------------------------------

TEST_F(AdsFixture, RewardedCallbackComesOnceWithTheOutcomeOfThisShowing) {
  AllReady(AdFormat::Rewarded, true);
  std::vector<bool> calls;
  auto cb = [&](bool r) { calls.push_back(r); };

  ASSERT_TRUE(ads->ShowReward(cb));
  presenter.WatchToEnd();
  EXPECT_EQ(calls, std::vector<bool>{true});

  // A showing uses up the loaded video, so readiness is set again before each new one.
  AllReady(AdFormat::Rewarded, true);
  ASSERT_TRUE(ads->ShowReward(cb));
  presenter.CloseEarly();  // the countdown did not run out
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));

  AllReady(AdFormat::Rewarded, true);
  for (auto& [n, a] : net) a->slot(AdFormat::Rewarded).failToOpen = true;
  // True means that a network accepted the showing, not that it opened. The failure to open comes
  // a frame later, through the callback, as false.
  ASSERT_TRUE(ads->ShowReward(cb));
  Frames();
  EXPECT_EQ(calls, (std::vector<bool>{true, false, false}));
  Frames(5);
  EXPECT_EQ(calls.size(), 3u);  // never a second call for one showing
}

TEST_F(AdsFixture, RewardedWithNoNetworkReadyReturnsFalseWithoutCallback) {
  AllReady(AdFormat::Rewarded, false);
  EXPECT_FALSE(ads->IsRewardAdsReady());
  bool called = false;
  EXPECT_FALSE(ads->ShowReward([&](bool) { called = true; }));
  Frames();
  EXPECT_FALSE(called);
  ads->ShowNotReadyVideoMessage();
  EXPECT_EQ(services.messages, std::vector<std::string>{"MSG_NoAdsVideo"});

  // One network that can show is enough for the whole format to count as ready.
  net[9]->SetReady(AdFormat::Rewarded, true);
  EXPECT_TRUE(ads->IsRewardAdsReady());
  net[9]->slot(AdFormat::Rewarded).canShow = false;  // loaded, but the network says no
  EXPECT_FALSE(ads->IsRewardAdsReady());
}

TEST_F(AdsFixture, InterstitialCallbackComesOnceAndMusicGoesAroundIt) {
  AllReady(AdFormat::Interstitial, true);
  int closed = 0;
  ASSERT_TRUE(ads->ShowInste([&] { ++closed; }));
  EXPECT_EQ(services.stopMusicCalls, 0);
  // Accepting the show leaves the music alone. It stops when the advertisement really opens and
  // fades in again when it closes.
  presenter.Open();
  EXPECT_EQ(services.stopMusicCalls, 1);
  EXPECT_EQ(services.fadeInMusicCalls, 0);
  presenter.last().cbs.closed();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(services.fadeInMusicCalls, 1);

  // A failure to open still calls the callback (the caller continues), without music change.
  AllReady(AdFormat::Interstitial, true);
  for (auto& [n, a] : net) a->slot(AdFormat::Interstitial).failToOpen = true;
  ASSERT_TRUE(ads->ShowInste([&] { ++closed; }));
  Frames();
  EXPECT_EQ(closed, 2);
  // Still one stop from the first showing: an advertisement that did not open must not silence the
  // game.
  EXPECT_EQ(services.stopMusicCalls, 1);
}

TEST_F(AdsFixture, AShowingNetworkIsNotAskedAgainAndReloadsAfterClosing) {
  AllReady(AdFormat::Rewarded, false);
  net[6]->SetReady(AdFormat::Rewarded, true);
  // With a single network in the list, the second request cannot fall through to another one and
  // has to fail.
  services.networkIDs[int(AdFormat::Rewarded)] = {6};
  ASSERT_TRUE(ads->ShowReward([](bool) {}));
  EXPECT_FALSE(ads->ShowReward([](bool) {}));  // open already
  presenter.WatchToEnd();
  EXPECT_FALSE(ads->IsRewardAdsReady());
  // Closing leaves the slot empty; the replacement is ready only after further frames.
  Frames();  // the adapter loads the next one
  EXPECT_TRUE(ads->IsRewardAdsReady());
}

// ---- app-open ----------------------------------------------------------------------------------

class AppOpenFixture : public AdsFixture {
 protected:
  // Both timings are above zero because a zero in either one stops app-open loading altogether.
  void SetUp() override {
    AdsFixture::SetUp();
    services.launchAdIntervalMin = 30;
    services.launchAdSleepJudgeMin = 5;
  }
  // The window is minimised for a while (the platform's lifecycle reports it).
  void Away(int minutes) {
    // The clock has to move between pause and resume, since that difference is the length of the
    // absence. No real time passes.
    engine::AppLifecycle::SetPaused(true);
    Clock::AdvanceTest(TimeSpan::FromParts(0, 0, minutes, 0));
    engine::AppLifecycle::SetPaused(false);
  }
};

TEST_F(AppOpenFixture, ShownAfterALongEnoughAbsence) {
  ads->LoadOpenAd();
  EXPECT_TRUE(ads->appOpen().isLoading());
  Frames();
  ASSERT_TRUE(ads->appOpen().HasAd());
  Away(4);  // too short
  EXPECT_TRUE(presenter.shown.empty());
  // The absence is judged separately each time: 4 minutes and then 5 do not add up, and exactly 5
  // is enough.
  Away(5);
  ASSERT_EQ(presenter.shown.size(), 1u);
  EXPECT_EQ(presenter.last().promo.format, AdFormat::AppOpen);
  // Until now the presenter has only received the request. The showing state and the time of the
  // last show are set when the advertisement opens.
  presenter.Open();
  EXPECT_TRUE(ads->appOpen().isShowing());
  EXPECT_EQ(ads->appOpen().lastShownTime(), Clock::UtcNow());
  presenter.last().cbs.closed();
  EXPECT_FALSE(ads->appOpen().isShowing());
  EXPECT_FALSE(ads->appOpen().HasAd());

  // The next load waits for the interval since the last show.
  ads->LoadOpenAd();
  // The clock has not moved since the show, so the 30-minute interval refuses the load. At exactly
  // 30 minutes it is allowed again.
  EXPECT_FALSE(ads->appOpen().isLoading());
  Clock::AdvanceTest(TimeSpan::FromParts(0, 0, 30, 0));
  ads->LoadOpenAd();
  EXPECT_TRUE(ads->appOpen().isLoading());
}

TEST_F(AppOpenFixture, FreshAdvertisementIsKeptAndAStaleOneIsNeverShown) {
  ads->LoadOpenAd();
  Frames();
  ASSERT_TRUE(ads->appOpen().HasAd());
  const int loads = net[6]->slot(AdFormat::AppOpen).loads;
  Clock::AdvanceTest(TimeSpan::FromParts(0, 3, 59, 0));
  ads->LoadOpenAd();  // still younger than 4 hours
  EXPECT_EQ(net[6]->slot(AdFormat::AppOpen).loads, loads);
  Clock::AdvanceTest(TimeSpan::FromParts(0, 0, 1, 0));
  // Ten minutes away is more than the 5 required, so the age of the advertisement is what prevents
  // the showing.
  Away(10);  // 4 hours old now: not shown
  EXPECT_TRUE(presenter.shown.empty());
  ads->LoadOpenAd();  // dropped and replaced
  EXPECT_EQ(net[6]->slot(AdFormat::AppOpen).loads, loads + 1);
}

TEST_F(AppOpenFixture, LoadNeedsBothTimingsAndNetwork6) {
  services.launchAdSleepJudgeMin = 0;
  ads->LoadOpenAd();
  EXPECT_FALSE(ads->appOpen().isLoading());
  services.launchAdSleepJudgeMin = 5;
  services.launchAdIntervalMin = 0;
  ads->LoadOpenAd();
  EXPECT_FALSE(ads->appOpen().isLoading());
  services.launchAdIntervalMin = 30;
  // The load will end without an advertisement, which must clear the loading state and leave
  // nothing to show.
  net[6]->slot(AdFormat::AppOpen).fillOnLoad = false;
  ads->LoadOpenAd();
  EXPECT_TRUE(ads->appOpen().isLoading());
  ads->LoadOpenAd();  // one load at a time
  // A count of one also proves that the two calls with a zero timing did not reach the adapter.
  EXPECT_EQ(net[6]->slot(AdFormat::AppOpen).loads, 1);
  Frames();
  EXPECT_FALSE(ads->appOpen().isLoading());
  EXPECT_FALSE(ads->appOpen().HasAd());
}

TEST_F(AppOpenFixture, FailureToOpenDropsItAndLoadsAgain) {
  ads->LoadOpenAd();
  Frames();
  net[6]->slot(AdFormat::AppOpen).failToOpen = true;
  Away(6);
  // One frame delivers the failure and starts the new load. More frames could finish that load and
  // clear the loading state checked below.
  Frames(1);
  EXPECT_FALSE(ads->appOpen().isShowing());
  EXPECT_TRUE(ads->appOpen().isLoading());
  // The first load and the retry. The 30-minute interval does not hold the retry back, because
  // nothing was shown.
  EXPECT_EQ(net[6]->slot(AdFormat::AppOpen).loads, 2);
}

}  // namespace
}  // namespace kelvo::test
