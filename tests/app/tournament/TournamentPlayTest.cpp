// Tournaments played through the game program against a kelvo-server on 127.0.0.1: the fresh
// server's tournament from the title to the cup and back on the tournament screen with the
// best; a reset and a replay; the end of the tournament with its previous result and its gift
// collected; a best whose reply never came, the game killed, and the best sent first at the
// next start; and two players at once both ranked.
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "game/base/DeploySettings.h"
#include "server/kelvo-server/Form.h"
#include "server/kelvo-server/GameServer.h"
#include "server/kelvo-server/Storage.h"
#include "server/kelvo-server/TournamentSchedule.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kGame = std::string(KELVO_BINARY_DIR) + "/app/kelvoshot";
const std::string kTool = std::string(KELVO_BINARY_DIR) + "/tools/kelvo-data/kelvo-data";
const std::string kServer = std::string(KELVO_BINARY_DIR) + "/server/kelvo-server/kelvo-server";
const std::string kScripts = std::string(KELVO_SOURCE_DIR) + "/tests/app/tournament/";

class TournamentPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kelvo_tmplay_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string error;
    ASSERT_TRUE(settings_.LoadFile(kelvo::DeploySettings::PathInContent(KELVO_SOURCE_DIR "/content"), &error)) << error;
    StartServer();
    // The game's requests pass a proxy that can hold the score sends back.
    proxy_.Post(R"(/kelvo/api/([A-Za-z0-9_]+\.php))", [this](const httplib::Request& req, httplib::Response& res,
                                                           const httplib::ContentReader& content) {
      const std::string endpoint = req.matches[1];
      std::string body;  // read here: the library refuses url-encoded forms over 8 KB itself
      content([&](const char* data, std::size_t length) {
        body.append(data, length);
        return true;
      });
      if (endpoint == "entrytm_4_4.php" && hold_) {
        held_ = true;
        std::unique_lock lock(mutex_);
        released_.wait_for(lock, std::chrono::seconds(20), [this] { return !hold_; });
        res.status = 503;
        return;
      }
      std::lock_guard lock(serverMutex_);
      if (!server_) {
        res.status = 503;
        return;
      }
      json reply = server_->HandleApi(endpoint, body);
      if (rewrite_) rewrite_(endpoint, reply);
      res.set_content(reply.dump(), "application/json");
    });
    proxyPort_ = proxy_.bind_to_any_port("127.0.0.1");
    proxyThread_ = std::thread([this] { proxy_.listen_after_bind(); });
  }
  void TearDown() override {
    {
      std::lock_guard lock(mutex_);
      hold_ = false;
    }
    released_.notify_all();
    proxy_.stop();
    if (proxyThread_.joinable()) proxyThread_.join();
    StopServer();
    fs::remove_all(dir_);
  }

  void StartServer() {
    kelvo::server::ServerOptions opt;
    opt.port = 0;
    opt.dataDir = (dir_ / "server").string();
    opt.settings = settings_;
    opt.contentDir = KELVO_SOURCE_DIR "/content";
    std::lock_guard lock(serverMutex_);
    server_ = std::make_unique<kelvo::server::GameServer>(opt);
    server_->Start();
  }
  void StopServer() {
    std::lock_guard lock(serverMutex_);
    server_.reset();
  }
  // Ends the running tournament with the operator's command, kelvo-server admin tournament end
  // (the server stopped meanwhile).
  void EndTournament(std::int64_t keyno) {
    StopServer();
    const std::string cmd = "'" + kServer + "' --data-dir '" + (dir_ / "server").string() +
                            "' admin tournament end " + std::to_string(keyno) + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    StartServer();
  }

  json Call(const std::string& endpoint, kelvo::server::FormFields fields) {
    const auto body = kelvo::server::EncodeForm(kelvo::server::SignFields(std::move(fields), settings_,
                                                                          kelvo::server::NewNonce()));
    std::lock_guard lock(serverMutex_);
    return server_->HandleApi(endpoint, body);
  }
  json Info() { return Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1.0.0"}}); }

  // The game program, headless, on a data folder of its own, playing a script (its screenshot
  // lines left out).
  pid_t StartGame(const std::string& player, const std::string& script, bool realTime = false) {
    const fs::path run = dir_ / (player + "_" + script);
    {
      std::ifstream in(kScripts + script);
      std::ofstream out(run.string() + ".txt");
      for (std::string line; std::getline(in, line);)
        if (line.rfind("screenshot", 0) != 0) out << line << "\n";
    }
    const std::string api = "http://127.0.0.1:" + std::to_string(proxyPort_) + "/kelvo/api/";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("KELVO_", 0) != 0) env.push_back(v);
    }
    env.push_back("KELVO_APP_SERVER_URL=" + api);
    env.push_back("KELVO_CONFIG_URL_BASE=" + server_->ConfigURL());
    env.push_back("KELVO_SOUND_SERVER_URL=" + server_->SoundURL());
    std::vector<std::string> args = {kGame,           "--headless",  "--data-dir", (dir_ / player).string(),
                                           "--content-dir", KELVO_SOURCE_DIR "/content", "--script",
                                           run.string() + ".txt"};
    if (realTime) args.push_back("--real-time");
    args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& v : env) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, (run.string() + ".log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, kGame.c_str(), &files, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);
    logs_[pid] = run.string() + ".log";
    return pid;
  }
  // Waits for the program's end; true when the script ran to its end.
  bool Finish(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 1200 && waitpid(pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    std::ifstream in(logs_[pid]);
    std::stringstream text;
    text << in.rdbuf();
    const bool done = WIFEXITED(status) && WEXITSTATUS(status) == 0 && text.str().find("script done") != std::string::npos;
    if (!done) ADD_FAILURE() << logs_[pid] << ":\n" << text.str().substr(text.str().size() > 6000 ? text.str().size() - 6000 : 0);
    return done;
  }
  bool Play(const std::string& player, const std::string& script) { return Finish(StartGame(player, script)); }

  json Dump(const std::string& player) {
    const std::string cmd = "'" + kTool + "' dump --data-dir '" + (dir_ / player).string() + "' 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return json::parse(out, nullptr, false);
  }

  fs::path dir_;
  kelvo::DeploySettings settings_;
  std::mutex serverMutex_;
  std::unique_ptr<kelvo::server::GameServer> server_;
  httplib::Server proxy_;
  int proxyPort_ = 0;
  std::thread proxyThread_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::atomic<bool> hold_{false}, held_{false};
  std::map<pid_t, std::string> logs_;
  std::vector<std::string> extraArgs_;
  // Changes the server's replies on their way to the game (set while no game runs).
  std::function<void(const std::string& endpoint, json& reply)> rewrite_;
};

TEST_F(TournamentPlay, PlayResetEndPreviousResultAndGift) {
  ASSERT_TRUE(Play("p1", "play_level19.txt"));
  json info = Info();
  ASSERT_EQ(info["list_score"], json({300003})) << info.dump();
  const std::int64_t uid = info["list_userid"][0];
  json rec = Dump("p1")["record"];
  EXPECT_EQ(rec["tournamentPlayerData"]["bestStrokes"], 3);
  EXPECT_EQ(rec["tournamentPlayerData"]["flagSendOK"], true);
  EXPECT_EQ(rec["tmClearedHoles"], 1);

  // The title takes the server's totals when their reply comes, which may be before or after
  // the replayed clear is saved; without them the record shows the local count alone.
  rewrite_ = [](const std::string& endpoint, json& reply) {
    if (endpoint == "gettmcnt.php") reply = {{"errcd", 1}};
  };
  ASSERT_TRUE(Play("p1", "reset_and_replay.txt"));
  rewrite_ = {};
  rec = Dump("p1")["record"];
  EXPECT_EQ(rec["tournamentPlayerData"]["cntReset"], 1);
  EXPECT_EQ(rec["tournamentPlayerData"]["cntStartGame"], 2);
  EXPECT_EQ(rec["tmClearedHoles"], 2) << "after a reset the next clear is a first clear again";
  const int ticketsAfterReset = rec["ticketsfree"].get<int>() + rec["ticketsbuy"].get<int>();
  EXPECT_EQ(Info()["list_score"], json({300003}));

  const std::string key = info["resultcsv"][0].get<std::string>().substr(0, info["resultcsv"][0].get<std::string>().find(','));
  EndTournament(std::stoll(key));
  ASSERT_TRUE(Play("p1", "previous_and_gift.txt"));
  rec = Dump("p1")["record"];
  EXPECT_EQ(rec["ticketsfree"].get<int>() + rec["ticketsbuy"].get<int>(), ticketsAfterReset + 10)
      << "the first place's gift of 10 tickets";
  EXPECT_TRUE(Call("gettmgiftlist.php", {{"diu", std::to_string(uid)}})["resultcsv"].empty());
  // The title took the server's totals (cleared holes, points, medals) as the player's own; the
  // gift's collection saved them.
  const std::string totals = Call("gettmcnt.php", {{"diu", std::to_string(uid)}})["resultcsv"][0];
  EXPECT_EQ(totals.substr(totals.find(',', totals.find(',') + 1) + 1),
            std::to_string(rec["tmClearedHoles"].get<int>()) + "," + std::to_string(rec["tmTotalPt"].get<int>()) + "," +
                std::to_string(rec["tmTotalMedals"].get<int>()));
  EXPECT_EQ(rec["tmTotalPt"], 100);
}

TEST_F(TournamentPlay, ABestWhoseReplyNeverCameSurvivesAKillAndIsSentAtTheNextStart) {
  hold_ = true;
  const pid_t game = StartGame("p1", "play_level19.txt");
  for (int i = 0; i < 600 && !held_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(held_) << "the best was never sent";
  kill(game, SIGKILL);
  int status = 0;
  waitpid(game, &status, 0);
  {
    std::lock_guard lock(mutex_);
    hold_ = false;
  }
  released_.notify_all();
  EXPECT_TRUE(Info()["list_score"].empty());
  EXPECT_EQ(Dump("p1")["record"]["tournamentPlayerData"]["flagSendOK"], false);

  // The next start: the tournament screen sends the unsent best before anything else.
  ASSERT_TRUE(Play("p1", "open_tournament.txt"));
  EXPECT_EQ(Info()["list_score"], json({300003}));
  EXPECT_EQ(Dump("p1")["record"]["tournamentPlayerData"]["flagSendOK"], true);
}

TEST_F(TournamentPlay, APastTournamentPickedPlayedAndTheNextOneAfterIt) {
  // At real pace: the hole is waited for 5 s of frame time, which fast frames would use up
  // before a busy machine's server answers.
  ASSERT_TRUE(Finish(StartGame("p1", "past_pick_play_next.txt", true)));
  const json rec = Dump("p1")["record"];
  EXPECT_EQ(rec["dicPTMStrokes"], json::parse(R"({"1":2})")) << rec["dicPTMStrokes"].dump();
  EXPECT_EQ(rec["lastSelectedPTMKeyNumber"], 1);
  EXPECT_TRUE(Info()["list_score"].empty()) << "nothing goes to a ranking";
}

TEST_F(TournamentPlay, TheStoredLogOfABestOpensInTheViewerWithItsGhostTrail) {
  ASSERT_TRUE(Play("p1", "play_level19.txt"));
  StopServer();
  std::vector<std::string> logs;
  {
    auto storage = kelvo::server::OpenStorage((dir_ / "server" / "kelvo.db").string(), 1);
    auto lease = storage->Acquire();
    logs = kelvo::server::TournamentLogs(*lease, 3, 0);
  }
  StartServer();
  ASSERT_EQ(logs.size(), 1u) << "a best of 3 strokes sends its log";
  const json log = json::parse(logs[0]);
  ASSERT_EQ(log["listShotLog"].size(), 3u);
  for (const json& shot : log["listShotLog"]) EXPECT_GT(shot["listBallPos"].size(), 3u);
  const fs::path file = dir_ / "best.json";
  std::ofstream(file) << logs[0];
  extraArgs_ = {"--tm-log", file.string()};
  ASSERT_TRUE(Play("viewer", "view_log.txt"));
}

// What the game does with replies it cannot use and with a tournament that ends under the
// player: the player is told and lands back on the tournament screen or the title, and the
// tournament record changes only where the rules say so.
TEST_F(TournamentPlay, UnusableRepliesAndAnEndedTournamentTakeThePlayerBack) {
  // At real pace: each script waits on a reply, which fast frames would outrun on a busy machine.
  const auto play = [this](const std::string& player, const std::string& script) {
    return Finish(StartGame(player, script, true));
  };
  const auto column = [](const std::string& row, int n, const std::string& with) {
    std::vector<std::string> c;
    for (size_t at = 0;;) {
      const size_t comma = row.find(',', at);
      c.push_back(row.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    c[size_t(n)] = with;
    std::string out;
    for (size_t i = 0; i < c.size(); ++i) out += (i ? "," : "") + c[i];
    return out;
  };
  // An information row of three columns: the screen's error text, and the player closes it.
  rewrite_ = [](const std::string& endpoint, json& reply) {
    if (endpoint == "gettminfo_4_4.php") reply["resultcsv"] = json::array({"3,3,LINE"});
  };
  ASSERT_TRUE(play("bad_info", "bad_info.txt"));
  EXPECT_EQ(Dump("bad_info")["record"]["tournamentPlayerData"]["keyTournamentNumber"], 0) << "nothing entered";

  // A hole line that does not decode: the player is told, and the message's button leaves the
  // hole for the tournament screen; the hole never started.
  rewrite_ = [&](const std::string& endpoint, json& reply) {
    if (endpoint == "gettminfo_4_4.php") reply["resultcsv"][0] = column(reply["resultcsv"][0], 2, "NOTACOURSELINE");
  };
  ASSERT_TRUE(play("bad_hole", "damaged_hole.txt"));
  json t = Dump("bad_hole")["record"]["tournamentPlayerData"];
  EXPECT_EQ(t["cntStartGame"], 0);
  EXPECT_EQ(t["currentTotalStrokes"], 0);

  // The tournament has closed by the time the hole starts: its message, and back.
  rewrite_ = [](const std::string& endpoint, json& reply) {
    if (endpoint == "checktmopen_4_4.php") reply = {{"errcd", 1}, {"error_msg", "This tournament has ended."}};
  };
  ASSERT_TRUE(play("closed", "closed_at_start.txt"));

  // It ends while the hole is played: the best is kept but not accepted, and the clear screen
  // shows the server's message.
  rewrite_ = [](const std::string& endpoint, json& reply) {
    if (endpoint == "entrytm_4_4.php") reply = {{"errcd", 1}, {"error_msg", "This tournament has ended."}};
  };
  ASSERT_TRUE(play("ended", "ended_at_cup_in.txt"));
  rewrite_ = {};
  t = Dump("ended")["record"]["tournamentPlayerData"];
  EXPECT_EQ(t["bestStrokes"], 3);
  EXPECT_EQ(t["flagSendOK"], false) << "a refused best is sent again at the next start";
}

TEST_F(TournamentPlay, TwoPlayersEnteringAtOnceAreBothRanked) {
  const pid_t a = StartGame("a", "play_level19.txt");
  const pid_t b = StartGame("b", "play_level19.txt");
  EXPECT_TRUE(Finish(a));
  EXPECT_TRUE(Finish(b));
  const json info = Info();
  EXPECT_EQ(info["num"], 2);
  EXPECT_EQ(info["list_score"], json({300003, 300003}));
  EXPECT_NE(info["list_userid"][0], info["list_userid"][1]);
}

}  // namespace
