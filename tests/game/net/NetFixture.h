/*
 * Gives network tests a real engine and real HTTP servers on the local machine. CaptureServer
 * answers on its own threads, so what a handler records passes to the test under a mutex.
 * NetFixture starts the game server on a fresh data folder and points the request component at it.
 * Replies arrive while frames run, so a test starts a request and then steps the engine through
 * Frames or Run until its condition holds.
 */
#pragma once
// An engine with the network subsystem, a MyWebRequest on an object, a kelvo-server on a
// free port, and a capture server that records raw request bodies and answers as told.
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/net/HttpClient.h"
#include "engine/net/NetSubsystem.h"
#include "game/base/DeploySettings.h"
#include "game/net/MyWebRequest.h"
#include "server/kelvo-server/Form.h"
#include "server/kelvo-server/GameServer.h"

// Records every POST body; replies with `reply` (status and body) after `delayMs`.
class CaptureServer {
 public:
  struct Hit {
    std::string path;
    std::string body;
  };
  CaptureServer() {
    server_.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // The lock ends before the delay, so a test can see the request in hits() while its reply
        // is still held back.
        std::lock_guard lock(mutex_);
        hits_.push_back({req.path, req.body});
      }
      // Sleeps in 10 ms slices so that shutdown can cut a long delay short. The delay rounds up:
      // 25 gives three slices, 30 ms.
      for (int waited = 0; waited < delayMs && !stopping_; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      res.status = status;
      res.set_content(body, contentType);
    });
    // Binding comes before the thread starts, so port_ is set by the time Url() can be called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~CaptureServer() {
    // Closing the client's kept-alive connections lets the server's workers end at once.
    engine::HttpClient::Instance().Shutdown();
    // Set before the join, or a handler still in its delay would hold up the destructor for the
    // rest of it.
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path = "/kelvo/api/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<Hit> hits() {
    std::lock_guard lock(mutex_);
    return hits_;
  }
  // Empty both when nothing was received and when the last body does not parse as a form.
  kelvo::server::FormFields LastFields() {
    auto h = hits();
    if (h.empty()) return {};
    return kelvo::server::ParseForm(h.back().body).value_or(kelvo::server::FormFields{});
  }

  std::atomic<int> delayMs{0};
  std::atomic<int> status{200};
  std::string body = R"({"errcd":0})";
  std::string contentType = "application/json";

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<Hit> hits_;
};

class NetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(settings_.LoadFile(kelvo::DeploySettings::PathInContent(KELVO_SOURCE_DIR "/content"), &error))
        << error;
    // Process id and test name keep tests running in parallel out of each other's data.
    dir_ = std::filesystem::temp_directory_path() /
           ("kelvo_net_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    kelvo::server::ServerOptions opt;
    opt.port = 0;
    opt.dataDir = dir_.string();
    opt.settings = settings_;
    server_ = std::make_unique<kelvo::server::GameServer>(opt);
    server_->Start();

    engine_.AddSubsystem<engine::NetSubsystem>();
    auto* go = engine::GameObject::Create("AppManager");
    web_ = go->AddComponent<kelvo::MyWebRequest>();
    web_->KeyForHashHead = settings_.hashHead;
    web_->KeyForHashTail = settings_.hashTail;
    web_->fallbackAppSVURL = server_->ApiURL();
  }
  void TearDown() override {
    engine::HttpClient::Instance().Shutdown();
    // The server goes before its data folder is removed.
    server_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Runs frames (as the game does) until pred() holds or `seconds` of real time passed.
  bool Frames(const std::function<bool()>& pred, double seconds = 10.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // pred runs once before each frame, so a condition that already holds costs no frame, and a
    // pred may count frames itself.
    while (!pred()) {
      if (std::chrono::steady_clock::now() > until) return false;
      // Game time advances a fixed 1/60 s per pass, while the time limit is in real time.
      engine_.Step(1.0f / 60.0f);
      engine::HttpClient::Instance().WaitForCompletion(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Calls `start` with a callback and runs frames until it was called; the reply or nothing.
  struct Outcome {
    bool called = false;
    bool hasReply = false;
    kelvo::WebRequestData reply;
  };
  Outcome Run(const std::function<void(kelvo::WebRequestCallback)>& start, double seconds = 10.0) {
    // Shared with the callback, which may still run after a timeout has made Run return.
    auto out = std::make_shared<Outcome>();
    start([out](const kelvo::WebRequestData* r) {
      out->called = true;
      out->hasReply = r != nullptr;
      if (r) out->reply = *r;
    });
    EXPECT_TRUE(Frames([&] { return out->called; }, seconds)) << "callback never ran";
    return *out;
  }

  std::string NewUser() {
    auto o = Run([&](auto cb) { web_->GetNewUserID(cb); });
    EXPECT_TRUE(o.hasReply);
    EXPECT_EQ(o.reply.errcd, 0);
    return o.reply.userid;
  }

  engine::Engine engine_;
  kelvo::DeploySettings settings_;
  std::filesystem::path dir_;
  std::unique_ptr<kelvo::server::GameServer> server_;
  kelvo::MyWebRequest* web_ = nullptr;
};
