// The shipped database inside an application package: copied out through the web loader.
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../startup/StartupHarness.h"
#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened comes back as an empty string, not as an error, so comparing it
// with non-empty shipped bytes also fails when a copy was not made.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Serves /pkg/ldata; fails the first `failures` requests with status 500.
class PackageServer {
 public:
  // With failures = 1 the first request sees the counter at 1, takes it to 0 and gets the 500; the
  // next one sees 0 and gets the file. The counter keeps falling below zero after that, which
  // still means success.
  explicit PackageServer(int failures = 0) : failuresLeft_(failures) {
    shipped_ = ReadAll(std::string(KELVO_SOURCE_DIR) + "/content/db/ldata");
    server_.Get("/pkg/ldata", [this](const httplib::Request&, httplib::Response& res) {
      // Counted before the outcome is chosen, so failed requests are part of the total that the
      // tests compare.
      ++requests;
      // One step, so two copies asking at once cannot both take the last failure.
      if (failuresLeft_.fetch_sub(1) > 0) {
        res.status = 500;
        return;
      }
      res.set_content(shipped_, "application/octet-stream");
    });
    // Binding comes before the thread starts, so the port is known here and Folder() can build its
    // address without waiting for the thread.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The listening call blocks its thread until stop(), so join() has to come after it; the handler
  // uses members of this object, which must outlive the thread.
  ~PackageServer() {
    engine::HttpClient::Instance().Shutdown();  // drops kept-alive connections
    server_.stop();
    thread_.join();
  }
  std::string Folder() const { return "http://127.0.0.1:" + std::to_string(port_) + "/pkg"; }
  const std::string& shipped() const { return shipped_; }
  std::atomic<int> requests{0};

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> failuresLeft_;
  std::string shipped_;
};

TEST(StartupPackageCopy, FirstLaunchCopiesTheShippedFileToBothTargetsBeforeTheBaseScene) {
  PackageServer server;
  test::StartupHarness h(server.Folder());
  h.Launch();
  EXPECT_FALSE(StartupInitializer::IsInitialized);
  ASSERT_TRUE(h.RunUntilBaseSceneWithNetwork(3000));
  EXPECT_TRUE(StartupInitializer::IsInitialized);
  // One request for each of the two targets: the file is fetched twice, not fetched once and
  // duplicated on disk.
  EXPECT_EQ(server.requests, 2);
  EXPECT_EQ(ReadAll(h.File("ldata")), server.shipped());
  EXPECT_EQ(ReadAll(h.File("pdata")), server.shipped());
}

TEST(StartupPackageCopy, OnlyPlayerFileMissingStillRunsBothCopies) {
  PackageServer server;
  test::StartupHarness h(server.Folder());
  std::ofstream(h.File("ldata")) << "old log database";
  h.Launch();
  ASSERT_TRUE(h.RunUntilBaseSceneWithNetwork(3000));
  EXPECT_EQ(ReadAll(h.File("pdata")), server.shipped());
  EXPECT_GE(server.requests, 1);
}

TEST(StartupPackageCopy, FailedCopyIsRetriedThenStartUpGoesOn) {
  {
    PackageServer server(1);  // the first request fails, the retry succeeds
    test::StartupHarness h(server.Folder());
    h.Launch();
    ASSERT_TRUE(h.RunUntilBaseSceneWithNetwork(3000));
    // Two copies plus one repeat of the request that failed make 3. Which of the two copies meets
    // the failure does not matter.
    EXPECT_EQ(server.requests, 3);
    EXPECT_EQ(ReadAll(h.File("ldata")), server.shipped());
    EXPECT_EQ(ReadAll(h.File("pdata")), server.shipped());
  }
  {
    // The budget of failures is far above the number of requests both copies can make, so no retry
    // gets through.
    PackageServer server(1000);  // never succeeds
    test::StartupHarness h(server.Folder());
    const std::string logFile = h.File("log.txt");
    engine::log::SetLogFile(logFile);
    h.Launch();
    ASSERT_TRUE(h.RunUntilBaseSceneWithNetwork(5000));  // 1 s + 2 s of retries, then on
    engine::log::SetLogFile("");
    // Each of the two copies makes its first request and then kCopyRetries more before giving up.
    EXPECT_EQ(server.requests, 2 * (1 + StartupInitializer::kCopyRetries));
    EXPECT_FALSE(fs::exists(h.File("pdata")));  // nothing half-written; the database layer creates it
    EXPECT_NE(ReadAll(logFile).find("StartupInitializer SendWebRequest ERROR:"), std::string::npos);
  }
}

}  // namespace
}  // namespace kelvo
