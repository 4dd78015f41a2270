// Two kelvo-server processes on one throwaway PostgreSQL database behind nginx, with the
// repository's front configuration: one game seen through the front, a replay refused
// whichever instance gets it, and an instance stopped with SIGTERM while the other serves on.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "server/kelvo-server/GameServer.h"
#include "tests/server/kelvo-server/PgCluster.h"

using nlohmann::json;
using namespace kelvo::server;
namespace fs = std::filesystem;

namespace {

// The child's stdout and stderr go to `logFile`, emptied first. No PATH search takes place, so
// `args[0]` must be a full path. Returns the child's pid, which the caller must signal and reap,
// or -1 when fork fails. A program that cannot be executed ends with status 127, which shows up
// here as WaitHealthy giving up.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& logFile) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::FILE* f = std::fopen(logFile.c_str(), "w");
    if (f) {
      ::dup2(fileno(f), 1);
      ::dup2(fileno(f), 2);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Polls until /healthz answers 200. With connections refused at once, 250 tries of 20 ms give a
// process about 5 seconds to come up. Serves for the instances and for the front alike.
bool WaitHealthy(int port) {
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(0, 200000);
  for (int i = 0; i < 250; ++i) {
    if (auto r = c.Get("/healthz"); r && r->status == 200) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The first path that exists wins; an empty result makes SetUp skip the test.
std::string NginxBinary() {
  for (const char* p : {"/usr/sbin/nginx", "/usr/bin/nginx"}) {
    if (fs::exists(p)) return p;
  }
  return {};
}

class Front : public ::testing::Test {
 protected:
  // The order matters: the instances need the database URL, and the nginx configuration needs
  // their ports. gtest calls TearDown even after a skip or a failed assertion here, so the
  // members' initial values must be ones it can handle.
  void SetUp() override {
    nginx_ = NginxBinary();
    if (nginx_.empty()) GTEST_SKIP() << "nginx is not installed (scripts/deps.sh installs it)";
    pg_ = std::make_unique<PgCluster>();
    if (!pg_->Available()) GTEST_SKIP() << pg_->whyNot();
    dir_ = fs::temp_directory_path() / ("kelvo_front_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string error;
    ASSERT_TRUE(settings_.LoadFile(kelvo::DeploySettings::PathInContent(KELVO_SOURCE_DIR "/content"), &error));
    const std::string url = pg_->NewDatabase();
    const std::string exe = KELVO_BINARY_DIR "/server/kelvo-server/kelvo-server";
    // Both instances get the same database URL but their own port, data folder and log. They are
    // started together and waited for afterwards.
    for (int i = 0; i < 2; ++i) {
      ports_[i] = FreeLocalPort();
      const fs::path data = dir_ / ("data" + std::to_string(i));
      fs::create_directories(data);
      pids_[i] = Spawn({exe, "--port", std::to_string(ports_[i]), "--data-dir", data.string(), "--db", url,
                        "--max-per-address", "0", "--db-connections", "4", "--settings",
                        kelvo::DeploySettings::PathInContent(KELVO_SOURCE_DIR "/content")},
                       dir_ / ("server" + std::to_string(i) + ".log"));
    }
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(WaitHealthy(ports_[i])) << "instance " << i;

    // The repository's configuration with this test's ports and folders.
    std::ifstream in(KELVO_SOURCE_DIR "/server/deploy/nginx.conf");
    std::stringstream ss;
    ss << in.rdbuf();
    front_ = FreeLocalPort();
    std::string conf = ss.str();
    conf = std::regex_replace(conf, std::regex("127\\.0\\.0\\.1:8801"), "127.0.0.1:" + std::to_string(ports_[0]));
    conf = std::regex_replace(conf, std::regex("127\\.0\\.0\\.1:8802"), "127.0.0.1:" + std::to_string(ports_[1]));
    conf = std::regex_replace(conf, std::regex("listen 8080"), "listen 127.0.0.1:" + std::to_string(front_));
    conf = std::regex_replace(conf, std::regex("/var/lib/nginx"), dir_.string());
    conf = std::regex_replace(conf, std::regex("worker_processes auto"), "worker_processes 2");
    // regex_replace returns the text unchanged when nothing matches, so a reworded nginx.conf
    // would go unnoticed without this check. It also catches a file that could not be read.
    ASSERT_NE(conf.find(std::to_string(ports_[1])), std::string::npos);
    // The temporary stream is flushed and closed at the end of this statement, before nginx reads
    // the file.
    std::ofstream(dir_ / "nginx.conf") << conf;
    // With "daemon off" nginx stays in the foreground, so the pid kept here is the master process
    // that TearDown signals and reaps.
    nginxPid_ = Spawn({nginx_, "-p", dir_.string(), "-c", (dir_ / "nginx.conf").string(), "-g",
                       "daemon off; pid " + (dir_ / "nginx.pid").string() + "; error_log " +
                           (dir_ / "nginx-error.log").string() + ";"},
                      dir_ / "nginx.out");
    ASSERT_TRUE(WaitHealthy(front_)) << "nginx did not come up, see " << dir_;
  }
  void TearDown() override {
    for (pid_t p : {nginxPid_, pids_[0], pids_[1]}) {
      // The test for a positive pid is essential: kill(-1, ...) would signal every process this
      // user may signal.
      if (p > 0) {
        ::kill(p, SIGTERM);
        ::waitpid(p, nullptr, 0);
      }
    }
    // The cluster goes only after the servers that use it have ended.
    pg_.reset();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // Posts a signed form through the front. Without a reply it returns null and leaves `*status`
  // alone; a body that is not JSON gives a discarded value. Passing `nonce` explicitly lets a
  // caller repeat a request.
  json Call(const std::string& endpoint, FormFields fields, const std::string& nonce = NewNonce(), int* status = nullptr) {
    httplib::Client c("127.0.0.1", front_);
    auto r = c.Post(("/kelvo/api/" + endpoint).c_str(), EncodeForm(SignFields(std::move(fields), settings_, nonce)),
                    "application/x-www-form-urlencoded");
    if (!r) return json();
    if (status) *status = r->status;
    return json::parse(r->body, nullptr, false);
  }

  std::string nginx_;
  std::unique_ptr<PgCluster> pg_;
  fs::path dir_;
  kelvo::DeploySettings settings_;
  int ports_[2] = {0, 0};
  // -1 marks a process that was not started or has been reaped already.
  pid_t pids_[2] = {-1, -1};
  int front_ = 0;
  pid_t nginxPid_ = -1;
};

TEST_F(Front, TwoInstancesServeOneGameThroughNginx) {
  // Users made through the front, spread over both instances, are one sequence of ids.
  std::set<std::string> ids;
  // A failed call yields "", erased below, and a repeated id collapses in the set, so either one
  // brings the count under 20.
  for (int i = 0; i < 20; ++i) ids.insert(Call("newuid.php", {{"os", "x"}, {"dvname", "y"}, {"lang_jp", "2"}}).value("userid", ""));
  ids.erase("");
  EXPECT_EQ(ids.size(), 20u);
  const std::string uid = *ids.begin();
  // The same signed request twice (round robin: to the other instance) is done once.
  const std::string nonce = NewNonce();
  EXPECT_EQ(Call("entryrank4.php", {{"diu", uid}, {"score", "5"}, {"score4", "50"}}, nonce).value("errcd", -1), 0);
  EXPECT_EQ(Call("entryrank4.php", {{"diu", uid}, {"score", "5"}, {"score4", "50"}}, nonce).value("errcd", -1),
            kReplayedNonce);
  // Both instances see one tournament.
  std::set<std::string> keys;
  for (int i = 0; i < 4; ++i) {
    const json info = Call("gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "1"}});
    ASSERT_EQ(info.value("errcd", -1), 0);
    const std::string row = info["resultcsv"][0];
    // The key is the text before the first comma. Four requests in turn reach both instances, and
    // a set of one means they agree.
    keys.insert(row.substr(0, row.find(',')));
  }
  EXPECT_EQ(keys.size(), 1u);
  // The front refuses what the instances would: an ordinary body over 16 KiB.
  int status = 0;
  Call("checkalive.php", {{"x", std::string(20000, 'a')}}, NewNonce(), &status);
  EXPECT_EQ(status, 413);

  // One instance stops; the game goes on through the other.
  ::kill(pids_[0], SIGTERM);
  int st = 0;
  // Waiting for the exit makes sure that the requests below meet an instance that is really gone.
  ASSERT_EQ(::waitpid(pids_[0], &st, 0), pids_[0]);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  // Already reaped: TearDown must not signal a pid the system may have given to another process.
  pids_[0] = -1;
  // Six requests are enough for the turn to fall on the stopped instance, so nginx has to pass
  // those on. The rank is 1 because this test entered a score for no other user.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Call("getrank4.php", {{"diu", uid}}).value("userrank", -1), 1) << i;
  }
}

}  // namespace
