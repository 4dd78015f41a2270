// Every screen reached from the title, at the four window shapes the game is checked on (a
// 9:16 phone, a 9:20 phone, a 9:20 phone at full resolution and a 3:4 tablet): each drawn button
// and text lies on the screen and inside its panel, texts show all their lines, and no two
// buttons overlap. The geometry check is LayoutCheck.h; a new dialog is one row of kScreens.
#include "../ui/LayoutCheck.h"
#include "TitleFixture.h"

#include <functional>

#include "engine/core/Scene.h"
#include "engine/render/Screen.h"
#include "engine/platform/OpenUrl.h"
#include "game/dialogs/CourseButtonItemCell.h"
#include "game/dialogs/CoursesDialogController.h"
#include "game/dialogs/RankingtDialogController.h"
#include "game/dialogs/SettingDialogController.h"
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
  // Runs on a dialog's controller once it is up (to open an inner panel).
  template <class Fn>
  void OnDialog(const char* scene, Fn fn) {
    engine::Scene* s = engine::SceneManager::GetSceneByName(scene);
    ASSERT_TRUE(s);
    fn(DialogBaseController::FindIn(s));
    Seconds(1.0f);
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
    DialogBaseController* d = DialogBaseController::FindIn(s);
    ASSERT_TRUE(d);
    root = d->gameObject();
    panels.push_back(d->rectDialog);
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
