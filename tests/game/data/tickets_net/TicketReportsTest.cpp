// Reports of ticket uses, the gold ticket and the play logs, against a capture server: the
// resend schedule of unsent rows, marking a row sent from the echoed reply, and the
// parameters of the best-shot and tournament-log reports.
#include <algorithm>
#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "../TestFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/net/HttpClient.h"
#include "engine/net/NetSubsystem.h"
#include "engine/platform/Clock.h"
#include "engine/time/Time.h"
#include "game/data/DataManager.h"
#include "game/data/SqliteDatabase.h"
#include "game/net/MyWebRequest.h"

namespace kelvo {
namespace {

// One request as the server received it. The parameters go into a map, so a name sent twice keeps
// only its last value.
struct Hit {
  std::string path;
  std::map<std::string, std::string> params;
};

// Records every POST; ticket logs are answered with their kind and tick echoed.
class Capture {
 public:
  // The handler runs on the server's own thread, so it adds to hits_ under the same mutex that
  // hits() takes.
  Capture() {
    server_.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      Hit h{req.path, {}};
      for (const auto& [k, v] : req.params) h.params[k] = v;
      hits_.push_back(h);
      // "goldticketlog.php" also ends with "ticketlog.php", so the second test is needed to keep
      // gold reports on the plain answer below.
      if (req.path.ends_with("ticketlog.php") && !req.path.ends_with("goldticketlog.php")) {
        // The kind is echoed as a bare number and the tick as a string: k=1 and ti=T give
        // {"errcd":0,"kind":1,"tick":"T"}. A refusal has neither, so nothing in it names a row.
        res.set_content(refuse ? R"({"errcd":3})"
                               : R"({"errcd":0,"kind":)" + req.get_param_value("k") + R"(,"tick":")" +
                                     req.get_param_value("ti") + "\"}",
                        "application/json");
      } else {
        res.set_content(R"({"errcd":0})", "application/json");
      }
    });
    // Binding happens before the thread starts, so port_ is already final when Url() is first
    // read.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The order matters: the client ends its transfers while the server still exists, then stop()
  // makes the listening call return, and only then can join() finish.
  ~Capture() {
    engine::HttpClient::Instance().Shutdown();
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/kelvo/api/"; }
  // Returns a copy made under the lock, so a test can loop over it while the server thread keeps
  // adding requests.
  std::vector<Hit> hits() {
    std::lock_guard lock(mutex_);
    return hits_;
  }
  // Affects ticket logs only; every other path is still answered with errcd 0. Set it before the
  // first report is sent.
  bool refuse = false;

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<Hit> hits_;
};

class TicketReports : public ::testing::Test {
 protected:
  // The clock is fixed so that time moves only through AdvanceTest. Instance is read after the
  // component is added, and the server address is ready because capture_ is built with the
  // fixture, before SetUp runs.
  void SetUp() override {
    engine::Clock::SetTestNow(engine::DateTime::FromParts(2026, 12, 20, 10, 0, 0));
    DataFolders::Set({dir_.str(), std::string(KELVO_SOURCE_DIR) + "/content/db"});
    engine_.AddSubsystem<engine::NetSubsystem>();
    engine::GameObject::Create("App")->AddComponent<MyWebRequest>();
    engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
    dm_ = DataManager::Instance;
    dm_->SetAppSVURL(capture_.Url());
  }
  // The folders and the test clock are static state, so they are put back for the tests that run
  // after this one.
  void TearDown() override {
    DataFolders::Set(DataFolders::Defaults());
    engine::Clock::ClearTest();
  }
  // One frame, then every transfer it started is finished, so the capture is exact per frame.
  void Frame() {
    engine_.Step(1.0f / 60.0f);
    // Waits up to 400 times 5 ms, about two seconds, for pending transfers. The extra steps pass
    // zero seconds, so replies can be handled without moving the game time that the schedule test
    // measures.
    for (int i = 0; i < 400 && engine::HttpClient::Instance().Pending() > 0; ++i) {
      engine::HttpClient::Instance().WaitForCompletion(std::chrono::milliseconds(5));
      engine_.Step(0.0f);
    }
  }
  // The condition is checked before each frame and once more at the end. The default of 600 frames
  // is ten seconds of game time.
  bool FramesUntil(const std::function<bool()>& pred, int maxFrames = 600) {
    for (int i = 0; i < maxFrames && !pred(); ++i) Frame();
    return pred();
  }
  // Reads the sent marks straight from the table through a connection of its own. The explicit
  // order keeps the result independent of how the rows are stored.
  std::vector<int> SentFlags() {
    SqliteDatabase db("pdata", dir_.str(), dir_.str());
    auto t = db.ExecuteQuery("SELECT sd FROM T_TL ORDER BY ti1, ti2");
    std::vector<int> v;
    for (const auto& r : t->Rows) v.push_back(*r.GetInt("sd"));
    return v;
  }
  // The added slash makes the whole file name match, so asking for "ticketlog.php" does not also
  // return the hits of "goldticketlog.php". Count does the same.
  std::vector<Hit> HitsOf(const std::string& suffix) {
    std::vector<Hit> v;
    for (const Hit& h : capture_.hits())
      if (h.path.ends_with("/" + suffix)) v.push_back(h);
    return v;
  }
  size_t Count(const std::string& suffix) {
    size_t n = 0;
    for (const Hit& h : capture_.hits()) n += h.path.ends_with("/" + suffix);
    return n;
  }

  // Members are destroyed in reverse order: the engine goes first, then the server, and the folder
  // last, so neither outlives what it works on.
  test::TestFolder dir_{"ticket-net"};
  Capture capture_;
  engine::Engine engine_;
  DataManager* dm_ = nullptr;
};

TEST_F(TicketReports, UseWithoutUserIdStaysUnsentAndIsResentOnePerSecond) {
  dm_->playerData.ticketsfree = 5;
  dm_->UseTicket(1, 0);
  engine::Clock::AdvanceTest(engine::TimeSpan::FromSeconds(1));
  dm_->UseTicket(2, 1);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Count("ticketlog.php"), 0u);  // no user id yet
  EXPECT_EQ(SentFlags(), (std::vector<int>{0, 0}));

  dm_->SetUserID("uid-9");
  dm_->CheckAndSendTicketLog();
  const float start = engine::Time::time();
  std::vector<float> sentAt;
  // Notes the game time of the frame in which each report arrived. Two reports in one frame would
  // get the same time and fail the one second spacing below.
  while (sentAt.size() < 2 && engine::Time::time() - start < 3.0f) {
    Frame();
    while (sentAt.size() < Count("ticketlog.php")) sentAt.push_back(engine::Time::time() - start);
  }
  ASSERT_EQ(sentAt.size(), 2u);
  // The first row goes out half a second after the call and the second one second later. The
  // tolerance of 0.04 s is a little over two frames.
  EXPECT_NEAR(sentAt[0], 0.5f, 0.04f);
  EXPECT_NEAR(sentAt[1], 1.5f, 0.04f);
  // The mark is written only once the reply has been handled, which can be later than the server's
  // count, hence the wait.
  ASSERT_TRUE(FramesUntil([&] { return SentFlags() == std::vector<int>{1, 1}; }));
  const auto hits = HitsOf("ticketlog.php");
  // The first hit carries the 1 of UseTicket(1, 0) and the second the kind of UseTicket(2, 1), so
  // rows are expected in order of use.
  EXPECT_EQ(hits[0].params.at("diu"), "uid-9");
  EXPECT_EQ(hits[0].params.at("af"), "1");
  EXPECT_EQ(hits[1].params.at("k"), "1");
  EXPECT_EQ(hits[1].params.at("ti").size(), 18u);
}

TEST_F(TicketReports, RefusedReportLeavesTheRowUnsent) {
  capture_.refuse = true;
  dm_->SetUserID("uid-9");
  // With no free ticket left the bought one pays, so the amount is expected in "ap", where the
  // test above finds it in "af".
  dm_->playerData.ticketsfree = 0;
  dm_->playerData.ticketsbuy = 1;
  dm_->UseTicket(1, 0);
  ASSERT_TRUE(FramesUntil([&] { return Count("ticketlog.php") == 1; }));
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(SentFlags(), (std::vector<int>{0}));
  EXPECT_EQ(HitsOf("ticketlog.php")[0].params.at("ap"), "1");
}

TEST_F(TicketReports, GoldTicketReportsItsStartAndItsEnd) {
  dm_->SetUserID("uid-9");
  dm_->SetGoldTicket();
  dm_->UseGoldTicket();
  // With the coroutines stopped, the end of the ticket is found by the explicit check below, after
  // the clock has jumped 31 minutes.
  dm_->StopAllCoroutines();
  engine::Clock::AdvanceTest(engine::TimeSpan::FromMinutes(31));
  dm_->CheckGoldTicketInUse();
  ASSERT_TRUE(FramesUntil([&] { return Count("goldticketlog.php") == 2; }));
  // Both requests are in flight at once, so the server may take them in either order.
  std::vector<std::string> kinds;
  for (const auto& h : HitsOf("goldticketlog.php")) kinds.push_back(h.params.at("f"));
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::string>{"5", "9"}));
}

TEST_F(TicketReports, BestShotReportCarriesTheLatestShotsAndZerosForTheRest) {
  dm_->SetUserID("uid-9");
  dm_->currentHoleNumber = 12;
  dm_->InsertGameLog();
  dm_->InsertShotLog(0, 1, 1.5f, 0.25f, -2.0f, 0.5f, 45.0f);
  // Stroke 2 is logged twice, with first argument 0 and then 1. The report must carry the second
  // entry, seen below as rcnt 1 and posx 10000.
  dm_->InsertShotLog(0, 2, 0, 0, 0, 0.1f, 1.0f);
  dm_->InsertShotLog(1, 2, 0.1f, 0, 0, 0.2f, 2.0f);
  dm_->SendBestShotLog(2);
  ASSERT_TRUE(FramesUntil([&] { return Count("bestshot.php") == 1; }));
  const auto p = HitsOf("bestshot.php")[0].params;
  EXPECT_EQ(p.at("lv"), "12");
  EXPECT_EQ(p.at("strks"), "2");
  EXPECT_EQ(p.at("gamecnt"), std::to_string(dm_->playerData.gameCnt));
  // Keyed by stroke number, so the test does not depend on which of the two slots holds which
  // stroke.
  std::map<std::string, std::string> shots;
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i);
    shots[p.at("strk" + n)] = p.at("rcnt" + n) + "/" + p.at("posx" + n) + "/" + p.at("pw" + n) + "/" + p.at("dir" + n);
  }
  // Values travel as scaled whole numbers: position 1.5 and direction 45 times 100000 give 150000
  // and 4500000, power 0.5 times 10000 gives 5000.
  EXPECT_EQ(shots["1"], "0/150000/5000/4500000");
  EXPECT_EQ(shots["2"], "1/10000/2000/200000");
  // The report has five slots. Unused ones must be present as "0", since at() throws on a missing
  // name.
  for (int i = 2; i < 5; ++i) {
    for (const char* k : {"strk", "rcnt", "posx", "posy", "posz", "pw", "dir"}) {
      EXPECT_EQ(p.at(k + std::to_string(i)), "0") << k << i;
    }
  }
}

TEST_F(TicketReports, TournamentLogIsSentOnlyForABestOfThreeOrLess) {
  dm_->SetUserID("uid-9");
  auto& tp = dm_->GetTournamentPlayerData();
  tp.keyTournamentNumber = 77;
  tp.bestStrokes = 4;
  dm_->ResetTournamentLogData();
  dm_->StartTmShotLogData(1, 10, 0.5f);
  dm_->EndShotLogData();
  dm_->SendTournamentLogData();
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Count("writetmlog.php"), 0u);
  tp.bestStrokes = 3;
  const std::string json = dm_->SendTournamentLogData();
  ASSERT_TRUE(FramesUntil([&] { return Count("writetmlog.php") == 1; }));
  const auto p = HitsOf("writetmlog.php")[0].params;
  EXPECT_EQ(p.at("keyno"), "77");
  EXPECT_EQ(p.at("logjson"), json);
  // bestStrokes was still 4 when the log was reset, so reading back 3 shows that the value is
  // taken when the log is sent.
  auto back = TournamentLogData::FromJson(p.at("logjson"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->bestStrokes, 3);
}

}  // namespace
}  // namespace kelvo
