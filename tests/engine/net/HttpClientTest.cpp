// HttpClient against a real cpp-httplib server on 127.0.0.1.
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/net/HttpClient.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct Received {
  std::string body;
  std::string contentType;
  std::multimap<std::string, std::string> params;
};

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        received_ = Received{req.body, req.get_header_value("Content-Type"), {}};
        for (auto& [k, v] : req.params) received_->params.emplace(k, v);
      }
      res.set_content("{\"ok\":1}", "application/json");
    });
    server_.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
      const int ms = std::stoi(req.get_param_value("ms"));
      for (int waited = 0; waited < ms && !stopping_; waited += 10) {
        std::this_thread::sleep_for(10ms);
      }
      res.set_content("late", "text/plain");
    });
    server_.Get("/big", [](const httplib::Request& req, httplib::Response& res) {
      const auto n = static_cast<std::size_t>(std::stoul(req.get_param_value("n")));
      if (req.has_param("chunked")) {
        // No Content-Length: the cap must hold while the body streams in.
        res.set_chunked_content_provider("application/octet-stream",
                                         [n, sent = std::size_t{0}](size_t, httplib::DataSink& sink) mutable {
                                           if (sent >= n) {
                                             sink.done();
                                             return true;
                                           }
                                           const std::string part(std::min<std::size_t>(256, n - sent), 'x');
                                           sent += part.size();
                                           return sink.write(part.data(), part.size());
                                         });
      } else {
        res.set_content(std::string(n, 'x'), "application/octet-stream");
      }
    });
    server_.Get("/status", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.get_param_value("code"));
      res.set_content("{\"errcd\":0}", "application/json");
    });
    server_.Get("/file", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("track bytes", "audio/ogg");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is ignored until the listener runs: a quick test must not tear down before it.
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    dir_ = fs::temp_directory_path() / ("kelvo_http_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  void TearDown() override {
    client_.Shutdown();
    stopping_ = true;
    server_.stop();
    if (thread_.joinable()) thread_.join();
    fs::remove_all(dir_);
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Polls (as the frame loop does) until the callback ran or 10 s passed.
  engine::HttpResponse Await(std::optional<engine::HttpResponse>& slot) {
    for (int i = 0; i < 1000 && !slot; ++i) {
      client_.WaitForCompletion(10ms);
      client_.Poll();
    }
    EXPECT_TRUE(slot.has_value()) << "no completion";
    return slot.value_or(engine::HttpResponse{});
  }

  engine::HttpCallback Into(std::optional<engine::HttpResponse>& slot) {
    return [&slot](const engine::HttpResponse& r) { slot = r; };
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::optional<Received> received_;
  engine::HttpClient client_;
  fs::path dir_;
};

TEST_F(HttpClientTest, PostFormKeepsFieldOrderAndEncodesUtf8) {
  std::optional<engine::HttpResponse> r;
  engine::HttpFields fields = {{"b", "2"}, {"a", "x y&z=\xC3\xBC+"}, {"b", ""}, {"ck", "~*"}};
  client_.PostForm(Url("/echo"), fields, 5s, Into(r));
  auto res = Await(r);
  EXPECT_TRUE(res.ok()) << res.error;
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, "{\"ok\":1}");
  std::lock_guard lock(mutex_);
  ASSERT_TRUE(received_);
  // Duplicate keys are sent as they are, in list order; the last field stays last.
  EXPECT_EQ(received_->body, "b=2&a=x+y%26z%3D%C3%BC%2B&b=&ck=%7E*");
  EXPECT_EQ(received_->contentType, "application/x-www-form-urlencoded");
  // The server's own form decoder gets the original texts back.
  auto range = received_->params.equal_range("a");
  ASSERT_NE(range.first, range.second);
  EXPECT_EQ(range.first->second, "x y&z=\xC3\xBC+");
  EXPECT_EQ(received_->params.count("b"), 2u);
}

TEST_F(HttpClientTest, CallbackRunsOnlyInsidePollOnTheCallingThread) {
  std::atomic<int> calls{0};
  std::thread::id callbackThread;
  client_.Get(Url("/file"), 5s, [&](const engine::HttpResponse& r) {
    EXPECT_TRUE(r.ok());
    callbackThread = std::this_thread::get_id();
    ++calls;
  });
  EXPECT_EQ(client_.Pending(), 1u);
  ASSERT_TRUE(client_.WaitForCompletion(10s));
  // The transfer is finished, but nothing runs until the frame polls.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(client_.Poll(), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  EXPECT_EQ(client_.Poll(), 0);
  EXPECT_EQ(client_.Pending(), 0u);
}

TEST_F(HttpClientTest, TimeOutEndsTheTransfer) {
  std::optional<engine::HttpResponse> r;
  client_.Get(Url("/slow?ms=3000"), 250ms, Into(r));
  auto res = Await(r);
  EXPECT_FALSE(res.ok());
  EXPECT_TRUE(res.timedOut);
  EXPECT_FALSE(res.error.empty());
}

TEST_F(HttpClientTest, ReplySizeCap) {
  client_.SetMaxReplyBytes(1000);
  struct Case {
    std::string path;
    bool ok;
  } cases[] = {
      {"/big?n=1000", true},           {"/big?n=1001", false},
      {"/big?n=1000&chunked=1", true}, {"/big?n=5000&chunked=1", false},
  };
  for (const auto& c : cases) {
    std::optional<engine::HttpResponse> r;
    client_.Get(Url(c.path), 5s, Into(r));
    auto res = Await(r);
    EXPECT_EQ(res.ok(), c.ok) << c.path << " " << res.error;
    EXPECT_EQ(res.tooLarge, !c.ok) << c.path;
    if (c.ok) {
      EXPECT_EQ(res.body.size(), 1000u);
    }
  }
}

TEST_F(HttpClientTest, HttpErrorStatusIsNotOkButKeepsTheBody) {
  std::optional<engine::HttpResponse> r;
  client_.Get(Url("/status?code=500"), 5s, Into(r));
  auto res = Await(r);
  EXPECT_FALSE(res.ok());
  EXPECT_EQ(res.status, 500);
  EXPECT_TRUE(res.error.empty());
  EXPECT_EQ(res.body, "{\"errcd\":0}");
}

TEST_F(HttpClientTest, ConnectionFailuresAndForbiddenSchemes) {
  // A port nobody listens on: bind a free one and close it again.
  int freePort = 0;
  {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    freePort = ntohs(addr.sin_port);
    ::close(fd);
  }
  for (std::string url : {"http://127.0.0.1:" + std::to_string(freePort) + "/x",
                          std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/x"),
                          std::string("not a url")}) {
    std::optional<engine::HttpResponse> r;
    client_.Get(url, 2s, Into(r));
    auto res = Await(r);
    EXPECT_FALSE(res.ok()) << url;
    EXPECT_FALSE(res.error.empty()) << url;
    EXPECT_EQ(res.status, 0) << url;
  }
}

TEST_F(HttpClientTest, DownloadWritesTheFileOnlyOnSuccess) {
  const fs::path target = dir_ / "music" / "w1.ogg";
  std::optional<engine::HttpResponse> r;
  client_.Download(Url("/file"), target.string(), 5s, Into(r));
  auto res = Await(r);
  ASSERT_TRUE(res.ok()) << res.error;
  EXPECT_EQ(res.path, target.string());
  std::ifstream in(target);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "track bytes");

  // A failing download (error status, or cut by the size cap) leaves the old file untouched
  // and no partial file behind.
  client_.SetMaxDownloadBytes(4);
  for (std::string path : {"/status?code=404", "/file"}) {
    std::optional<engine::HttpResponse> r2;
    client_.Download(Url(path), target.string(), 5s, Into(r2));
    auto res2 = Await(r2);
    EXPECT_FALSE(res2.ok()) << path;
    EXPECT_TRUE(res2.path.empty());
  }
  std::ifstream again(target);
  std::stringstream ss2;
  ss2 << again.rdbuf();
  EXPECT_EQ(ss2.str(), "track bytes");
  int files = 0;
  for (auto& e : fs::directory_iterator(target.parent_path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(HttpClientTest, CancelledRequestNeverCallsBack) {
  int calls = 0;
  auto slow = client_.Get(Url("/slow?ms=400"), 5s, [&](const engine::HttpResponse&) { ++calls; });
  // A finished request cancelled before the frame polls is dropped too.
  auto fast = client_.Get(Url("/file"), 5s, [&](const engine::HttpResponse&) { ++calls; });
  ASSERT_TRUE(client_.WaitForCompletion(5s));
  client_.Cancel(fast);
  client_.Cancel(slow);
  EXPECT_EQ(client_.Pending(), 0u);
  std::optional<engine::HttpResponse> r;
  client_.Get(Url("/slow?ms=600"), 5s, Into(r));  // outlives the cancelled one
  Await(r);
  EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, ManyRequestsWaitAtOnce) {
  std::vector<std::optional<engine::HttpResponse>> slots(8);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    client_.Get(Url(i % 2 ? "/slow?ms=200" : "/file"), 5s, Into(slots[i]));
  }
  for (int i = 0; i < 1000; ++i) {
    client_.WaitForCompletion(10ms);
    client_.Poll();
    if (std::all_of(slots.begin(), slots.end(), [](auto& s) { return s.has_value(); })) break;
  }
  for (auto& s : slots) {
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->ok());
  }
}

TEST_F(HttpClientTest, HttpsRejectsAnUntrustedCertificate) {
  const fs::path key = dir_ / "key.pem", cert = dir_ / "cert.pem";
  const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                          key.string() + " -out " + cert.string() + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "openssl command not available";
  httplib::SSLServer tls(cert.c_str(), key.c_str());
  ASSERT_TRUE(tls.is_valid());
  tls.Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
  const int port = tls.bind_to_any_port("127.0.0.1");
  std::thread t([&] { tls.listen_after_bind(); });
  while (!tls.is_running()) std::this_thread::sleep_for(1ms);
  std::optional<engine::HttpResponse> r;
  client_.Get("https://127.0.0.1:" + std::to_string(port) + "/x", 5s, Into(r));
  auto res = Await(r);
  tls.stop();
  t.join();
  EXPECT_FALSE(res.ok());
  EXPECT_NE(res.body, "secret");
  EXPECT_FALSE(res.error.empty());
}

}  // namespace
