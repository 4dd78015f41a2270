// The requests the data singleton makes itself: the ranking deletions of a progress reset and
// the login-day count of a record that never counted one.
#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "../TestFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/net/HttpClient.h"
#include "engine/net/NetSubsystem.h"
#include "engine/platform/Clock.h"
#include "game/data/DataManager.h"
#include "game/net/MyWebRequest.h"

namespace kelvo {
namespace {

// Records the path and form of every POST and answers with `body`.
class Capture {
 public:
  Capture() {
    server_.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      // The handler runs on a server thread while the test thread reads the hits, so both sides
      // take the mutex.
      std::lock_guard lock(mutex_);
      hits_.push_back({req.path, req.get_param_value("diu")});
      res.set_content(req.path.ends_with("getlogindays_usedtickets.php") ? daysBody : R"({"errcd":0})",
                      "application/json");
    });
    // Any free port avoids clashes between test processes. Binding before the thread starts means
    // the port is known by the time Url needs it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Capture() {
    // The client goes first so that it is finished with the server before that stops. The join
    // comes last, because listen_after_bind returns once the server has been stopped.
    engine::HttpClient::Instance().Shutdown();
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/kelvo/api/"; }
  // Returns a copy, so the caller can sort or walk it while further requests arrive.
  std::vector<std::pair<std::string, std::string>> hits() {
    std::lock_guard lock(mutex_);
    return hits_;
  }
  // The login-day test sees val 3 added to the login days and num 25 become the used tickets.
  std::string daysBody = R"({"errcd":0,"val":3,"num":25})";

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> hits_;
};

class DataManagerRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    DataFolders::Set({dir_.str(), std::string(KELVO_SOURCE_DIR) + "/content/db"});
    engine_.AddSubsystem<engine::NetSubsystem>();
    web_ = engine::GameObject::Create("App")->AddComponent<MyWebRequest>();
  }
  void TearDown() override { DataFolders::Set(DataFolders::Defaults()); }

  // The address and user id are set right after creation, so the requests a test triggers reach
  // the local server and carry uid-42.
  DataManager* StartDataManager() {
    engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
    DataManager* dm = DataManager::Instance;
    dm->SetAppSVURL(capture_.Url());
    dm->SetUserID("uid-42");
    return dm;
  }
  // Steps the engine until the condition holds or the real-time limit passes. The limit uses the
  // steady clock because simulated frames say nothing about how long the network takes. Returns
  // false on a timeout, so callers wrap it in an assertion.
  bool Frames(const std::function<bool()>& pred, double seconds = 5.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine_.Step(1.0f / 60.0f);
      engine::HttpClient::Instance().WaitForCompletion(std::chrono::milliseconds(5));
    }
    return true;
  }

  test::TestFolder dir_{"data-net"};
  // Declared before the engine and so destroyed after it: the server is still there while the
  // engine shuts down.
  Capture capture_;
  engine::Engine engine_;
  MyWebRequest* web_ = nullptr;
};

TEST_F(DataManagerRequests, InitializeDataAsksTheServerToDropBothRankingEntries) {
  DataManager* dm = StartDataManager();
  dm->ClearLevel(0, 3, 2);
  dm->InitializeData();
  EXPECT_TRUE(dm->GetNowEndInitializeData());
  ASSERT_TRUE(Frames([&] { return capture_.hits().size() >= 2; }));
  auto hits = capture_.hits();
  // The two requests may arrive in either order; sorting by path puts cs_delrank.php before
  // delrank4.php.
  std::sort(hits.begin(), hits.end());
  EXPECT_EQ(hits[0], std::make_pair(std::string("/kelvo/api/cs_delrank.php"), std::string("uid-42")));
  EXPECT_EQ(hits[1], std::make_pair(std::string("/kelvo/api/delrank4.php"), std::string("uid-42")));
}

TEST_F(DataManagerRequests, RecordWithoutALoginDateTakesTheServersCount) {
  DataManager* dm = StartDataManager();
  // A default DateTime stands for a record that has no login date.
  dm->playerData.DtLastLoginDate = engine::DateTime();
  dm->playerData.loginDays = 2;
  dm->CheckAndSetInitialAchivementData();
  // The used tickets turning 25 is the sign that the reply was processed; the checks below would
  // be too early without it.
  ASSERT_TRUE(Frames([&] { return dm->playerData.usedTickets == 25; }));
  // The 2 days already held, the 3 from the server and one more for the current day.
  EXPECT_EQ(dm->GetLoginDays(), 2 + 3 + 1);
  EXPECT_EQ(dm->playerData.DtLastLoginDate, engine::Clock::Today());
  EXPECT_EQ(capture_.hits().back().first, "/kelvo/api/getlogindays_usedtickets.php");
}

}  // namespace
}  // namespace kelvo
