// The scores a clear sends to this server: while the server is down the sent scores stay as
// they were, so the clear after its restart sends again and the server's reply becomes the new
// sent score; the course board's score likewise.
#include "ServerFixture.h"

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/net/HttpClient.h"
#include "engine/net/NetSubsystem.h"
#include "game/data/DataFolders.h"
#include "game/data/DataManager.h"
#include "game/net/MyWebRequest.h"
#include "game/play/GameController.h"
#include "server/kelvo-server/Storage.h"

namespace {

class ScoreSend : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    engine_ = std::make_unique<engine::Engine>();
    engine_->AddSubsystem<engine::NetSubsystem>();
    kelvo::DataFolders folders;
    folders.persistent = (dir_ / "player").string();
    folders.shipped = KELVO_SOURCE_DIR "/content/db";
    std::filesystem::create_directories(folders.persistent);
    kelvo::DataFolders::Set(folders);
    auto* g = engine::GameObject::Create("DataManager");
    g->SetActive(false);
    dm_ = g->AddComponent<kelvo::DataManager>();
    dm_->Configure({folders, nullptr, Url()});
    g->SetActive(true);
    auto* w = engine::GameObject::Create("Web")->AddComponent<kelvo::MyWebRequest>();
    w->KeyForHashHead = settings_.hashHead;
    w->KeyForHashTail = settings_.hashTail;
    port_ = server_->port();
    dm_->AppSVURL = Url();
    dm_->SetUserID(NewUser());
    // The controller is only asked to send; it never starts a hole here.
    auto* holder = engine::GameObject::Create("Hole");
    holder->SetActive(false);
    gc_ = holder->AddComponent<kelvo::GameController>();
    gc_->services.data = dm_;
  }
  void TearDown() override {
    engine::HttpClient::Instance().Shutdown();
    engine_.reset();
    ServerFixture::TearDown();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/kelvo/api/"; }
  // Sends and runs frames until `done` (a reply handled) or, for a send that fails, a second.
  void SendAndWait(const std::function<bool()>& done = {}) {
    gc_->SendScoreToRanking();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(done ? 5 : 1);
    auto finished = [&] { return done && done(); };
    while (std::chrono::steady_clock::now() < until && !finished()) {
      engine_->RunFrames(1, 1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::int64_t Stored(const char* sql) {
    auto lease = server_->db();
    return (*lease).QueryInt(sql, {std::stoll(dm_->UserID)}, -1);
  }

  int port_ = 0;
  std::unique_ptr<engine::Engine> engine_;
  kelvo::DataManager* dm_ = nullptr;
  kelvo::GameController* gc_ = nullptr;
};

TEST_F(ScoreSend, AFailedSendKeepsTheSentScoresAndTheNextClearSendsAgain) {
  port_ = server_->port();
  dm_->AppSVURL = Url();
  dm_->ClearLevel(0, 3, 2);
  dm_->ClearLevel(1, 2, 3);
  server_.reset();  // the server is down
  SendAndWait();
  EXPECT_EQ(dm_->GetSentScore4(), 0);
  EXPECT_EQ(dm_->GetSentScore(), 0);

  StartServer();
  port_ = server_->port();
  dm_->AppSVURL = Url();
  SendAndWait([&] { return dm_->GetSentScore4() != 0; });
  EXPECT_EQ(dm_->GetSentScore4(), dm_->GetTotalScore4());
  EXPECT_EQ(dm_->GetSentScore(), dm_->GetTotalScore());
  EXPECT_EQ(Stored("SELECT score4 FROM rank4 WHERE uid = ?"), dm_->GetTotalScore4());

  // Course mode sends the course board's score with the player's name.
  dm_->isCourse = true;
  dm_->SetPlayerName("Kelvo");
  dm_->ClearCourseHole(1, 1, 3, 2);
  SendAndWait([&] { return dm_->GetSentScoreCS() != 0; });
  EXPECT_EQ(dm_->GetSentScoreCS(), dm_->GetTotalScoreCourseMode());
  EXPECT_EQ(Stored("SELECT score FROM rank_cs WHERE uid = ?"), dm_->GetTotalScoreCourseMode());
}

}  // namespace
