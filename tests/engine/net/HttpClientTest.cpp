// HttpClient against a real cpp-httplib server on 127.0.0.1, and against a raw socket server
// that answers with scripted bytes (replies no well-behaved server library would send).
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/net/HttpClient.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Copy of what the /echo handler saw. It is written on a server thread and read by the test under
// mutex_. params is a multimap so that repeated keys survive.
struct Received {
  std::string body;
  std::string contentType;
  std::multimap<std::string, std::string> params;
};

// Fixture with its own server, port, client and scratch directory for each test. The server's
// handlers run on server threads, while the client's callbacks run on the test thread inside
// Poll(), so state shared with handlers needs mutex_ or an atomic and the result slots do not.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // The lock ends before the reply is set, and the reply goes out after the handler returns,
        // so received_ is filled by the time a client can see the answer.
        std::lock_guard lock(mutex_);
        received_ = Received{req.body, req.get_header_value("Content-Type"), {}};
        for (auto& [k, v] : req.params) received_->params.emplace(k, v);
      }
      res.set_content("{\"ok\":1}", "application/json");
    });
    // Replies after about ms milliseconds, or earlier when TearDown sets stopping_. One long sleep
    // instead of 10 ms slices would hold up the join in TearDown for the rest of the delay.
    server_.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
      const int ms = std::stoi(req.get_param_value("ms"));
      for (int waited = 0; waited < ms && !stopping_; waited += 10) {
        std::this_thread::sleep_for(10ms);
      }
      res.set_content("late", "text/plain");
    });
    server_.Get("/big", [](const httplib::Request& req, httplib::Response& res) {
      // n is the exact body size in bytes, in both the fixed-length and the chunked form.
      const auto n = static_cast<std::size_t>(std::stoul(req.get_param_value("n")));
      if (req.has_param("chunked")) {
        // No Content-Length: the cap must hold while the body streams in.
        res.set_chunked_content_provider("application/octet-stream",
                                         [n, sent = std::size_t{0}](size_t, httplib::DataSink& sink) mutable {
                                           // sent lives in the mutable lambda and carries over
                                           // between calls. With n=1000 the calls write 256, 256,
                                           // 256 and 232 bytes, and the fifth call finds sent == n
                                           // and ends the stream.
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
    // The client's side of the connection: equal on requests that shared one.
    server_.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::to_string(req.remote_port), "text/plain");
    });
    server_.Post("/port", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::to_string(req.remote_port), "text/plain");
    });
    server_.Get("/redir", [](const httplib::Request& req, httplib::Response& res) {
      // Without a code parameter the reply is a 302.
      res.status = req.has_param("code") ? std::stoi(req.get_param_value("code")) : 302;
      // The server has already percent-decoded the parameter once, so a "%3F" in `to` reaches the
      // Location header as "?".
      res.set_header("Location", req.get_param_value("to"));
      res.set_content("moved", "text/plain");
    });
    server_.Post("/redir", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "/file");
      res.set_content("moved", "text/plain");
    });
    server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      // A relative location: resolved against /loop it names /loop again, so following it never
      // reaches a final reply.
      res.set_header("Location", "loop");
    });
    // Binding happens before the thread starts so that port_ is known when the first Url() is
    // built. The system picks a free port, which lets several test processes run side by side.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is ignored until the listener runs: a quick test must not tear down before it.
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    // The process id and the test name keep parallel runs out of each other's directory.
    dir_ = fs::temp_directory_path() / ("kelvo_http_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process that had the same id may have left files here, and tests that count files need an
    // empty start.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  void TearDown() override {
    // The order matters: the client lets go of its connections first, then stopping_ releases any
    // /slow handler, and then the server is stopped. listen_after_bind() returns after its
    // handlers have, so a join without stopping_ would wait for them to sleep their time out.
    client_.Shutdown();
    stopping_ = true;
    server_.stop();
    // gtest runs TearDown even after a fatal failure in SetUp, and then the thread may never have
    // been started.
    if (thread_.joinable()) thread_.join();
    fs::remove_all(dir_);
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Polls (as the frame loop does) until the callback ran or 10 s passed.
  engine::HttpResponse Await(std::optional<engine::HttpResponse>& slot) {
    // The slot is filled by the callback inside Poll() on this same thread, so it can be tested
    // here without a lock. 1000 rounds of at most 10 ms make up the limit.
    for (int i = 0; i < 1000 && !slot; ++i) {
      client_.WaitForCompletion(10ms);
      client_.Poll();
    }
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns one. The empty response below lets the caller carry on and report its own
    // failures.
    EXPECT_TRUE(slot.has_value()) << "no completion";
    return slot.value_or(engine::HttpResponse{});
  }

  // The returned callback holds a reference to slot, so the slot must stay at the same address
  // until the request has completed, been cancelled or the client has been shut down.
  engine::HttpCallback Into(std::optional<engine::HttpResponse>& slot) {
    return [&slot](const engine::HttpResponse& r) { slot = r; };
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // Set by the test thread and read by handler threads while they sleep.
  std::atomic<bool> stopping_{false};
  // Guards received_.
  std::mutex mutex_;
  std::optional<Received> received_;
  engine::HttpClient client_;
  fs::path dir_;
};

TEST_F(HttpClientTest, PostFormKeepsFieldOrderAndEncodesUtf8) {
  std::optional<engine::HttpResponse> r;
  // Covers the encoder's distinct cases: a space becomes "+", a real "+" becomes %2B, "&" and "="
  // become %26 and %3D, the two UTF-8 bytes C3 BC become %C3%BC, "~" becomes %7E and "*" stays.
  // The second "b" has an empty value and must still be sent as "b=".
  engine::HttpFields fields = {{"b", "2"}, {"a", "x y&z=\xC3\xBC+"}, {"b", ""}, {"ck", "~*"}};
  client_.PostForm(Url("/echo"), fields, 5s, Into(r));
  auto res = Await(r);
  EXPECT_TRUE(res.ok()) << res.error;
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, "{\"ok\":1}");
  // The handler wrote received_ on another thread, so it is read under the same lock even though
  // the reply has already arrived.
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
  // Atomic so that the count can still be read properly if a callback were to run on another
  // thread, which is what this test would have to detect.
  std::atomic<int> calls{0};
  std::thread::id callbackThread;
  client_.Get(Url("/file"), 5s, [&](const engine::HttpResponse& r) {
    EXPECT_TRUE(r.ok());
    callbackThread = std::this_thread::get_id();
    ++calls;
  });
  // A request counts as pending from Get() until Poll() has delivered it, not just until its
  // transfer ends.
  EXPECT_EQ(client_.Pending(), 1u);
  // Waiting reports that a transfer has finished but does not deliver it; delivery is left to
  // Poll().
  ASSERT_TRUE(client_.WaitForCompletion(10s));
  // The transfer is finished, but nothing runs until the frame polls.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(calls, 0);
  // Poll() returns the number of callbacks it ran: 1 here, and 0 on the next call because a
  // completion is delivered once.
  EXPECT_EQ(client_.Poll(), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  EXPECT_EQ(client_.Poll(), 0);
  EXPECT_EQ(client_.Pending(), 0u);
}

TEST_F(HttpClientTest, TimeOutEndsTheTransfer) {
  std::optional<engine::HttpResponse> r;
  // The handler would need 3 s against a limit of 250 ms, so the reply cannot win the race.
  // TearDown cuts the handler short, and the test does not pay for the full 3 s.
  client_.Get(Url("/slow?ms=3000"), 250ms, Into(r));
  auto res = Await(r);
  EXPECT_FALSE(res.ok());
  EXPECT_TRUE(res.timedOut);
  EXPECT_FALSE(res.error.empty());
}

TEST_F(HttpClientTest, ReplySizeCap) {
  // The cap is inclusive: 1000 bytes pass and 1001 fail. In the fixed-length cases the size is
  // announced in the head. In the chunked case of 5000 it has to be counted on arrival, and the
  // fourth 256-byte part brings the total to 1024 and over the cap.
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
    // tooLarge tells this failure apart from others, and it must stay false for the replies that
    // fit.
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
  // error stays empty because the exchange itself worked. A caller can thus tell a server's error
  // status, which has a status and a body, from a failed transfer, which has an error text.
  EXPECT_TRUE(res.error.empty());
  EXPECT_EQ(res.body, "{\"errcd\":0}");
}

TEST_F(HttpClientTest, ConnectionFailuresAndForbiddenSchemes) {
  // A port nobody listens on: bind a free one and close it again.
  int freePort = 0;
  {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the system for a free one; getsockname()
    // then tells which it chose.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    freePort = ntohs(addr.sin_port);
    ::close(fd);
  }
  // The first URL fails when connecting and the other three are refused for their scheme or form.
  // All four report through the callback in Poll() like any other result.
  for (std::string url : {"http://127.0.0.1:" + std::to_string(freePort) + "/x",
                          std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/x"),
                          std::string("not a url")}) {
    std::optional<engine::HttpResponse> r;
    client_.Get(url, 2s, Into(r));
    auto res = Await(r);
    EXPECT_FALSE(res.ok()) << url;
    EXPECT_FALSE(res.error.empty()) << url;
    // Status 0 means that no reply head was read.
    EXPECT_EQ(res.status, 0) << url;
  }
}

TEST_F(HttpClientTest, DownloadWritesTheFileOnlyOnSuccess) {
  // The "music" directory does not exist yet, so the download has to create it.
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
  // /file answers 200 with 11 bytes, so the cap of 4 is the one thing that can make it fail. The
  // other path fails by its status as well.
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
  // Counts what lies beside the target: just w1.ogg may be there, so a leftover temporary file in
  // this directory would make the count 2.
  int files = 0;
  for (auto& e : fs::directory_iterator(target.parent_path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(HttpClientTest, CancelledRequestNeverCallsBack) {
  // A plain int is enough, as callbacks run on this thread inside Poll().
  int calls = 0;
  auto slow = client_.Get(Url("/slow?ms=400"), 5s, [&](const engine::HttpResponse&) { ++calls; });
  // A finished request cancelled before the frame polls is dropped too.
  auto fast = client_.Get(Url("/file"), 5s, [&](const engine::HttpResponse&) { ++calls; });
  // Returns once the fast request has finished. The slow one needs at least 400 ms and is normally
  // still in flight, so the two cancels below meet a finished and a running request.
  ASSERT_TRUE(client_.WaitForCompletion(5s));
  client_.Cancel(fast);
  client_.Cancel(slow);
  // Cancelling takes a request out of the count at once, without a Poll() in between.
  EXPECT_EQ(client_.Pending(), 0u);
  std::optional<engine::HttpResponse> r;
  client_.Get(Url("/slow?ms=600"), 5s, Into(r));  // outlives the cancelled one
  // Polling for 600 ms goes past the moment when the cancelled 400 ms reply would have arrived, so
  // a late callback would show up in calls.
  Await(r);
  EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, ManyRequestsWaitAtOnce) {
  // The vector gets its full size up front because the callbacks keep references to its elements,
  // which growing it would invalidate.
  std::vector<std::optional<engine::HttpResponse>> slots(8);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Odd indexes ask for the slow path and even ones for the quick one, so completions arrive out
    // of the order in which the requests were made.
    client_.Get(Url(i % 2 ? "/slow?ms=200" : "/file"), 5s, Into(slots[i]));
  }
  for (int i = 0; i < 1000; ++i) {
    client_.WaitForCompletion(10ms);
    client_.Poll();
    // One Poll() may deliver several completions or none, so the loop checks all slots instead of
    // counting rounds.
    if (std::all_of(slots.begin(), slots.end(), [](auto& s) { return s.has_value(); })) break;
  }
  for (auto& s : slots) {
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->ok());
  }
}

TEST_F(HttpClientTest, HttpsRejectsAnUntrustedCertificate) {
  // The certificate signs itself and is in no trust store, so checking its chain has to fail
  // although its name matches the address.
  const fs::path key = dir_ / "key.pem", cert = dir_ / "cert.pem";
  const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                          key.string() + " -out " + cert.string() + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "openssl command not available";
  httplib::SSLServer tls(cert.c_str(), key.c_str());
  // This assertion comes before the thread is started: returning from the test with a joinable
  // std::thread would end the process.
  ASSERT_TRUE(tls.is_valid());
  tls.Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
  const int port = tls.bind_to_any_port("127.0.0.1");
  std::thread t([&] { tls.listen_after_bind(); });
  while (!tls.is_running()) std::this_thread::sleep_for(1ms);
  std::optional<engine::HttpResponse> r;
  client_.Get("https://127.0.0.1:" + std::to_string(port) + "/x", 5s, Into(r));
  auto res = Await(r);
  // The server is stopped and joined before the results are checked, and nothing between the start
  // of the thread and its join may leave the function.
  tls.stop();
  t.join();
  EXPECT_FALSE(res.ok());
  EXPECT_NE(res.body, "secret");
  EXPECT_FALSE(res.error.empty());
}

// Sends requests 0, 2 and 4 as GET and 1 and 3 as POST, each after the last has completed, so an
// idle connection is there to take over. The client's port, as the server sees it, identifies the
// connection.
TEST_F(HttpClientTest, KeptAliveConnectionCarriesTheNextRequests) {
  std::string firstPort;
  for (int i = 0; i < 5; ++i) {
    std::optional<engine::HttpResponse> r;
    if (i % 2) {
      client_.PostForm(Url("/port"), {{"i", std::to_string(i)}}, 5s, Into(r));
    } else {
      client_.Get(Url("/port"), 5s, Into(r));
    }
    auto res = Await(r);
    ASSERT_TRUE(res.ok()) << res.error;
    if (i == 0) firstPort = res.body;
    EXPECT_EQ(res.body, firstPort) << "request " << i << " came on another connection";
  }
}

TEST_F(HttpClientTest, RedirectsAreFollowedForGetsWithinHttpAndHttps) {
  const std::string self = "http://127.0.0.1:" + std::to_string(port_);
  // Rows with ok false are redirects the client must not follow. They keep the redirect's own
  // status, 302, and errorHas is a piece of text the error must contain. The row with
  // "/redir%3Fto%3D/file" is a chain of two: decoding turns its Location into "/redir?to=/file",
  // which redirects again to /file.
  struct Case {
    std::string path;
    bool ok;
    int status;
    std::string body;
    std::string errorHas;
  } cases[] = {
      {"/redir?to=/file", true, 200, "track bytes", ""},
      {"/redir?code=301&to=file", true, 200, "track bytes", ""},
      {"/redir?code=307&to=" + self + "/redir%3Fto%3D/file", true, 200, "track bytes", ""},
      {"/redir?code=308&to=//127.0.0.1:" + std::to_string(port_) + "/file", true, 200, "track bytes", ""},
      {"/redir?to=ftp://127.0.0.1/x", false, 302, "", "ftp"},
      {"/redir?to=file:///etc/passwd", false, 302, "", "file"},
      {"/loop", false, 302, "", "redirects"},
  };
  for (const auto& c : cases) {
    std::optional<engine::HttpResponse> r;
    client_.Get(Url(c.path), 5s, Into(r));
    auto res = Await(r);
    EXPECT_EQ(res.ok(), c.ok) << c.path << " " << res.error;
    EXPECT_EQ(res.status, c.status) << c.path;
    if (c.ok) {
      EXPECT_EQ(res.body, c.body) << c.path;
    } else {
      EXPECT_NE(res.error.find(c.errorHas), std::string::npos) << c.path << ": " << res.error;
    }
  }

  // A form post is never sent on to where a redirect points: its reply is the redirect.
  std::optional<engine::HttpResponse> post;
  // The server's /redir for POST points to /file, so a client that followed it would come back
  // with "track bytes" instead of "moved".
  client_.PostForm(Url("/redir"), {{"a", "1"}}, 5s, Into(post));
  auto res = Await(post);
  EXPECT_EQ(res.status, 302);
  EXPECT_EQ(res.body, "moved");

  // Downloads follow redirects too.
  const fs::path target = dir_ / "via-redirect.ogg";
  std::optional<engine::HttpResponse> dl;
  client_.Download(Url("/redir?to=/file"), target.string(), 5s, Into(dl));
  ASSERT_TRUE(Await(dl).ok());
  std::ifstream in(target);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "track bytes");
}

// A TCP server on 127.0.0.1 that answers each request it reads with the bytes its script
// gives, then closes the connection, keeps it for the next request, or stalls (sends nothing
// more) until the server stops. At most 32 connections, each waits at most 10 s for a byte.
class ScriptedServer {
 public:
  // What happens to the connection after a reply. KeepOpen goes back to reading the next request
  // on it, and Stall leaves it open but silent, so that a client has to rely on its own time
  // limit.
  enum class After { Close, KeepOpen, Stall };
  struct Reply {
    std::string bytes;
    After after = After::Close;
  };
  // connection: 0 for the first accepted; request: 0 for a connection's first.
  using Script = std::function<Reply(const std::string& head, int connection, int request)>;

  // Everything the acceptor thread uses, the listening socket and the stop pipe, is set up before
  // the thread starts as the last step. Failures are recorded with ADD_FAILURE because ASSERT
  // cannot be used in a constructor.
  explicit ScriptedServer(Script script) : script_(std::move(script)) {
    // SOCK_CLOEXEC keeps the socket out of programs the test process starts, where an inherited
    // copy would hold the port open.
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 16) != 0) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1";
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (::pipe(stop_) != 0) ADD_FAILURE() << "pipe";
    acceptor_ = std::thread([this] { Accept(); });
  }

  ~ScriptedServer() {
    // The byte is never read, so the pipe stays readable and one write wakes every thread that
    // waits now or later.
    [[maybe_unused]] const auto n = ::write(stop_[1], "x", 1);
    // The acceptor goes first because it is the thread that appends to serving_; after its join
    // the vector no longer changes and can be walked without a lock. The descriptors are closed
    // last, when no thread polls them any more.
    acceptor_.join();
    for (auto& t : serving_) t.join();
    ::close(listen_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }
  int connections() const { return accepted_; }
  // Returns a copy made under the lock, since serving threads may still be adding to the list.
  std::vector<std::string> heads() const {
    std::lock_guard lock(mutex_);
    return heads_;
  }

 private:
  // Waits until fd is readable; false when the server stops or 10 s passed.
  bool WaitFor(int fd) {
    // The stop pipe comes first and is always watched. A negative fd leaves just the pipe, so that
    // such a call ends when the server stops or after 10 s, and returns false.
    pollfd p[2] = {{stop_[0], POLLIN, 0}, {fd, POLLIN, 0}};
    const int n = ::poll(p, fd >= 0 ? 2 : 1, 10000);
    // If both are readable, stopping wins. Any event on fd counts, including a hang-up, and the
    // recv() or accept4() that follows finds out which it was.
    return n > 0 && !p[0].revents && p[1].revents;
  }

  void Accept() {
    // Ends when the server stops, and also after 10 s without a new connection, so a test has to
    // connect within that time.
    while (WaitFor(listen_)) {
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // Connections over the limit are closed at once and not counted. The check and the increment
      // below need no lock, as this thread alone changes accepted_.
      if (accepted_ >= 32) {
        ::close(fd);
        continue;
      }
      const int index = accepted_++;
      // fd and index are captured by value because the loop goes on to the next connection. The
      // new thread owns fd and closes it however Serve() returns.
      serving_.emplace_back([this, fd, index] {
        Serve(fd, index);
        ::close(fd);
      });
    }
  }

  // Handles one connection. `in` outlives a single request, so bytes of the next request that
  // arrive early are kept for the next round. Returning from here closes the connection.
  void Serve(int fd, int connection) {
    std::string in;
    auto readMore = [&] {
      char buf[4096];
      // False covers a stop, 10 s of silence, a closed connection and a read error alike; each of
      // them ends the connection.
      if (!WaitFor(fd)) return false;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      in.append(buf, static_cast<std::size_t>(n));
      return true;
    };
    for (int request = 0;; ++request) {
      std::size_t end;
      while ((end = in.find("\r\n\r\n")) == std::string::npos) {
        if (!readMore()) return;
      }
      // The 4 bytes are the blank line's "\r\n\r\n". They stay part of the head, so heads() gives
      // the exact text that was sent.
      const std::string head = in.substr(0, end + 4);
      in.erase(0, end + 4);
      std::size_t length = 0;
      // 16 is the length of "Content-Length: ", and std::stoul stops at the line end after the
      // digits. The header must be spelled exactly so; without it the body counts as empty.
      if (const auto at = head.find("Content-Length: "); at != std::string::npos) length = std::stoul(head.substr(at + 16));
      while (in.size() < length) {
        if (!readMore()) return;
      }
      in.erase(0, length);
      {
        // The head is recorded before the reply is sent, so a test that has its answer finds the
        // request in heads().
        std::lock_guard lock(mutex_);
        heads_.push_back(head);
      }
      // Runs on the connection's thread and outside the lock, so a script that changes captured
      // state has to guard it itself.
      const Reply reply = script_(head, connection, request);
      for (std::size_t sent = 0; sent < reply.bytes.size();) {
        // send() may take part of the data, so the loop continues from what was sent. MSG_NOSIGNAL
        // turns a client that hung up early, as it may with the oversized head, into an error
        // return instead of a SIGPIPE that ends the process.
        const ssize_t n = ::send(fd, reply.bytes.data() + sent, reply.bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
      }
      if (reply.after == After::Close) return;
      if (reply.after == After::Stall) {
        // Holds the connection open without sending, until the destructor writes to the pipe or 10
        // s have passed.
        WaitFor(-1);
        return;
      }
    }
  }

  Script script_;
  int listen_ = -1;
  int port_ = 0;
  int stop_[2] = {-1, -1};
  // Raised by the acceptor thread and read by the test through connections().
  std::atomic<int> accepted_{0};
  std::thread acceptor_;
  std::vector<std::thread> serving_;  // touched by the acceptor, joined after it
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
};

// The request path of a scripted request's head ("GET /x HTTP/1.1").
std::string PathOf(const std::string& head) {
  // For "GET /case/3 HTTP/1.1" the first space is at 3, so a is 4; the next space is at 11, and
  // the 7 characters between them are "/case/3".
  const std::size_t a = head.find(' ') + 1;
  return head.substr(a, head.find(' ', a) - a);
}

class HttpClientScriptedTest : public ::testing::Test {
 protected:
  // Runs one request to its end before it returns, so requests made through it reach a scripted
  // server one after another.
  engine::HttpResponse Fetch(const std::string& url, std::chrono::milliseconds timeout = 5s) {
    std::optional<engine::HttpResponse> slot;
    client_.Get(url, timeout, [&slot](const engine::HttpResponse& r) { slot = r; });
    for (int i = 0; i < 1000 && !slot; ++i) {
      client_.WaitForCompletion(10ms);
      client_.Poll();
    }
    EXPECT_TRUE(slot.has_value()) << "no completion for " << url;
    return slot.value_or(engine::HttpResponse{});
  }
  void TearDown() override { client_.Shutdown(); }
  engine::HttpClient client_;
};

TEST_F(HttpClientScriptedTest, RepliesReadToTheirEndOrRefused) {
  using After = ScriptedServer::After;
  // errorHas is a piece of the expected error text: "4 of 10", for instance, stands for the 4 body
  // bytes that came out of the 10 announced. The rows with KeepOpen must end by their own framing,
  // because the server does not close after them.
  struct Case {
    const char* name;
    std::string bytes;
    After after;
    bool ok;
    int status;
    std::string body;
    std::string errorHas;
  } cases[] = {
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n6\r\n world\r\n0\r\nX-T: 1\r\n\r\n",
       After::KeepOpen, true, 200, "hello world", ""},
      {"until close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nto the end", After::Close, true, 200, "to the end", ""},
      {"HTTP/1.0", "HTTP/1.0 200 OK\r\n\r\nold", After::Close, true, 200, "old", ""},
      {"interim reply first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", After::KeepOpen, true, 200,
       "ok", ""},
      {"error status keeps its body", "HTTP/1.1 503 Busy\r\nContent-Length: 4\r\n\r\nbusy", After::KeepOpen, false, 503, "busy", ""},
      {"closed mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd", After::Close, false, 200, "", "4 of 10"},
      {"closed mid-chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\nabc", After::Close, false, 200, "", "chunked"},
      {"closed without a reply", "", After::Close, false, 0, "", "without replying"},
      {"not HTTP", "hello there\r\n\r\n", After::Close, false, 0, "", "not an HTTP"},
      {"head too large", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(70 * 1024, 'h') + "\r\n\r\n", After::Close, false, 0, "",
       "head larger"},
      {"redirect to another scheme", "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n",
       After::KeepOpen, false, 302, "", "ftp"},
  };
  constexpr int kCases = sizeof cases / sizeof cases[0];
  ScriptedServer server([&](const std::string& head, int, int) {
    // Six characters, "/case/", are cut off, and the rest is the index of the row to play back.
    const int i = std::stoi(PathOf(head).substr(6));  // "/case/N"
    return ScriptedServer::Reply{cases[i].bytes, cases[i].after};
  });
  for (int i = 0; i < kCases; ++i) {
    const auto& c = cases[i];
    const auto res = Fetch(server.Url("/case/" + std::to_string(i)));
    EXPECT_EQ(res.ok(), c.ok) << c.name << ": " << res.error;
    EXPECT_EQ(res.status, c.status) << c.name;
    // A reply that broke off after a 200 head has no promised body, so the body is compared just
    // for successes and for complete error replies.
    if (c.ok || c.status >= 400) {
      EXPECT_EQ(res.body, c.body) << c.name;
    }
    if (!c.errorHas.empty()) {
      EXPECT_NE(res.error.find(c.errorHas), std::string::npos) << c.name << ": " << res.error;
    }
  }
  // Every request went out once (a connection that was new when it failed is not tried
  // again), with the head the server expects.
  const auto heads = server.heads();
  ASSERT_EQ(heads.size(), static_cast<std::size_t>(kCases));
  // The heads are in row order because Fetch() waits for each result before the next request goes
  // out. The comparison is exact, so a header added to the client's requests has to be added here
  // too.
  for (int i = 0; i < kCases; ++i) {
    EXPECT_EQ(heads[i], "GET /case/" + std::to_string(i) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                            std::to_string(server.port()) + "\r\nAccept: */*\r\n\r\n");
  }
}

TEST_F(HttpClientScriptedTest, AConnectionTheServerClosedWhileKeptIsReplacedUnseen) {
  using After = ScriptedServer::After;
  const std::string okReply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  struct Case {
    const char* name;
    After afterFirst;      // what the server does after its first reply
    bool dropsSecond;      // it reads the second request on that connection and closes unanswered
  } cases[] = {
      {"closed right after the reply", After::Close, false},
      {"closed on the next request", After::KeepOpen, true},
  };
  for (const auto& c : cases) {
    // In the second row request 1 on connection 0 is read and dropped without an answer, and the
    // repeated request gets "ok" on connection 1. In the first row connection 0 is already closed,
    // so the second fetch goes straight to connection 1.
    ScriptedServer server([&](const std::string&, int connection, int request) {
      if (connection == 0 && request == 0) return ScriptedServer::Reply{okReply, c.afterFirst};
      if (connection == 0 && c.dropsSecond) return ScriptedServer::Reply{"", After::Close};
      return ScriptedServer::Reply{okReply, After::KeepOpen};
    });
    EXPECT_TRUE(Fetch(server.Url("/a")).ok()) << c.name;
    std::this_thread::sleep_for(50ms);  // the server's close reaches the client
    const auto second = Fetch(server.Url("/b"));
    EXPECT_TRUE(second.ok()) << c.name << ": " << second.error;
    EXPECT_EQ(second.body, "ok") << c.name;
    // One connection for the first fetch and one replacement: a third would mean an extra attempt,
    // and a single one that the scripted close did not happen.
    EXPECT_EQ(server.connections(), 2) << c.name;
    client_.Shutdown();  // no kept connection into the next case's server
  }
}

TEST_F(HttpClientScriptedTest, AStalledServerEndsInTheTimeOut) {
  using After = ScriptedServer::After;
  // The status is known once the whole head has been read: half a head still gives 0, while a
  // stall in the body or between chunks gives 200.
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  } cases[] = {
      {"nothing sent", "", 0},
      {"half a head", "HTTP/1.1 200 OK\r\nContent-", 0},
      {"part of the body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", 200},
      {"between chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", 200},
  };
  for (const auto& c : cases) {
    ScriptedServer server([&](const std::string&, int, int) { return ScriptedServer::Reply{c.bytes, After::Stall}; });
    const auto began = std::chrono::steady_clock::now();
    const auto res = Fetch(server.Url("/stall"), 300ms);
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_TRUE(res.timedOut) << c.name << ": " << res.error;
    EXPECT_FALSE(res.ok()) << c.name;
    EXPECT_NE(res.error.find("timed out"), std::string::npos) << c.name << ": " << res.error;
    EXPECT_EQ(res.status, c.status) << c.name;
    // The bound lies far above the 300 ms limit to allow for slow machines, but below the 10 s
    // after which the stalled server would close by itself. An early enough end therefore comes
    // from the client's own limit.
    EXPECT_LT(took, 5s) << c.name;
    client_.Shutdown();
  }
}

// Certificates made for the test with the openssl command: a CA, and servers' certificates it
// signed for given names.
class TestCertificates {
 public:
  // Creates the CA's key and its self-signed certificate in dir, which must already exist. ok()
  // turns false when the openssl command is missing or fails, and callers check it before Issue(),
  // which needs both files.
  explicit TestCertificates(const fs::path& dir) : dir_(dir) {
    ok_ = Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=Kelvo Test CA'"
              " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign -keyout " +
              (dir_ / "ca.key").string() + " -out " + ca());
  }
  bool ok() const { return ok_; }
  std::string ca() const { return (dir_ / "ca.pem").string(); }
  // Makes NAME.pem / NAME.key for the subjectAltName entries `san` ("IP:127.0.0.1,DNS:localhost").
  bool Issue(const std::string& name, const std::string& san) {
    const std::string base = (dir_ / name).string();
    {
      // The inner block closes the stream, so the extension file is completely written before
      // openssl reads it.
      std::ofstream ext(base + ".ext");
      ext << "subjectAltName=" << san << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
    }
    // Two steps: a new key with a signing request, then the CA's signature over that request. The
    // subjectAltName entries come in through the extension file in the second step, and the second
    // step is skipped if the first fails.
    return Run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + name + " -keyout " + base +
               ".key -out " + base + ".csr") &&
           Run("openssl x509 -req -in " + base + ".csr -CA " + ca() + " -CAkey " + (dir_ / "ca.key").string() +
               " -CAcreateserial -days 2 -extfile " + base + ".ext -out " + base + ".pem");
  }

 private:
  // The command goes through the shell, so names and paths have to be plain words without spaces.
  // Output is dropped, and an exit status of 0 counts as success.
  static bool Run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }
  fs::path dir_;
  bool ok_ = false;
};

// An https server (cpp-httplib with OpenSSL) on 127.0.0.1 with one certificate.
struct TlsServer {
  // Routes and port are set before the thread starts, and the constructor returns when the server
  // is accepting, so port can be used right away.
  TlsServer(const std::string& cert, const std::string& key) : server(cert.c_str(), key.c_str()) {
    server.Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    server.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::to_string(req.remote_port), "text/plain");
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(1ms);
  }
  // The thread runs inside server, so it has to be joined before the members are destroyed.
  ~TlsServer() {
    server.stop();
    thread.join();
  }
  httplib::SSLServer server;
  int port = 0;
  std::thread thread;
};

TEST_F(HttpClientTest, HttpsTrustsTheGivenCertificatesAndChecksTheName) {
  TestCertificates certs(dir_);
  if (!certs.ok()) GTEST_SKIP() << "openssl command not available";
  ASSERT_TRUE(certs.Issue("local", "IP:127.0.0.1,DNS:localhost"));
  // Signed by the same trusted CA, so its chain is in order and the name check alone can refuse
  // it.
  ASSERT_TRUE(certs.Issue("elsewhere", "DNS:elsewhere.invalid"));
  TlsServer local((dir_ / "local.pem").string(), (dir_ / "local.key").string());
  TlsServer elsewhere((dir_ / "elsewhere.pem").string(), (dir_ / "elsewhere.key").string());
  ASSERT_TRUE(local.server.is_valid() && elsewhere.server.is_valid());
  client_.SetTrustedCertificates(certs.ca());

  struct Case {
    std::string url;
    bool ok;
    std::string errorHas;
  } cases[] = {
      {"https://127.0.0.1:" + std::to_string(local.port) + "/x", true, ""},
      {"https://localhost:" + std::to_string(local.port) + "/x", true, ""},
      // A certificate the trusted CA signed, for another name than the one asked for.
      {"https://127.0.0.1:" + std::to_string(elsewhere.port) + "/x", false, "mismatch"},
      // Plain http to a TLS server is no reply either.
      {"http://127.0.0.1:" + std::to_string(local.port) + "/x", false, ""},
  };
  for (const auto& c : cases) {
    std::optional<engine::HttpResponse> r;
    client_.Get(c.url, 5s, Into(r));
    auto res = Await(r);
    EXPECT_EQ(res.ok(), c.ok) << c.url << ": " << res.error;
    if (c.ok) {
      EXPECT_EQ(res.body, "secret") << c.url;
    } else {
      EXPECT_NE(res.body, "secret") << c.url;
      // The plain http row has an empty errorHas, which is found in any string; for that row the
      // checks on ok() and on the body carry the weight.
      EXPECT_NE(res.error.find(c.errorHas), std::string::npos) << c.url << ": " << res.error;
    }
  }

  // TLS connections are kept for the next request too.
  std::string firstPort;
  // The port again identifies the connection: three equal ports mean that one TLS session served
  // all three requests.
  for (int i = 0; i < 3; ++i) {
    std::optional<engine::HttpResponse> r;
    client_.Get("https://127.0.0.1:" + std::to_string(local.port) + "/port", 5s, Into(r));
    auto res = Await(r);
    ASSERT_TRUE(res.ok()) << res.error;
    if (i == 0) firstPort = res.body;
    EXPECT_EQ(res.body, firstPort);
  }

  // A trust file that cannot be read fails the request and says so.
  client_.SetTrustedCertificates((dir_ / "missing.pem").string());
  std::optional<engine::HttpResponse> r;
  // The loop above used a kept connection to this very server, yet the request must fail: a
  // changed trust setting applies to it too and may not be bypassed by reusing the older
  // connection.
  client_.Get("https://127.0.0.1:" + std::to_string(local.port) + "/x", 5s, Into(r));
  auto res = Await(r);
  EXPECT_FALSE(res.ok());
  EXPECT_NE(res.error.find("missing.pem"), std::string::npos) << res.error;
  client_.Shutdown();  // closes the kept connection before its server stops
}

}  // namespace
