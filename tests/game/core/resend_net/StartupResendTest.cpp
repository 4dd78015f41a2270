// At start-up the login report of a player with a user id sends the ticket uses the server has
// not accepted yet: the first 0.5 s later, the next one second after it; each accepted row is
// marked sent and is not sent again at the next start.
#include "../../net/NetFixture.h"

#include "../../data/TestFolder.h"
#include "engine/time/Time.h"
#include "game/data/DataFolders.h"
#include "game/data/DataManager.h"
#include "game/data/SqliteDatabase.h"
#include "game/core/Identity.h"
#include "server/kelvo-server/Storage.h"

namespace kelvo {
namespace {

class StartupResend : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    DataFolders::Set({folder_.str(), std::string(KELVO_SOURCE_DIR) + "/content/db"});
    engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
    dm_ = DataManager::Instance;
    dm_->SetAppSVURL(server_->ApiURL());
    id_ = web_->gameObject()->AddComponent<Identity>();
    id_->showMessage = [](const std::string&, std::function<void()>) {};
  }
  void TearDown() override {
    DataFolders::Set(DataFolders::Defaults());
    NetFixture::TearDown();
  }
  int64_t Received() { return server_->db()->QueryInt("SELECT COUNT(*) FROM ticket_logs", {}); }
  std::vector<int> SentFlags() {
    SqliteDatabase db("pdata", folder_.str(), folder_.str());
    auto t = db.ExecuteQuery("SELECT sd FROM T_TL ORDER BY ti1, ti2");
    std::vector<int> v;
    for (const auto& r : t->Rows) v.push_back(*r.GetInt("sd"));
    return v;
  }

  test::TestFolder folder_{"startup-resend"};
  DataManager* dm_ = nullptr;
  Identity* id_ = nullptr;
};

TEST_F(StartupResend, LoginReportSendsUnsentRowsAtHalfASecondAndOneAndAHalf) {
  const std::string uid = NewUser();
  // Two uses while the device had no user id: logged, not sent.
  dm_->playerData.ticketsfree = 5;
  dm_->UseTicket(1, DataManager::kTicketUseRedo);
  dm_->UseTicket(2, DataManager::kTicketUseReset);
  ASSERT_EQ(SentFlags(), (std::vector<int>{0, 0}));

  dm_->SetUserID(uid);
  id_->CreateUserIDorSendLoginLog();
  const float start = engine::Time::time();
  std::vector<float> receivedAt;
  ASSERT_TRUE(Frames([&] {
    while (receivedAt.size() < static_cast<size_t>(Received())) receivedAt.push_back(engine::Time::time() - start);
    return receivedAt.size() >= 2 && SentFlags() == std::vector<int>{1, 1};
  }));
  EXPECT_NEAR(receivedAt[0], 0.5f, 0.1f);
  EXPECT_NEAR(receivedAt[1], 1.5f, 0.1f);
  EXPECT_EQ(server_->db()->QueryInt("SELECT SUM(ap + af) FROM ticket_logs WHERE uid = ?", {std::stoll(uid)}), 3);

  // The next start finds nothing to resend.
  dm_->CheckAndSendTicketLog();
  const float again = engine::Time::time();
  Frames([&] { return engine::Time::time() - again > 2.0f; });
  EXPECT_EQ(Received(), 2);
}

}  // namespace
}  // namespace kelvo
