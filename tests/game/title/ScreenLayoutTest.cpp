// Every screen reached from the title, at the four window shapes the game is checked on (a
// 9:16 phone, a 9:20 phone, a 9:20 phone at full resolution and a 3:4 tablet): each drawn button
// and text lies on the screen and inside its panel, texts show all their lines, and no two
// buttons overlap. The geometry check is LayoutCheck.h; a new dialog is one row of kScreens.
#include "../ui/LayoutCheck.h"
#include "TitleFixture.h"

#include <fstream>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Screen.h"
#include "engine/platform/OpenUrl.h"
#include "game/dialogs/CourseButtonItemCell.h"
#include "game/dialogs/CoursesDialogController.h"
#include "game/dialogs/RankingtDialogController.h"
#include "game/dialogs/SettingDialogController.h"
#include "game/dialogs/TMSelectDialogController.h"
#include "game/dialogs/TournamentDialogController.h"
#include "game/net/WebRequestData.h"
#include "game/ui/DialogBaseController.h"

namespace kelvo::test {
namespace {

struct WindowShape {
  const char* name;
  int width, height;
};
const WindowShape kShapes[] = {{"540x960", 540, 960}, {"540x1200", 540, 1200}, {"1080x2400", 1080, 2400},
                               {"768x1024", 768, 1024}};

class ScreenLayout;

// Replies of a busy tournament for the tournament screens: ten ranked players with long names
// (the fifth the player), a running tournament and its season, three allowed balls.
WebRequestData TournamentInfoReply() {
  WebRequestData r;
  r.resultcsv = {"12,12,HOLE,0,10,3,3,266700"};
  r.msg = "Tournament 12\u25C6Hole out in as few strokes as you can!\u25C6On a tie, the fewer strokes played win.";
  r.num = 12345;
  for (int i = 1; i <= 10; ++i) {
    r.list_userid.push_back(i);
    r.list_score.push_back((2 + i / 3) * 100000 + 10 + i * 7);
    r.list_username.push_back(i % 2 ? "Wilhelmina Longname " + std::to_string(i) : "");
  }
  r.list_season_info = {3, 9, 16};
  r.usable_ball = "1,5,12";
  return r;
}
WebRequestData PreviousResultReply() {
  WebRequestData r;
  r.num = 4321;
  for (int rank : {1, 2, 3, 57, 58}) {
    r.list_userid.push_back(rank == 57 ? 5 : 100 + rank);
    r.list_rank.push_back(rank);
    r.list_score.push_back(300000 + rank * 3);
    r.list_point.push_back(rank < 4 ? 100 - rank * 20 : 0);
    r.list_username.push_back("Maximilian Overlong " + std::to_string(rank));
  }
  return r;
}
WebRequestData SeasonReply() {
  WebRequestData r;
  for (int i = 1; i <= 8; ++i) {
    r.list_userid.push_back(100 + i);
    r.list_rank.push_back(i);
    r.list_point.push_back(2000 - i * 150);
    r.list_username.push_back("Wilhelmina Longname " + std::to_string(i));
    r.list_csv.push_back(std::to_string(9 - i) + ",2,12");
  }
  r.resultcsv = {",320,1,0,3,0"};
  return r;
}
// A stored play log of four strokes on level 19's hole, with a few ball positions each.
std::string FourStrokeLog() {
  std::ifstream in(KELVO_SOURCE_DIR "/content/course_0.txt");
  std::string line;
  for (int i = 0; i < 19; ++i) std::getline(in, line);
  std::string shots;
  for (int s = 1; s <= 4; ++s) {
    std::string pos;
    for (int p = 0; p < 5; ++p)
      pos += (p ? "," : "") + std::string(R"({"x":)") + std::to_string(s * 0.8 + p * 0.3) + R"(,"y":0.25,"z":)" +
             std::to_string(p * 0.5 - 1.0) + "}";
    shots += (s > 1 ? "," : "") + std::string(R"({"strokeNumber":)") + std::to_string(s) +
             R"(,"shotDirection":0,"shotPower":10,"timeAtShot":0,"timeAtStop":1,"listBallPos":[)" + pos + "]}";
  }
  return R"({"userID":"5","keyTournamentNumber":12,"tournamentNumber":12,"bestStrokes":4,"bestTotaltrokes":9,)"
         R"("ballID":5,"worldIndex":0,"courseData":")" + line + R"(","listShotLog":[)" + shots + "]}";
}

// One screen: how to bring it up from the title, the scene that holds it, the objects that
// count as panels besides a dialog's own panel (inner confirm or choice panels), and what to
// set up before the title opens.
struct ScreenRow {
  const char* name;
  const char* scene;  // "" for the title itself
  std::function<void(ScreenLayout&)> open;
  std::vector<std::string> extraPanels;
  std::function<void(ScreenLayout&)> prepare = {};
};

class ScreenLayout : public TitleFixture,
                     public ::testing::WithParamInterface<std::tuple<WindowShape, int>> {
 protected:
  void SetUp() override {
    TitleFixture::SetUp();
    engine::SetOpenUrlHook([](const std::string&) { return true; });  // the hint page opens nowhere
    // Before the title is built: canvases fit themselves to the screen when they wake.
    engine::Screen::SetSize(std::get<0>(GetParam()).width, std::get<0>(GetParam()).height);
  }
  void TearDown() override {
    TitleFixture::TearDown();
    engine::SetOpenUrlHook({});
    engine::Screen::SetSize(540, 960);
    engine::Screen::ClearSimulatedSafeArea();
  }

 public:
  using TitleFixture::title;
  using TitleFixture::dm;
  using TitleFixture::Seconds;
  using TitleFixture::ShopServerAnswers;
  using TitleFixture::e;
  // Everything the title can show at once: the optional buttons, a long server message, the
  // badge and the lock.
  void ShowEveryTitlePart() {
    for (UiButton* b : {title->buttonFreeTicket, title->buttonPrivacy, title->buttonTrialShotSupport})
      if (b) b->gameObject()->SetActive(true);
    if (title->objServerMessage) title->objServerMessage->SetActive(true);
    if (title->objPromoAnime) title->objPromoAnime->SetActive(true);
    if (title->textServerMessage) title->textServerMessage->SetText("Weekly tournament 12 is open: play now!");
    if (title->objAchievementBadge) title->objAchievementBadge->SetActive(true);
    if (title->textAchievementBadge) title->textAchievementBadge->SetText("3");
    if (title->textRank) title->textRank->SetText("12345th");
    Seconds(0.5f);
  }
  // Presses a title button and waits until the dialog it opens is fully up.
  void OpenDialogBy(const std::function<void()>& press, const char* scene) {
    press();
    ASSERT_TRUE(e.RunUntil(
        [&] {
          engine::Scene* s = engine::SceneManager::GetSceneByName(scene);
          DialogBaseController* d = s ? DialogBaseController::FindIn(s) : nullptr;
          return d && d->state() == DialogBaseController::State::Open;
        },
        4.0f))
        << scene << " did not open";
    Seconds(0.5f);
  }
  // Loads a dialog scene over the title and shows its dialog, as the game screen opens the
  // dialogs only it opens (the ball select).
  void ShowSceneDialog(const char* scene) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneAsync(scene, engine::LoadSceneMode::Additive));
    ASSERT_TRUE(e.RunUntil([&] { return engine::SceneManager::GetSceneByName(scene) != nullptr; }, 2.0f));
    DialogBaseController* d = DialogBaseController::FindIn(engine::SceneManager::GetSceneByName(scene));
    ASSERT_TRUE(d);
    d->ShowDialog([] {}, [] {}, [] {});
  }
  // The tournament screen over a busy tournament in which the player holds a best of 4.
  void OpenTournament() {
    dm->UserID = "5";
    TournamentPlayerData& r = dm->GetTournamentPlayerData();
    r.keyTournamentNumber = 12;
    r.tournamentNumber = 12;
    r.bestStrokes = 4;
    r.bestTotaltrokes = 9;
    r.currentTotalStrokes = 14;
    r.flagSendOK = true;
    OpenDialogBy([this] { title->OnClickTournament(); }, "Tournament");
    OnDialog("Tournament", [](DialogBaseController* d) {
      const WebRequestData info = TournamentInfoReply();
      static_cast<TournamentDialogController*>(d)->CallbackGetTournamentInfo(&info);
    });
  }
  TournamentDialogController* Tournament() {
    return static_cast<TournamentDialogController*>(
        DialogBaseController::FindIn(engine::SceneManager::GetSceneByName("Tournament")));
  }
  // Runs on a dialog's controller once it is up (to open an inner panel).
  // First the dialog's own requests (to no server here) are answered, so the reply the test
  // hands in is the last one the dialog sees however slow the machine: a refusal coming after
  // it would put the connecting cover back over the screen.
  template <class Fn>
  void OnDialog(const char* scene, Fn fn) {
    SettleRequests();
    engine::Scene* s = engine::SceneManager::GetSceneByName(scene);
    ASSERT_TRUE(s);
    fn(DialogBaseController::FindIn(s));
    Seconds(1.0f);
  }
  // Frames until no request waits for its reply (at most 15 s of real time).
  void SettleRequests() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (engine::HttpClient::Instance().Pending() > 0 && std::chrono::steady_clock::now() < until) {
      Seconds(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(engine::HttpClient::Instance().Pending(), 0u) << "a request was never answered";
  }
};

// A full page of the board as the server sends it: names of every length up to the 16 a
// name may have, scores from the top of the board down.
void FillBoard(RankingtDialogController* board) {
  WebRequestData reply;
  for (int i = 0; i < 100; ++i) {
    reply.list_userid.push_back(100000 + i);
    reply.list_score.push_back(60000000 - i * 12345);
    reply.list_username.push_back(std::string("Player-WWWWWWWWWWWW").substr(0, size_t(4 + i % 13)));
  }
  reply.userrank = 1;
  board->CallbackGetRankList(&reply);
}

const std::vector<ScreenRow>& Screens() {
  static const std::vector<ScreenRow> rows = {
      {"Title", "", [](ScreenLayout& t) { t.ShowEveryTitlePart(); }, {"Title/Overlay"}},
      {"LevelSelect", "LevelSelect",
       [](ScreenLayout& t) { t.OpenDialogBy([&t] { t.title->OnClickLevelSelect(); }, "LevelSelect"); }, {}},
      {"Settings", "Settings",
       [](ScreenLayout& t) {
         t.OpenDialogBy([&t] { t.title->OnClickSettings(); }, "Settings");
         t.OnDialog("Settings", [](DialogBaseController* d) {
           auto* s = static_cast<SettingDialogController*>(d);
           // Every optional part at once: the reward note, the consent button and the code field.
           for (engine::GameObject* g : {s->objNoteOfRewardButton, s->objAdsConcentButton, s->objCodeArea})
             g->SetActive(true);
           s->Restack();
         });
       },
       {}},
      {"SettingsErase", "Settings",
       [](ScreenLayout& t) {
         t.OpenDialogBy([&t] { t.title->OnClickSettings(); }, "Settings");
         t.OnDialog("Settings", [](DialogBaseController* d) {
           static_cast<SettingDialogController*>(d)->OnClickDataInitialize();
         });
       },
       {"Settings/SafeArea/ConfirmErase/Panel"}},
      {"SettingsLanguage", "Settings",
       [](ScreenLayout& t) {
         t.OpenDialogBy([&t] { t.title->OnClickSettings(); }, "Settings");
         t.OnDialog("Settings", [](DialogBaseController* d) {
           static_cast<SettingDialogController*>(d)->OnClickLanguageButton();
         });
       },
       {"Settings/SafeArea/LanguagePanel/Panel"}},
      {"Help", "Help",
       [](ScreenLayout& t) {
         t.OpenDialogBy([&t] { t.title->OnClickSettings(); }, "Settings");
         t.OnDialog("Settings", [](DialogBaseController* d) { static_cast<SettingDialogController*>(d)->OnClickHelp(); });
         t.OpenDialogBy([] {}, "Help");
       },
       {}},
      {"Hint", "Hint", [](ScreenLayout& t) { t.OpenDialogBy([&t] { t.title->OnClickHint(); }, "Hint"); }, {}},
      {"CannotPlay", "CannotPlay",
       [](ScreenLayout& t) { t.OpenDialogBy([&t] { t.title->ShowCannotPlay(); }, "CannotPlay"); }, {}},
      {"MissionList", "MissionList",
       [](ScreenLayout& t) { t.OpenDialogBy([&t] { t.title->OnClickMissions(); }, "MissionList"); }, {},
       [](ScreenLayout& t) {
         // Three missions of the day, one of them with a ball to play it with.
         t.dm->AddNewBall(5);
         t.dm->missionListRequest = [](int32_t, int32_t, std::function<void(const WebRequestData*)> cb) {
           WebRequestData r;
           r.errcd = 0;
           r.resultcsv = {"11,-1,12,2,0,2", "12,-1,25,3,5,3", "13,-1,40,2,0,1"};
           cb(&r);
         };
       }},
      {"AchievementDialog", "AchievementDialog",
       [](ScreenLayout& t) { t.OpenDialogBy([&t] { t.title->OnClickAchievements(); }, "AchievementDialog"); }, {}},
      {"LoginBonusDialog", "LoginBonusDialog",
       // The seventh login-bonus day: the days before it received, today's the wide cell with
       // the gold ticket.
       [](ScreenLayout& t) { t.OpenDialogBy([] {}, "LoginBonusDialog"); }, {},
       [](ScreenLayout& t) {
         t.dm->playerData.loginBonusDayCnt = 6;
         t.dm->playerData.DtLastLoginDate = engine::Clock::Today().AddDays(-1);
         t.dm->playerData.DtLastLoginBonus = engine::Clock::Today().AddDays(-2);
         t.dm->AddLoginDays();
       }},
      {"BallSelect", "BallSelect",
       [](ScreenLayout& t) { t.OpenDialogBy([&t] { t.ShowSceneDialog("BallSelect"); }, "BallSelect"); }, {},
       [](ScreenLayout& t) {
         for (int32_t ball : {2, 5, 12, 27}) t.dm->AddNewBall(ball);
       }},
      {"Shop", "Shop",
       [](ScreenLayout& t) {
         t.ShopServerAnswers();
         t.OpenDialogBy([&t] { t.title->OnClickShop(); }, "Shop");
       },
       {}},
      {"CoursesList", "CoursesDialog",
       [](ScreenLayout& t) { t.OpenDialogBy([&t] { t.title->OnClickCourses(); }, "CoursesDialog"); }, {}},
      {"CoursesHoles", "CoursesDialog",
       [](ScreenLayout& t) {
         t.OpenDialogBy([&t] { t.title->OnClickCourses(); }, "CoursesDialog");
         t.OnDialog("CoursesDialog", [](DialogBaseController* d) {
           auto* c = static_cast<CoursesDialogController*>(d);
           ASSERT_FALSE(c->cells().empty());
           c->CallbackOnClicked(c->cells().front());
         });
       },
       {}},
      {"RankList", "RankList",
       [](ScreenLayout& t) {
         t.OpenDialogBy([&t] { t.title->OnClickRanking(); }, "RankList");
         t.OnDialog("RankList", [](DialogBaseController* d) { FillBoard(static_cast<RankingtDialogController*>(d)); });
       },
       {}},
      {"RankListNameEditing", "RankList",
       [](ScreenLayout& t) {
         t.OpenDialogBy([&t] { t.title->OnClickRanking(); }, "RankList");
         t.OnDialog("RankList", [](DialogBaseController* d) {
           auto* r = static_cast<RankingtDialogController*>(d);
           FillBoard(r);
           r->OnClickName();
         });
       },
       {}},
      {"Tournament", "Tournament", [](ScreenLayout& t) { t.OpenTournament(); }, {}},
      {"TournamentInfo", "Tournament",
       [](ScreenLayout& t) {
         t.OpenTournament();
         t.Tournament()->OnClickInfo();
         t.Seconds(0.5f);
       },
       {"TournamentDialog/Panel/InfoPanel"}},
      {"TournamentReset", "Tournament",
       [](ScreenLayout& t) {
         t.OpenTournament();
         t.Tournament()->OnClickReset();
         t.Seconds(0.6f);
       },
       {"TournamentDialog/Panel/Confirm/Dialog"}},
      {"TournamentPrevious", "Tournament",
       [](ScreenLayout& t) {
         t.OpenTournament();
         t.Tournament()->OnClickGetPrevRankList();
         t.Seconds(0.5f);
         const WebRequestData prev = PreviousResultReply();
         t.Tournament()->CallbackGetPrevRank(&prev, 12);
         t.Seconds(0.5f);
       },
       {"TournamentDialog/Panel/PrevPanel"}},
      {"TournamentGifts", "Tournament",
       [](ScreenLayout& t) {
         t.OpenTournament();
         t.Tournament()->listGift = {{11, "11", 1, 10}, {10, "10", 23, 3}, {9, "9", 144, 1}};
         t.Tournament()->OnClickGiftButton();
         t.Seconds(0.5f);
       },
       {"TournamentDialog/Panel/GiftList"}},
      {"TournamentSeason", "Tournament",
       [](ScreenLayout& t) {
         t.OpenTournament();
         t.Tournament()->OnClickSeasonResult();
         t.Seconds(0.5f);
         const WebRequestData season = SeasonReply();
         t.Tournament()->OnSeasonReply(&season);
         t.Seconds(0.5f);
       },
       {"TournamentDialog/Panel/SeasonPanel"}},
      {"PastTMSelect", "PastTMSelect",
       [](ScreenLayout& t) {
         t.OpenDialogBy([&t] { t.title->OnClickPastTM(); }, "PastTMSelect");
         t.Seconds(0.5f);
         t.OnDialog("PastTMSelect", [](DialogBaseController* d) {
           WebRequestData list;
           for (int k = 1; k <= 250; ++k) list.resultcsv.push_back(std::to_string(k) + "," + std::to_string(k));
           static_cast<TMSelectDialogController*>(d)->CallbackGetPTMList(&list);
         });
       },
       {}},
      {"GameViewer", "GameViewer",
       [](ScreenLayout& t) {
         t.title->strTmLog = FourStrokeLog();
         t.title->OnClickSettings();
         ASSERT_TRUE(t.e.RunUntil([] { return engine::GameObject::Find("Ghosts/Ghost4_20") != nullptr; }, 10.0f))
             << "the viewer never drew the fourth stroke's ghosts";
         t.Seconds(1.0f);
       },
       {}},
  };
  return rows;
}

TEST_P(ScreenLayout, ButtonsAndTextsStayOnScreenInTheirPanelsWithoutOverlap) {
  const ScreenRow& row = Screens()[size_t(std::get<1>(GetParam()))];
  if (*row.scene && !engine::SceneManager::IsRegistered(row.scene)) GTEST_SKIP() << row.scene << " not built";
  OpenLevels(60);
  // Stars on the levels (the login bonus needs five).
  for (int i = 0; i < 3; ++i) dm->ClearLevel(i, 3, 2);
  if (row.prepare) row.prepare(*this);
  OpenTitle();
  Seconds(1.5f);
  row.open(*this);
  if (HasFatalFailure()) return;
  const engine::GameObject* root = nullptr;
  std::vector<const engine::GameObject*> panels;
  if (!*row.scene) {
    root = title->gameObject();
  } else {
    engine::Scene* s = engine::SceneManager::GetSceneByName(row.scene);
    ASSERT_TRUE(s);
    if (DialogBaseController* d = DialogBaseController::FindIn(s)) {
      root = d->gameObject();
      panels.push_back(d->rectDialog);
    } else {  // a screen of its own (the game viewer): its canvas
      for (engine::GameObject* g : s->GetRootGameObjects())
        if (g->name == "Canvas") root = g;
      ASSERT_TRUE(root) << row.scene << " has no canvas";
    }
  }
  for (const std::string& p : row.extraPanels) {
    const engine::GameObject* g = engine::GameObject::Find(p);
    ASSERT_TRUE(g) << p;
    panels.push_back(g);
  }
  SCOPED_TRACE(std::string(row.name) + " at " + std::get<0>(GetParam()).name);
  for (const std::string& fault : CheckLayout(root, panels)) ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ScreenLayout,
    ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::Range(0, int(Screens().size()))),
    [](const ::testing::TestParamInfo<std::tuple<WindowShape, int>>& i) {
      std::string shape = std::get<0>(i.param).name;
      for (char& c : shape)
        if (c == 'x') c = '_';
      return std::string(Screens()[size_t(std::get<1>(i.param))].name) + "_" + shape;
    });

}  // namespace
}  // namespace kelvo::test
