// World tracks come from the sound server once and from the cache afterwards.
#include "SoundFixture.h"
#include "engine/net/HttpClient.h"
#include "game/base/DeploySettings.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Binary mode keeps the bytes unchanged, so a cached file can be compared with the served one. A
// file that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs a local HTTP server on its own thread, with a request counter and a switch that makes it
// stall. The flags and the counter are atomic because both threads use them; track is filled
// before the thread starts and only read after that.
struct SoundServer : SoundFixture {
  httplib::Server server;
  std::thread thread;
  std::atomic<int> requests{0};
  std::atomic<bool> stall{false};
  std::atomic<bool> stopping{false};
  int port = 0;
  kelvo::DeploySettings savedSettings = kelvo::DeploySettings::Current();
  std::string track = ReadAll(std::filesystem::path(KELVO_SOURCE_DIR) / "content/sounds/se/ClearStar3.ogg");

  void SetUp() override {
    SoundFixture::SetUp();
    server.Get(R"(/sound/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      if (stall) {
        // Holds the request for up to 300 x 10 ms = 3 s, far beyond the 0.3 s timeout the stall
        // test sets. The stopping flag ends the wait early so that shutdown is not held up.
        for (int i = 0; i < 300 && !stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
      }
      if (req.matches[1] != "World3.ogg") {
        res.status = 404;
        return;
      }
      res.set_content(track, "audio/ogg");
    });
    server.set_keep_alive_max_count(1);
    // Binding here, before the thread starts, makes the free port known in time for the URL below.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    kelvo::DeploySettings s = savedSettings;
    s.soundServerURL = "http://127.0.0.1:" + std::to_string(port) + "/sound/";
    kelvo::DeploySettings::SetCurrent(s);
  }
  void TearDown() override {
    // The flag releases a stalled handler, stop ends the listening, and join makes sure the thread
    // is gone before the members it uses are destroyed.
    stopping = true;
    server.stop();
    thread.join();
    kelvo::DeploySettings::SetCurrent(savedSettings);
    SoundFixture::TearDown();
  }
  // Frames with the HTTP completions handed out between them, as the main loop does.
  bool RunUntil(const std::function<bool()>& pred, float maxRealSeconds) {
    // The limit is in real time because the server answers on its own thread, whatever the
    // simulated clock says.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<float>(maxRealSeconds);
    while (std::chrono::steady_clock::now() < end) {
      engine::HttpClient::Instance().Poll();
      e.Step(1.0f / 60.0f);
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

TEST_F(SoundServer, FirstVisitDownloadsThenTheCacheServesTheNextVisit) {
  snd->PlayInGameBGM();
  EXPECT_TRUE(snd->isDownloading());
  ASSERT_TRUE(RunUntil([&] { return world->isPlaying(); }, 10.0f));
  EXPECT_EQ(requests.load(), 1);
  EXPECT_EQ(world->clip->name(), "World3");
  EXPECT_EQ(ReadAll(cache / "soundcache/World3.ogg"), track);
  // The .dat file holds a download in progress and must be gone once the .ogg is in place.
  EXPECT_FALSE(std::filesystem::exists(cache / "soundcache/World3.dat"));

  // The next visit: a new world player, served from the cache without a request.
  engine::Object::Destroy(world->gameObject());
  world = engine::GameObject::Create("WorldMusic2")->AddComponent<engine::AudioSource>();
  e.Step(1.0f / 60.0f);
  snd->PlayInGameBGM();
  EXPECT_FALSE(snd->isDownloading());
  EXPECT_TRUE(world->isPlaying());
  // Still the one request of the first visit, which proves that the track came from the cache.
  EXPECT_EQ(requests.load(), 1);
}

TEST_F(SoundServer, MissingTrackOnTheServerLeavesSilenceAndNoFiles) {
  // The server knows only World3.ogg, so this index leads to a 404, and its response must not end
  // up in the cache as a track.
  worldIndex = 4;
  snd->PlayInGameBGM();
  ASSERT_TRUE(RunUntil([&] { return !snd->isDownloading(); }, 10.0f));
  EXPECT_FALSE(world->isPlaying());
  EXPECT_FALSE(std::filesystem::exists(cache / "soundcache/World4.ogg"));
  EXPECT_FALSE(std::filesystem::exists(cache / "soundcache/World4.dat"));
}

TEST_F(SoundServer, StalledDownloadTimesOutAndLeavesNoOgg) {
  EXPECT_FLOAT_EQ(snd->downloadTimeoutSeconds, 30.0f);  // the game's value
  snd->downloadTimeoutSeconds = 0.3f;                   // shortened for the test
  // Set before the request goes out, as the handler reads it on arrival.
  stall = true;
  // A stale partial file from an earlier run is replaced, not kept.
  std::filesystem::create_directories(cache / "soundcache");
  std::ofstream(cache / "soundcache/World3.dat") << "partial";
  snd->PlayInGameBGM();
  ASSERT_TRUE(RunUntil([&] { return !snd->isDownloading(); }, 10.0f));
  EXPECT_FALSE(world->isPlaying());
  // Neither name may remain: an .ogg would be taken for a finished track on the next visit.
  EXPECT_FALSE(std::filesystem::exists(cache / "soundcache/World3.ogg"));
  EXPECT_FALSE(std::filesystem::exists(cache / "soundcache/World3.dat"));
}

}  // namespace
