// The ranking screen over the real title against a server that answers as the test says: bad
// replies show the error text and change nothing stored, the buttons retry; a good reply is
// numbered and the player's row marked; the name is cut, sent, and the default name comes
// back for a blank one; the course board asks the course endpoints.
#include <chrono>
#include <thread>

#include "../../net/NetFixture.h"
#include "../TitleFixture.h"
#include "engine/ui/InputField.h"
#include "game/dialogs/RankingtDialogController.h"

namespace kelvo::test {
namespace {

class RankingScreen : public TitleFixture {
 protected:
  // Frames on the real clock until `done` (replies come from another thread).
  bool Until(const std::function<bool()>& done, float seconds = 5.0f) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      e.RunFrames(1, 1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  RankingtDialogController* Open(bool course) {
    dm->SetUserID("46656");
    dm->AppSVURL = capture.Url();
    OpenTitle();
    if (course) {
      dm->isLBForCourse = true;
      EXPECT_TRUE(engine::SceneManager::LoadSceneAsync("RankList", engine::LoadSceneMode::Additive));
      EXPECT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName("RankList") != nullptr; }, 2.0f));
      auto* d = dynamic_cast<RankingtDialogController*>(
          DialogBaseController::FindIn(engine::SceneManager::GetSceneByName("RankList")));
      if (d) d->ShowDialog({}, {}, {});
    } else {
      EXPECT_TRUE(title->buttonRanking->Press());
      EXPECT_TRUE(e.RunUntil([] { return engine::SceneManager::GetSceneByName("RankList") != nullptr; }, 2.0f));
    }
    auto* d = dynamic_cast<RankingtDialogController*>(
        DialogBaseController::FindIn(engine::SceneManager::GetSceneByName("RankList")));
    if (!d || !e.RunUntil([d] { return d->state() == DialogBaseController::State::Open; }, 2.0f)) return nullptr;
    return d;
  }
  static bool Shown(engine::GameObject* g) { return g && g->activeInHierarchy(); }
  // The title asks the server for other things meanwhile (the tournament count); the checks
  // look at the requests to one endpoint only.
  size_t HitsTo(const std::string& path) {
    size_t n = 0;
    for (const auto& h : capture.hits()) n += h.path == path;
    return n;
  }
  // A field of the last request to `path` ("<none>" when there was none or it had no such field).
  std::string Field(const std::string& key, const std::string& path) {
    const auto hits = capture.hits();
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
      if (it->path != path) continue;
      for (const auto& [k, v] : kelvo::server::ParseForm(it->body).value_or(kelvo::server::FormFields{}))
        if (k == key) return v;
      break;
    }
    return "<none>";
  }
  bool Settled(RankingtDialogController* d) {
    return Until([d] { return !Shown(d->objConnecting); });
  }
  CaptureServer capture;
};

TEST_F(RankingScreen, BadRepliesShowTheErrorKeepEverythingAndTheButtonsRetry) {
  capture.body = R"({"errcd":0,"userrank":0,"list_userid":[],"list_score":[],"list_username":[]})";
  RankingtDialogController* d = Open(false);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(Settled(d));
  EXPECT_EQ(HitsTo("/kelvo/api/getranklist4.php"), 1u);
  dm->SetMinRankSaveLocal(7);
  const std::string name = dm->GetPlayerName();
  struct Case {
    const char* what;
    int status;
    const char* body;
  };
  for (const Case& c : {Case{"not JSON", 200, "<html>busy</html>"},
                        Case{"lists of different lengths", 200,
                             R"({"errcd":0,"userrank":3,"list_userid":[1,2],"list_score":[9,8],"list_username":["a"]})"},
                        Case{"an error code", 200, R"({"errcd":1,"error_msg":"no"})"},
                        Case{"an HTTP error", 500, R"({"errcd":0})"}}) {
    capture.status = c.status;
    capture.body = c.body;
    ASSERT_TRUE(d->buttonMyRank->Press()) << c.what;
    ASSERT_TRUE(Settled(d)) << c.what;
    EXPECT_TRUE(Shown(d->objError)) << c.what;
    EXPECT_TRUE(d->rows().empty()) << c.what;
    EXPECT_EQ(dm->GetMinRank(), 7) << c.what;
    EXPECT_EQ(dm->GetPlayerName(), name) << c.what;
  }
  // The next press with a good reply shows the list, numbered around the player (rank 10).
  capture.status = 200;
  capture.body = R"({"errcd":0,"userrank":10,"list_userid":[5,6,7,46656,8,9],"list_score":[100,100,90,80,80,70],)"
                 R"("list_username":["Ann","","Cy","Me","Di",""]})";
  ASSERT_TRUE(d->buttonMyRank->Press());
  ASSERT_TRUE(Settled(d));
  EXPECT_FALSE(Shown(d->objError));
  ASSERT_EQ(d->rows().size(), 6u);
  std::vector<std::string> ranks, names;
  for (RankRow* r : d->rows()) {
    ranks.push_back(r->textRank->text);
    names.push_back(r->textName->text);
  }
  EXPECT_EQ(ranks, (std::vector<std::string>{"7", "7", "9", "10", "10", "12"}));
  EXPECT_EQ(names[1], "User-000006");
  ASSERT_NE(d->rowPlayer, nullptr);
  EXPECT_EQ(d->rowPlayer, d->rows()[3]);
  EXPECT_EQ(d->rows()[3]->textScore->text, "0.80");
  // Top 100 asks for the list from the top.
  ASSERT_TRUE(d->buttonTop100->Press());
  ASSERT_TRUE(Settled(d));
  EXPECT_EQ(Field("diu", "/kelvo/api/getranklist4.php"), "0");
}

TEST_F(RankingScreen, TheNameIsCutSentAndABlankNameIsTheDefaultOne) {
  capture.body = R"({"errcd":0,"userrank":0,"list_userid":[46656],"list_score":[5],"list_username":[""]})";
  RankingtDialogController* d = Open(false);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(Settled(d));
  EXPECT_EQ(d->ShownName(), "User-001000");
  auto edit = [&](const std::string& typed) {
    d->OnClickName();
    EXPECT_TRUE(d->inputName->isFocused());
    EXPECT_TRUE(Shown(d->objNameNote));
    d->inputName->SetText(typed);
    d->inputName->DeactivateInputField();
  };
  const std::string update = "/kelvo/api/updatelbname4.php";
  const size_t before = HitsTo(update);
  capture.body = R"({"errcd":0,"lbname":"abcdefghijklmnop"})";
  edit("abcdefghijklmnopqrst");
  EXPECT_EQ(d->ShownName(), "abcdefghijklmnop");
  EXPECT_FALSE(Shown(d->objNameNote));
  EXPECT_EQ(d->inputName->text(), " ");
  EXPECT_EQ(d->rowPlayer->textName->text, "abcdefghijklmnop");
  ASSERT_TRUE(Until([&] { return dm->GetPlayerName() == "abcdefghijklmnop"; }));
  EXPECT_EQ(Field("lbname", update), "abcdefghijklmnop");
  // The same name again sends nothing.
  const size_t sent = HitsTo(update);
  EXPECT_EQ(sent, before + 1);
  edit("abcdefghijklmnop");
  e.RunFrames(30, 1.0f / 60.0f);
  EXPECT_EQ(HitsTo(update), sent);
  // Spaces only: the default name is shown and an empty name is sent.
  capture.body = R"({"errcd":0,"lbname":""})";
  edit("    ");
  EXPECT_EQ(d->ShownName(), "User-001000");
  ASSERT_TRUE(Until([&] { return HitsTo(update) == sent + 1; }));
  EXPECT_EQ(Field("lbname", update), "");
  ASSERT_TRUE(Until([&] { return dm->GetPlayerName().empty(); }));
}

TEST_F(RankingScreen, TheCourseBoardAsksTheCourseEndpointsAndReadsThousandths) {
  capture.body = R"({"errcd":0,"userrank":0,"list_userid":[1,46656],"list_score":[27981,1230],"list_username":["A",""]})";
  RankingtDialogController* d = Open(true);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(Settled(d));
  EXPECT_TRUE(d->isForCourse);
  EXPECT_EQ(HitsTo("/kelvo/api/cs_getranklist.php"), 1u);
  ASSERT_EQ(d->rows().size(), 2u);
  EXPECT_EQ(d->rows()[0]->textScore->text, "27.981");
  EXPECT_EQ(d->rows()[1]->textScore->text, "1.230");
  EXPECT_EQ(d->textTotalScore->text, "0.000");
  EXPECT_TRUE(Shown(d->objCourseHeading));
  EXPECT_TRUE(Shown(d->objNoteCourse));
  EXPECT_FALSE(Shown(d->objNoteLevel));
}

}  // namespace
}  // namespace kelvo::test
