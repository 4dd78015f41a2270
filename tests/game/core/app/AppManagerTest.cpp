/*
 * Covers the application manager outside scene moves: its single instance, the wait before the
 * title, the analytics log, and text, store and device queries. Behaviour is steered through the
 * in-memory ports, which SetUp resets, so a port that matters at start is set before MakeApp.
 * Tests that depend on the manager's start step frames first.
 */
#include "AppFixture.h"
#include "engine/platform/OpenUrl.h"
#include "game/scenes/Scenes.h"

#include <fstream>
#include <sstream>

using kelvo::AppManager;

// The cases sit on the tier edges, because the labels overlap: 5 belongs to "3-5" while 6 opens
// "5-10". Negative counts are treated as zero.
TEST(AppManagerTiers, RewardedVideoCountTiers) {
  struct Case {
    int n;
    const char* tier;
  } cases[] = {{-3, "0"},     {0, "0"},        {1, "1"},         {2, "2"},         {3, "3-5"},       {5, "3-5"},
               {6, "5-10"},   {10, "5-10"},    {11, "11-20"},    {21, "21-50"},    {51, "51-100"},   {101, "101-200"},
               {201, "201-500"}, {500, "201-500"}, {501, "501-1000"}, {1000, "501-1000"}, {1001, "1001-"}};
  for (const Case& c : cases) EXPECT_EQ(AppManager::RewardUsingUserTier(c.n), c.tier) << c.n;
}

TEST_F(AppFixture, SecondApplicationObjectDestroysItself) {
  MakeApp();
  auto* second = engine::GameObject::Create("AppManager2")->AddComponent<AppManager>();
  (void)second;
  e.Step(1.0f / 60.0f);
  EXPECT_EQ(AppManager::Instance, app);
  EXPECT_EQ(engine::GameObject::Find("AppManager2"), nullptr);
  EXPECT_EQ(AppManager::currentGamePhase, kelvo::GamePhase::Launch);
}

TEST_F(AppFixture, TitleWaitsForTheRemoteConfigurationAtMost21Times) {
  kelvo::AppPorts::memory().webConfigLoaded = false;
  MakeApp(true);
  // Three seconds allow about ten waits, so more than five leaves slack and the limit of 21 is not
  // reached yet.
  Seconds(3.0f);
  EXPECT_EQ(engine::SceneManager::GetSceneByName("Title"), nullptr);
  EXPECT_GT(app->cntWaitingWebConfigLoaded, 5);
  Seconds(4.0f);  // 21 waits of 0.3 s, then the title anyway
  EXPECT_EQ(app->cntWaitingWebConfigLoaded, 21);
  EXPECT_NE(engine::SceneManager::GetSceneByName("Title"), nullptr);
}

TEST_F(AppFixture, TitleLoadsSoonAfterTheConfigurationIsThere) {
  // The configuration is there: the title follows within frames, not on the next 0.3 s tick.
  MakeApp(true);
  Seconds(0.1f);
  EXPECT_NE(engine::SceneManager::GetSceneByName("Title"), nullptr);
  EXPECT_EQ(app->cntWaitingWebConfigLoaded, 0);
}

TEST_F(AppFixture, AnalyticsGoToTheLocalEventLog) {
  MakeApp();
  e.Step(1.0f / 60.0f);
  e.Step(1.0f / 60.0f);
  ASSERT_TRUE(app->analyticsReady);
  app->LogEventLevelStart(12);
  app->LogEventSpendVirtualCurrency("TicketF", 1, 0);
  app->LogEventSpendVirtualCurrency("TicketP", 2, 1);
  app->SetUserPropertyRewardUsingUser(6);
  // The log is read while the manager is still alive, so each event has to be on disk when its
  // call returns.
  std::ifstream f(AppManager::AnalyticsLogPath());
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string log = ss.str();
  EXPECT_NE(log.find("\"event\":\"app_open\""), std::string::npos);
  EXPECT_NE(log.find("\"level_name\":\"12\""), std::string::npos);
  EXPECT_NE(log.find("\"item_name\":\"RedoShot\""), std::string::npos);
  EXPECT_NE(log.find("\"item_name\":\"ResetTmScore\""), std::string::npos);
  EXPECT_NE(log.find("\"NumRewardedAdsUsed\":\"5-10\""), std::string::npos);
  EXPECT_EQ(app->userPropertyRewardTier(), "5-10");
}

TEST_F(AppFixture, TextGettersStoreStandInAndDeviceFacts) {
  MakeApp();
  e.Step(1.0f / 60.0f);  // Start reads the string table
  int n = 0;
  EXPECT_EQ(app->GetTournamentNumber("12", n), "Tournament #12");
  EXPECT_EQ(n, 12);
  // The explicit 1 picks Japanese for this call while the stored language still gives English. The
  // placeholder comes back unfilled.
  EXPECT_EQ(app->GetLocalizedStr("TM_Number_Fmt", 1), "第{0}回 大会");
  kelvo::AppPorts::memory().language = 3;
  EXPECT_EQ(app->GetLocalizedStr("Close"), "Schließen");
  // Language 3 lies beyond the two sizes given, so the default 28 is returned.
  EXPECT_EQ(app->GetLocalizedFontSize({40, 32}, 28), 28);
  EXPECT_EQ(AppManager::GetPathForSaveShareImage(), (temp / "cache" / "Kelvoshot_Screenshot.jpg").string());

  std::string opened;
  // The hook writes to a local variable, so it is cleared again right after the call under test.
  engine::SetOpenUrlHook([&](const std::string& url) {
    opened = url;
    return true;
  });
  app->CheckAndShowStoreReview();
  engine::SetOpenUrlHook({});
  EXPECT_NE(opened.find("store"), std::string::npos);

  app->CallbackNativeSystemCheck("12");  // too short: ignored
  EXPECT_FALSE(app->IsIPad);
  // Read by position: "1" marks an iPad, "3" is the screen scale, and the rest, "2.5", is the
  // native scale.
  app->CallbackNativeSystemCheck("132.5");
  EXPECT_TRUE(app->IsIPad);
  EXPECT_FLOAT_EQ(app->ScreenScale, 3.0f);
  EXPECT_FLOAT_EQ(app->NativeScale, 2.5f);
  EXPECT_FALSE(AppManager::IsRecordingAPIAvailable());
}
