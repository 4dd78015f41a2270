// The game-over and pause screens, the skip-level offer, the exits and the dialogs opened
// from the game screen, on a real hole with the test clock.
#include "GameOverFixture.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/play/ShareArea.h"

#include <fstream>
#include <sstream>

namespace kelvo::test {
namespace {

// Two strokes allowed: the second ends the hole.
constexpr StrokeThresholds kLimitTwo{1, 1, 2, 2};

// Helpers for following the game-over screen along the game clock: the hole is played to its
// limit, the opening time is kept, and later checks run to fixed offsets from it.
class GameOverScreenTest : public GameOverHole {
 protected:
  // Plays to the limit; returns the game time at which the screen opened.
  float PlayToGameOver(int level) {
    Open(Options(level, kLimitTwo));
    // Stays at -1 if the event never fires, which the caller can tell from a real time.
    float openedAt = -1.0f;
    gc()->events.gameOver.Connect([&openedAt] { openedAt = engine::Time::time(); });
    // Each tap is one stroke, and the second reaches the limit of kLimitTwo.
    Tap();
    Tap();
    EXPECT_TRUE(gc()->result.IsGameOverShown());
    return openedAt;
  }
  // Runs until t seconds after `from`, not for t seconds, so calls in a row do not add up their
  // frame errors. The 1e-4 keeps float rounding from costing an extra frame.
  void RunTo(float from, float t) {
    sim_->RunUntil([&] { return engine::Time::time() - from >= t - 1e-4f; }, 5.0f);
  }
  float CaptionY() const {
    return gc()->result.rectGameOverText->GetComponent<engine::RectTransform>()->anchoredPosition.y;
  }
};

TEST_F(GameOverScreenTest, FadesInDropsTheCaptionThenOffersTheLevelButton) {
  const float t0 = PlayToGameOver(3);
  ASSERT_GE(t0, 0.0f);
  EXPECT_EQ(hole_app::CurrentPhase(), GamePhase::GameOver);
  // The caption's start offset is a multiple of its own height, so the expected values are worked
  // out from the layout and not fixed here.
  const float height = gc()->result.rectGameOverText->GetComponent<engine::RectTransform>()->sizeDelta.y;
  RunTo(t0, 0.05f);
  // The fade is complete by 0.32 s. A linear one of 0.3 s would stand at about 0.17 here, inside
  // both bounds.
  EXPECT_GT(Alpha(gc()->canvGpGameOver), 0.0f);
  EXPECT_LT(Alpha(gc()->canvGpGameOver), 0.35f);
  EXPECT_FALSE(Interactive(gc()->result.canvGpGameOverButtons));
  EXPECT_FALSE(Interactive(gc()->result.canvGpLevelSelectButton));
  EXPECT_NEAR(CaptionY(), 1.3f * height, 1e-3f) << "held up there for its 0.1 s delay";
  RunTo(t0, 0.2f);
  // The 0.1 s delay is over, so the caption is on its way down while the buttons still wait for
  // the fade to end.
  EXPECT_LT(CaptionY(), 1.3f * height);
  EXPECT_FALSE(Interactive(gc()->result.canvGpGameOverButtons));
  RunTo(t0, 0.32f);
  EXPECT_FLOAT_EQ(Alpha(gc()->canvGpGameOver), 1.0f);
  EXPECT_TRUE(Interactive(gc()->result.canvGpGameOverButtons));
  EXPECT_TRUE(Shown(gc()->result.canvGpLevelSelectButton));
  EXPECT_FLOAT_EQ(Alpha(gc()->result.canvGpLevelSelectButton), 1.0f);
  EXPECT_TRUE(Interactive(gc()->result.canvGpLevelSelectButton));
  // These belong to the other play modes and must stay hidden on a plain level.
  for (auto* other : {&gc()->result.canvGpMissionButton, &gc()->result.canvGpPastTMSelectButton, &gc()->result.canvGpHoleSelectButton})
    EXPECT_FALSE(Shown(*other));
  RunTo(t0, 0.7f);
  // Headless: nothing is drawn, so there is no picture and the share area stays hidden.
  ShareArea* share = gc()->result.rectShareAreaGameOver.Get();
  ASSERT_TRUE(share);
  EXPECT_FALSE(share->gameObject()->activeSelf());
  EXPECT_FALSE(share->HasPicture());
  EXPECT_FALSE(gc()->result.IsSkipLevelShown()) << "level 3 is never skipped";
  // Late enough for the caption to have settled at its resting place, y = 0.
  RunTo(t0, 1.45f);
  EXPECT_NEAR(CaptionY(), 0.0f, 1e-3f);
  EXPECT_EQ(CountSound("GameOver"), 1);
  EXPECT_FALSE(Shown(gc()->objPauseButton));
}

// The selection button of each play mode, on the pause screen and on the game-over screen.
TEST_F(GameOverScreenTest, SelectionButtonFollowsThePlayMode) {
  Open(Options(3, kLimitTwo));
  // `expected` is a pointer to member, so it can be compared directly with the entries of the
  // button list below and applied to the current result object.
  struct Case {
    const char* mode;
    std::function<void(DataManager&)> set;
    engine::Ref<engine::GameObject> HoleResult::*expected;  // nullptr: none
  };
  const Case cases[] = {
      {"level", [](DataManager&) {}, &HoleResult::canvGpLevelSelectButton},
      {"mission", [](DataManager& d) { d.currentMissionID = 4; }, &HoleResult::canvGpMissionButton},
      {"course", [](DataManager& d) { d.isCourse = true; }, &HoleResult::canvGpHoleSelectButton},
      {"past tournament", [](DataManager& d) { d.isPastTM = true; }, &HoleResult::canvGpPastTMSelectButton},
      {"tournament", [](DataManager& d) { d.isTournament = true; }, nullptr},
  };
  auto buttons = {&HoleResult::canvGpLevelSelectButton, &HoleResult::canvGpMissionButton,
                  &HoleResult::canvGpHoleSelectButton, &HoleResult::canvGpPastTMSelectButton};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    DataManager& d = *dm();
    // The cases only switch a mode on, so the mode left by the previous one has to be cleared
    // first. With nothing set, the hole counts as a plain level.
    d.currentMissionID = 0;
    d.isCourse = d.isPastTM = d.isTournament = false;
    c.set(d);
    gc()->OnClickPause();
    // The pause stops the game clock, so the fade has to be waited out in real frames.
    RealSeconds(0.35f);
    // For the tournament no entry equals nullptr, so all four buttons must be hidden.
    for (auto b : buttons) EXPECT_EQ(Shown(gc()->result.*b), b == c.expected);
    if (c.expected) {
      EXPECT_TRUE(Interactive(gc()->result.*c.expected));
    }
    gc()->OnClickResume();
    RealSeconds(0.35f);
    for (auto b : buttons) EXPECT_FALSE(Shown(gc()->result.*b));
  }
  // The game-over screen chooses the same way (still a tournament here).
  gc()->result.ShowGameOver();
  Run(0.4f);
  for (auto b : buttons) EXPECT_FALSE(Shown(gc()->result.*b));
}

TEST_F(GameOverScreenTest, PauseFadesOnTheRealClockWhileTheBallIsFrozen) {
  // The limit of 8 leaves room for the shot, so the hole is still going when the pause comes.
  Open(Options(3, StrokeThresholds{2, 3, 4, 8}));
  ShotAt(YawToCup(), 6.0f);
  // Lets the ball get under way, so that a freeze and a later restart can be told apart from a
  // ball at rest.
  Run(0.3f);
  const glm::vec3 at = ball()->transform()->position();
  const float gameTime = engine::Time::time();
  gc()->OnClickPause();
  EXPECT_FLOAT_EQ(Alpha(gc()->canvGpPause), 0.0f);
  // 9 frames at 60 per second, half of a 0.3 s fade. The alpha should be near 0.5, and the bounds
  // leave room for a few frames either way.
  RealSeconds(0.15f);
  EXPECT_GT(Alpha(gc()->canvGpPause), 0.3f);
  EXPECT_LT(Alpha(gc()->canvGpPause), 0.7f);
  EXPECT_FALSE(Interactive(gc()->canvGpPauseButtons));
  RealSeconds(0.2f);
  EXPECT_FLOAT_EQ(Alpha(gc()->canvGpPause), 1.0f);
  EXPECT_TRUE(Interactive(gc()->canvGpPauseButtons));
  EXPECT_FLOAT_EQ(engine::Time::time(), gameTime) << "the game clock stood still";
  EXPECT_LT(glm::length(ball()->transform()->position() - at), 1e-4f);

  gc()->OnClickResume();
  // The clock restarts and the buttons go dead at once, while the pause screen is still fading out
  // over the running game.
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(Interactive(gc()->canvGpPauseButtons));
  RealSeconds(0.15f);
  EXPECT_TRUE(Shown(gc()->canvGpPause));
  EXPECT_LT(Alpha(gc()->canvGpPause), 0.7f);
  RealSeconds(0.2f);
  EXPECT_FALSE(Shown(gc()->canvGpPause));
  // Resuming must let the same shot roll on, so the ball has to have left the place where it was
  // frozen.
  EXPECT_GT(glm::length(ball()->transform()->position() - at), 0.01f);
}

// ---- skip level ------------------------------------------------------------------------------

struct SkipCase {
  const char* name;
  int level;
  // The highest open level, written into the player data by OpenLevelsUpTo. An offer needs it to
  // equal `level`.
  int maxOpen;
  int attempts;  // starts of the level since launch
  bool mission;
  // Whether the adapters have a rewarded video. `rewardOn` is a separate switch in the data
  // manager, and the offer needs both.
  bool ready;
  bool rewardOn;
  bool offered;
};

// Opens one hole on level 5 and reuses it for the cases. Only the data behind it changes between
// pauses, so the offer must follow the current data and not the level the hole was opened with.
class SkipLevelTest : public GameOverHole {
 protected:
  void SetUp() override {
    GameOverHole::SetUp();
    Open(Options(5, kLimitTwo));
    UseAds(true);
  }
  // Sets the player up for a case and opens the pause screen on it.
  void PauseOn(const SkipCase& c) {
    dm()->currentHoleNumber = c.level;
    dm()->currentMissionID = c.mission ? 2 : 0;
    dm()->AdsRewardOn = c.rewardOn;
    // For 5 the entries of levels 1 to 4 become 3 (three stars), level 5 becomes -1 (open, not
    // cleared) and the rest -2 (locked).
    OpenLevelsUpTo(c.maxOpen);
    dm()->dicCountRetryLevel[c.level] = c.attempts;
    // Has to come before the pause click, so that the screen opens on the case's own video state.
    SetRewardReady(c.ready);
    gc()->OnClickPause();
    RealSeconds(0.35f);
  }
};

TEST_F(SkipLevelTest, OfferedOnlyOnTheHighestOpenLevelFromFiveAfterFiveAttempts) {
  // The first row meets every condition and the others each miss one. Apart from the
  // fourth-attempt row, those have 9 attempts, so too few attempts cannot be what withholds the
  // offer.
  const SkipCase cases[] = {
      {"level 5, fifth attempt", 5, 5, 5, false, true, true, true},
      {"level 1", 1, 1, 9, false, true, true, false},
      {"level 4", 4, 4, 9, false, true, true, false},
      {"mission", 5, 5, 9, true, true, true, false},
      {"already passed", 5, 6, 9, false, true, true, false},
      {"level 1000", 1000, 1000, 9, false, true, true, false},
      {"fourth attempt", 5, 5, 4, false, true, true, false},
      {"no video ready", 5, 5, 9, false, false, true, false},
      {"videos switched off", 5, 5, 9, false, true, false, false},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(c.name);
    PauseOn(c);
    EXPECT_EQ(gc()->result.IsSkipLevelShown(), c.offered);
    if (c.offered) {
      engine::Transform* t = gc()->result.rectRwdButtonSkipLevel->transform();
      // Only about 0.35 s of the one-second growth has passed since the pause click.
      EXPECT_LT(t->localScale().x, 0.9f) << "grows in over a second";
      RealSeconds(1.1f);
      EXPECT_NEAR(t->localScale().x, 1.0f, 1e-4f);
    }
    gc()->OnClickResume();
    // The offer has to go with the click itself, not at the end of the fade, or it could still be
    // pressed while the game runs.
    EXPECT_FALSE(gc()->result.IsSkipLevelShown());
    RealSeconds(0.35f);
  }
}

TEST_F(SkipLevelTest, WatchedVideoUnlocksTheNextLevelAndOpensLevelSelect) {
  // Registered before the video is watched, because the reward opens this scene by name.
  RegisterDialogScene("LevelSelect");
  const SkipCase c{"level 5", 5, 5, 5, false, true, true, true};
  PauseOn(c);
  ASSERT_TRUE(gc()->result.IsSkipLevelShown());
  const int used = dm()->NumRewardedAdsUsed;
  gc()->OnClickSkipLevel();
  ASSERT_FALSE(presenter_.shown.empty());
  EXPECT_EQ(presenter_.last().promo.format, AdFormat::Rewarded);
  // The list counts from 0, so index 5 is level 6; -2 means locked.
  EXPECT_EQ(dm()->GetOpenFlagAndStars(5), -2) << "nothing before the video ends";
  presenter_.WatchToEnd();
  EXPECT_FALSE(gc()->result.IsSkipLevelShown());
  EXPECT_EQ(dm()->GetOpenFlagAndStars(5), -1) << "level 6 open";
  EXPECT_EQ(dm()->GetMaxOpenHoleNumber(), 6);
  EXPECT_EQ(dm()->NumRewardedAdsUsed, used + 1);
  EXPECT_EQ(hole_app::CurrentPhase(), GamePhase::Select);
  RealSeconds(0.5f);
  EXPECT_TRUE(OpenDialog("LevelSelect"));

  // The player data was saved: loading it again sees level 6 open.
  dm()->playerData.listOpenFlagAndStars[5] = -2;
  // The entry was just locked again in memory, so the value 6 can only come back from the stored
  // data.
  dm()->LoadPlayerData();
  EXPECT_EQ(dm()->GetMaxOpenHoleNumber(), 6);
}

TEST_F(SkipLevelTest, VideoClosedEarlyOrNotReadyGrantsNothing) {
  const SkipCase c{"level 5", 5, 5, 5, false, true, true, true};
  PauseOn(c);
  gc()->OnClickSkipLevel();
  // Closing early takes the offer away without opening a level or counting as a reward, and the
  // player stays on the pause screen.
  presenter_.CloseEarly();
  EXPECT_FALSE(gc()->result.IsSkipLevelShown());
  EXPECT_EQ(dm()->GetMaxOpenHoleNumber(), 5);
  EXPECT_EQ(hole_app::CurrentPhase(), GamePhase::GamePause);

  // Pausing again brings the offer back, which the second half needs: this time the video
  // disappears after the button is shown.
  gc()->OnClickResume();
  RealSeconds(0.35f);
  PauseOn(c);
  ASSERT_TRUE(gc()->result.IsSkipLevelShown());
  SetRewardReady(false);  // the video went away while the button was up
  const size_t shows = presenter_.shown.size();
  gc()->OnClickSkipLevel();
  // The click has to check readiness again. An unchanged count shows that no presentation was
  // started.
  EXPECT_EQ(presenter_.shown.size(), shows);
  EXPECT_FALSE(gc()->result.IsSkipLevelShown());
  EXPECT_FALSE(adsServices_.messages.empty()) << "the not-ready message";
  EXPECT_EQ(dm()->GetMaxOpenHoleNumber(), 5);
}

// ---- exits -----------------------------------------------------------------------------------

struct ExitCase {
  // Also becomes the test's name suffix, so it may hold only letters, digits and underscores.
  const char* name;
  int level;
  int courseHole;  // above 0: course mode, course 1, this hole
  // A pointer to member, so one test body can press any of the exits and also ask which one it
  // was.
  void (GameController::*press)();
  const char* scene;  // where the player ends up
  bool fadeIn;        // the application fades the new screen in by itself
  int holeAfter;      // the level (course mode: the course hole) played next, "Game" only
};

class ExitTest : public GameOverHole, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, LeavesThroughTheApplicationFade) {
  const ExitCase& c = GetParam();
  Open(Options(c.level, kLimitTwo));
  // Needs the open hole, because it hands the application to the controller that already exists.
  UseApp();
  if (c.courseHole > 0) {
    dm()->isCourse = true;
    dm()->currentCourseNumber = 1;
    dm()->currentCourseHoleNbr = c.courseHole;
  }
  const engine::ObjectId before = gc()->id();  // a new controller may reuse the old one's memory
  // The pause screen comes first for every exit, so leaving must also get the stopped clock going
  // again.
  gc()->OnClickPause();
  RealSeconds(0.35f);
  (gc()->*c.press)();
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(app_->useFadeIn, c.fadeIn);
  if (c.press != &GameController::OnClickNext) {  // "next" leaves from the clear screen and freezes only its buttons
    // `true` includes inactive children, so a button is found whether or not it is showing.
    EXPECT_FALSE(gc()->canvGpPause->GetComponentInChildren<engine::Button>(true)->IsInteractable());
  }
  (gc()->*c.press)();  // a second press during the fade changes nothing
  if (std::string(c.scene) == "Title") {
    // Waits for both halves of the move: the title is there and the game scene is gone.
    ASSERT_TRUE(sim_->RunUntil([] {
      return engine::SceneManager::GetSceneByName("Title") && !engine::SceneManager::GetSceneByName("Game");
    }, 5.0f));
    EXPECT_FALSE(dm()->isCourse) << "the course-mode selection is reset on the way to the title";
    return;
  }
  // gc() can be null while the scenes change hands, so it is tested before its id. Course mode is
  // not required to accept a shot here, only to have a new controller.
  ASSERT_TRUE(sim_->RunUntil([&] {
    return gc() && gc()->id() != before && (c.courseHole > 0 || gc()->IsAcceptingShot());
  }, 10.0f));
  EXPECT_EQ(c.courseHole > 0 ? dm()->currentCourseHoleNbr : dm()->currentHoleNumber, c.holeAfter);
  // Only a retry may leave this flag set; after \"next\" the new hole has to start as a fresh one.
  EXPECT_EQ(dm()->isRedoOrRetry, c.press == &GameController::OnClickRetry);
  // Gives a second load, had the repeated press started one, time to show up as another game
  // scene.
  RealSeconds(1.0f);
  EXPECT_EQ(engine::SceneManager::GetSceneByName("Game"), gc()->gameObject()->scene()) << "one game scene";
}

// Taken from the course data so that the last-hole row follows the course's length. It is
// evaluated before any fixture exists.
const int kLastCourseHole = DataManager::NumOfHolesInCourse(1);

// Rows that end at the title give 0 as the next hole, which is not read because the test returns
// before that check. For the others, \"next\" goes from level 5 to 6 or from course hole 3 to 4,
// and a retry keeps the number.
INSTANTIATE_TEST_SUITE_P(
    Exits, ExitTest,
    ::testing::Values(ExitCase{"retry", 5, 0, &GameController::OnClickRetry, "Game", true, 5},
                      ExitCase{"next", 5, 0, &GameController::OnClickNext, "Game", true, 6},
                      ExitCase{"next_after_the_final_level", 1000, 0, &GameController::OnClickNext, "Title", true, 0},
                      ExitCase{"quit", 5, 0, &GameController::OnClickQuit, "Title", true, 0},
                      ExitCase{"retry_in_course_mode", 5, 3, &GameController::OnClickRetry, "Game", false, 3},
                      ExitCase{"next_in_course_mode", 5, 3, &GameController::OnClickNext, "Game", false, 4},
                      ExitCase{"next_after_the_last_course_hole", 5, kLastCourseHole, &GameController::OnClickNext,
                               "Title", true, 0},
                      ExitCase{"quit_in_course_mode", 5, 3, &GameController::OnClickQuit, "Title", true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameOverScreenTest, QuitBeforeTheCupOnANeverClearedLevelReportsAFailure) {
  Open(Options(5, kLimitTwo));
  UseApp();
  // Leaves level 5 open but without a clear, the state in which quitting counts as a failure.
  OpenLevelsUpTo(5);
  app_->analyticsReady = true;
  gc()->OnClickQuit();
  // Read straight after the click with no frame in between, so the report must already be in the
  // file by then.
  std::ifstream f(AppManager::AnalyticsLogPath());
  std::stringstream all;
  all << f.rdbuf();
  EXPECT_NE(all.str().find("\"level_end\""), std::string::npos) << all.str();
  EXPECT_NE(all.str().find("\"success\":\"0\""), std::string::npos) << all.str();
}

// ---- dialogs opened from the game screen --------------------------------------------------------

class DialogTest : public GameOverHole {};

TEST_F(DialogTest, DialogSceneCoversTheScreenAndGivesItBackWhenHidden) {
  RegisterDialogScene("LevelSelect");
  Open(Options(3, kLimitTwo));
  const auto& overlay = gc()->exits.canvGpsHideAtUIOverlay.front();
  gc()->OnClickLevelSelect();
  // Touches go off with the click, before the dialog's scene is looked up, so the game cannot take
  // a shot in between.
  EXPECT_FALSE(TouchesOn());
  EXPECT_EQ(hole_app::CurrentPhase(), GamePhase::Select);
  RealSeconds(0.2f);
  DialogBaseController* dialog = OpenDialog("LevelSelect");
  ASSERT_TRUE(dialog);
  // Together with the 0.2 s above this is 0.7 s, past the overlay's 0.4 s fade.
  RealSeconds(0.5f);
  EXPECT_FALSE(overlay->gameObject()->activeSelf()) << "faded out over 0.4 s and put away";
  EXPECT_EQ(dialog->state(), DialogBaseController::State::Open);
  EXPECT_FALSE(gc()->exits.OpenDialogScene("LevelSelect", GamePhase::Select)) << "one at a time";

  dialog->HideDialog();
  // The overlay is active again at once but still has to fade in. After 0.2 s it is about halfway,
  // and touches are checked only once it is fully back.
  EXPECT_TRUE(overlay->gameObject()->activeSelf());
  RealSeconds(0.2f);
  EXPECT_GT(overlay->alpha(), 0.0f);
  EXPECT_LT(overlay->alpha(), 1.0f);
  RealSeconds(0.5f);
  EXPECT_FLOAT_EQ(overlay->alpha(), 1.0f);
  EXPECT_TRUE(TouchesOn());
  EXPECT_EQ(hole_app::CurrentPhase(), GamePhase::Game);
  EXPECT_FALSE(engine::SceneManager::GetSceneByName("LevelSelect"));
  EXPECT_TRUE(gc()->IsAcceptingShot()) << "the hole goes on";
}

TEST_F(DialogTest, AHoleChosenInTheDialogReloadsTheGame) {
  RegisterDialogScene("MissionList");
  Open(Options(3, kLimitTwo));
  const engine::ObjectId before = gc()->id();  // a new controller may reuse the old one's memory
  gc()->OnClickPause();
  RealSeconds(0.35f);
  // Opened from the pause screen, so the game clock is stopped while the dialog is up.
  gc()->OnClickMission();
  RealSeconds(0.8f);
  DialogBaseController* dialog = OpenDialog("MissionList");
  ASSERT_TRUE(dialog);
  // Stands for the player's choice in the dialog: the flag asks for a game and the number says
  // which hole. Both must be set before the dialog hides, because hiding acts on them.
  dm()->flagGoGame = true;
  dm()->currentHoleNumber = 4;
  dialog->HideDialog();
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  ASSERT_TRUE(sim_->RunUntil([&] { return gc() && gc()->id() != before; }, 5.0f));
  RealSeconds(1.0f);
  // The flag has to be used up by the reload, or closing a later dialog would start a game again.
  EXPECT_FALSE(dm()->flagGoGame);
  EXPECT_FALSE(engine::SceneManager::GetSceneByName("MissionList"));
}

TEST_F(DialogTest, MissingSceneKeepsTheScreenAndAMissingControllerKeepsTouchesOff) {
  Open(Options(3, kLimitTwo));
  // No scene is registered under this name, so the call must fail before it changes touches, phase
  // or overlay.
  EXPECT_FALSE(gc()->exits.OpenDialogScene("PastTMSelect", GamePhase::PastTMSelect));
  EXPECT_TRUE(TouchesOn());
  EXPECT_EQ(hole_app::CurrentPhase(), GamePhase::Game);
  EXPECT_TRUE(gc()->exits.canvGpsHideAtUIOverlay.front()->gameObject()->activeSelf());

  // This scene does load, but its root has no dialog controller, and so there is nothing whose
  // hiding could give the screen back.
  RegisterDialogScene("CoursesDialog", /*withController=*/false);
  gc()->OnClickHoleSelect();
  EXPECT_TRUE(dm()->isCoursesDialogInGame);
  RealSeconds(1.0f);
  EXPECT_FALSE(gc()->exits.canvGpsHideAtUIOverlay.front()->gameObject()->activeSelf());
  EXPECT_FALSE(TouchesOn());
}

}  // namespace
}  // namespace kelvo::test
