// The help videos of the trial panel: taken from the cache folder "HelpVideoCache" when there,
// otherwise downloaded from the reference server's "videoHelp" folder beside its API; a failed
// download leaves neither the file nor a partial one behind.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/net/HttpClient.h"
#include "engine/net/NetSubsystem.h"
#include "engine/platform/Folders.h"
#include "game/core/AppManager.h"
#include "game/base/DeploySettings.h"
#include "game/data/DataFolders.h"
#include "game/data/DataManager.h"
#include "game/title/TitleController.h"
#include "server/kelvo-server/GameServer.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing video shows up as a failed
// comparison and not as an exception.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the title's download against a real GameServer inside the test process. Both sides work in
// folders under dir_, so a test can plant or remove the server's copy, the cached file and the
// partial one directly on disk.
class HelpVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep parallel runs out of each other's folders.
    dir_ = fs::temp_directory_path() / ("kelvo_helpvideo_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    engine::Folders::Get().persistentData = dir_ / "data";
    engine::Folders::Get().temporaryCache = dir_ / "cache";
    DataFolders::Set(DataFolders::Defaults());
    server::ServerOptions opt;
    // Port 0 lets the system pick a free port, so the address is known only after Start() and is
    // read back through ApiURL() below.
    opt.port = 0;
    opt.dataDir = (dir_ / "server").string();
    opt.settings = DeploySettings::Current();
    server_ = std::make_unique<server::GameServer>(opt);
    server_->Start();
    // An ofstream does not create folders, so this one must exist before a test writes a video to
    // Served().
    fs::create_directories(dir_ / "server" / "videoHelp");

    engine_.AddSubsystem<engine::NetSubsystem>();
    auto* app = engine::GameObject::Create("AppManager")->AddComponent<AppManager>();
    // Set before the first Step, since this fixture builds its own TitleController.
    app->loadTitleOnStart = false;
    auto* dm = engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
    dm->SetAppSVURL(server_->ApiURL());
    title_ = engine::GameObject::Create("Title")->AddComponent<TitleController>();
    title_->services.app = app;
    title_->services.data = dm;
    title_->onHelpVideoReady = [this](bool ok) { ready_ = ok; };
    engine_.Step(1 / 60.f);
  }
  void TearDown() override {
    // The client stops first, while the server it talks to still exists; the folders go last, once
    // neither side is using them.
    engine::HttpClient::Instance().Shutdown();
    server_.reset();
    DataFolders::Set(DataFolders::Defaults());
    fs::remove_all(dir_);
  }
  // Frames until the video is ready or refused (a real-time limit only guards a hang).
  std::optional<bool> Prepare(bool shotSupport) {
    // Without the reset, a second call in the same test would return the first call's answer at
    // once.
    ready_.reset();
    title_->PrepareHelpVideo(shotSupport);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Each turn waits up to 5 ms for a request to complete, then steps a frame. If ten seconds
    // pass, the result is an empty optional, which equals neither true nor false, so the caller's
    // ASSERT_EQ fails.
    while (!ready_ && std::chrono::steady_clock::now() < until) {
      engine::HttpClient::Instance().WaitForCompletion(std::chrono::milliseconds(5));
      engine_.Step(1 / 60.f);
    }
    return ready_;
  }
  fs::path Served(bool ss) { return dir_ / "server" / "videoHelp" / TitleController::HelpVideoFileName(ss); }
  fs::path Cached(bool ss) { return TitleController::HelpVideoCachePath(ss); }
  // Same folder and stem as the cached video, with the ending "dat".
  fs::path Partial(bool ss) { return fs::path(Cached(ss)).replace_extension("dat"); }

  fs::path dir_;
  std::unique_ptr<server::GameServer> server_;
  engine::Engine engine_;
  TitleController* title_ = nullptr;
  // Empty means no answer yet; false means the video was refused.
  std::optional<bool> ready_;
};

TEST_F(HelpVideo, AddressIsTheServerBaseJoinedWithTheVideoFolder) {
  // The base is given once with a trailing slash and once without; both must yield exactly one
  // slash before "videoHelp".
  EXPECT_EQ(TitleController::HelpVideoURL("http://h/kelvo/api/", true),
            "http://h/kelvo/api/videoHelp/rewardPanel_ShotSupport.mp4");
  EXPECT_EQ(TitleController::HelpVideoURL("http://h/kelvo/api", false),
            "http://h/kelvo/api/videoHelp/rewardPanel_Unlimited1SR.mp4");
  EXPECT_EQ(Cached(true).parent_path().filename(), "HelpVideoCache");
}

TEST_F(HelpVideo, DownloadedOnceThenTakenFromTheCache) {
  const std::string video(300000, 'v');
  std::ofstream(Served(true), std::ios::binary) << video;
  fs::create_directories(Cached(true).parent_path());
  // The leftover has 35 bytes, so a download that appended to it would end up with 300035 bytes
  // and fail the comparison with the video.
  std::ofstream(Partial(true)) << "half a file from a run that stopped";
  ASSERT_EQ(Prepare(true), std::optional<bool>(true));
  EXPECT_EQ(Read(Cached(true)), video);
  EXPECT_FALSE(fs::exists(Partial(true)));
  // Cached: ready at once, even with the server's copy gone.
  fs::remove(Served(true));
  title_->PrepareHelpVideo(true);
  EXPECT_EQ(ready_, std::optional<bool>(true));
}

TEST_F(HelpVideo, FailedDownloadLeavesNoFileBehind) {
  fs::create_directories(Cached(false).parent_path());
  std::ofstream(Partial(false)) << "stale";
  ASSERT_EQ(Prepare(false), std::optional<bool>(false));  // the server has no such video: 404
  EXPECT_FALSE(fs::exists(Cached(false)));
  EXPECT_FALSE(fs::exists(Partial(false)));
  server_.reset();  // nobody answers
  // The data manager still holds the stopped server's address, so this attempt fails without any
  // HTTP status, unlike the first.
  ASSERT_EQ(Prepare(false), std::optional<bool>(false));
  EXPECT_FALSE(fs::exists(Cached(false)));
  EXPECT_FALSE(fs::exists(Partial(false)));
}

}  // namespace
}  // namespace kelvo
