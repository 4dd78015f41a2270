/*
 * Each test starts a GameServer in its own process and talks to it over real HTTP. SetUp builds an
 * empty folder named after the process id and the test, loads the signing settings and then starts
 * the server, which needs both. Call signs a form and hands it to PostRaw, which opens a client on
 * the server's current port, so requests keep working after a restart. Tests move time by changing
 * now_, which the server reads through a callback.
 */
#pragma once
// A kelvo-server in-process on a free port with its own data folder and a settable clock.
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "server/kelvo-server/GameServer.h"

class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kelvo_server_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "content");
    std::ofstream(dir_ / "content" / "course_0.txt") << "Q291cnNlTGluZTE=\nQ291cnNlTGluZTI=\n";
    std::string error;
    ASSERT_TRUE(settings_.LoadFile(kelvo::DeploySettings::PathInContent(KELVO_SOURCE_DIR "/content"), &error))
        << error;
    StartServer();
  }
  void TearDown() override {
    // The server goes first, so that nothing still uses the folder when it is deleted.
    server_.reset();
    std::filesystem::remove_all(dir_);
  }

  void StartServer() {
    kelvo::server::ServerOptions opt;
    opt.port = 0;
    opt.dataDir = dir_.string();
    opt.settings = settings_;
    opt.contentDir = (dir_ / "content").string();
    opt.now = [this] { return now_.load(); };
    // Runs after the defaults are filled in, so a test can override any of them.
    if (configure_) configure_(opt);
    server_ = std::make_unique<kelvo::server::GameServer>(opt);
    server_->Start();
  }
  void RestartServer() {
    // The old server must be gone before StartServer, which builds the new one before it assigns
    // server_; both would otherwise have the same data folder open.
    server_.reset();
    StartServer();
  }

  // Posts a signed request as the game does and returns the reply object.
  nlohmann::json Call(const std::string& endpoint, kelvo::server::FormFields fields) {
    const auto signedFields = kelvo::server::SignFields(std::move(fields), settings_, kelvo::server::NewNonce());
    return PostRaw(endpoint, kelvo::server::EncodeForm(signedFields));
  }
  nlohmann::json PostRaw(const std::string& endpoint, const std::string& body, int* status = nullptr) {
    httplib::Client cli("127.0.0.1", server_->port());
    auto res = cli.Post(("/kelvo/api/" + endpoint).c_str(), body, "application/x-www-form-urlencoded");
    if (!res) {
      ADD_FAILURE() << "no reply from " << endpoint;
      return {};
    }
    if (status) *status = res->status;
    return nlohmann::json::parse(res->body, nullptr, false);
  }
  std::string NewUser(const std::string& os = "Linux") {
    auto r = Call("newuid.php", {{"os", os}, {"dvname", "desktop"}, {"lang_jp", "2"}});
    EXPECT_EQ(r.value("errcd", -1), 0);
    return r.value("userid", std::string());
  }

  std::filesystem::path dir_;
  kelvo::DeploySettings settings_;
  std::atomic<std::int64_t> now_{1'800'000'000};  // 2027-01-15
  std::unique_ptr<kelvo::server::GameServer> server_;
  std::function<void(kelvo::server::ServerOptions&)> configure_;  // before RestartServer()
};
