// kelvo-server's HTTP layer against clients that misbehave: slow ones, oversized or broken
// requests, forged log lines, too many connections; and its stop on SIGTERM.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "tests/server/kelvo-server/PgCluster.h"
#include "tests/server/kelvo-server/ServerFixture.h"

using nlohmann::json;
using kelvo::server::EncodeForm;
using kelvo::server::FormFields;
using Clock = std::chrono::steady_clock;

namespace {

// A plain TCP connection to 127.0.0.1, for requests no HTTP library would send.
class Raw {
 public:
  // A failed connect is only recorded, for connected() to tell. A successful one does not mean
  // that the server has accepted the connection: the kernel completes the handshake on its own.
  explicit Raw(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Raw() { ::close(fd_); }
  bool connected() const { return connected_; }
  // MSG_NOSIGNAL turns a write to a closed connection into a failed send; otherwise SIGPIPE would
  // end the test program. A partial send counts as a failure too.
  bool Send(const std::string& s) { return ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size()); }
  // Everything until the peer closes or `timeout` passes.
  std::string ReadAll(std::chrono::milliseconds timeout) {
    std::string out;
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      // Rounding down can give 0, and a deadline just passed gives a negative number, which poll
      // would take as "wait forever"; hence the minimum of 1 ms below.
      const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (::poll(&p, 1, std::max(1, left)) <= 0) break;
      char buf[65536];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      // An orderly close and a reset both count as closed. The flag is set only here and never
      // cleared; ReadReply leaves it alone.
      if (n <= 0) {
        closed_ = true;
        break;
      }
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  // One reply: its headers and as much body as they announce.
  std::string ReadReply(std::chrono::milliseconds timeout) {
    std::string out;
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
      const auto head = out.find("\r\n\r\n");
      if (head != std::string::npos) {
        const auto cl = out.find("Content-Length: ");
        // A Content-Length found after the blank line belongs to the body and is ignored. The 16
        // skips "Content-Length: ", and stoul stops at the line's end. With the blank line at
        // offset 80 and a length of 12, the reply is whole at 80 + 4 + 12 = 96 bytes.
        const std::size_t want = cl == std::string::npos || cl > head ? 0 : std::stoul(out.substr(cl + 16));
        if (out.size() >= head + 4 + want) break;
      }
      pollfd p{fd_, POLLIN, 0};
      // Short waits of 10 ms bring the loop back to its deadline. When time runs out or the peer
      // closes, the caller gets whatever has arrived.
      if (::poll(&p, 1, 10) <= 0) continue;
      char buf[65536];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  // True when the server has closed the connection within `timeout`.
  bool ClosedWithin(std::chrono::milliseconds timeout) {
    // Anything still arriving is read and dropped, since the close can only be seen behind it. A
    // close noticed by an earlier ReadAll counts as well.
    ReadAll(timeout);
    return closed_;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
};

// `extra` must consist of whole header lines, each with its own \r\n, because it is placed
// directly before Content-Length.
std::string Post(const std::string& path, const std::string& body, const std::string& extra = "") {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
         extra + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class Http : public ServerFixture {
 protected:
  void SetUp() override {
    // Set before the base SetUp is called, so that the options are in place when the server
    // starts. The 800 ms limits keep the timeout tests short, and the cap of 12 is the number
    // OneAddressHasAConnectionCap counts up to.
    configure_ = [this](kelvo::server::ServerOptions& o) {
      o.log = &log_;
      o.http.requestTimeout = std::chrono::milliseconds(800);
      o.http.keepAliveIdle = std::chrono::milliseconds(800);
      o.http.maxPerAddress = 12;
    };
    ServerFixture::SetUp();
  }
  // Each call takes a new nonce, so the same fields can be sent twice without being refused as a
  // replay.
  std::string Signed(FormFields f) {
    return EncodeForm(kelvo::server::SignFields(std::move(f), settings_, kelvo::server::NewNonce()));
  }
  std::ostringstream log_;
};

TEST_F(Http, BrokenTextAndRequestsNeverLeakInternals) {
  struct Case {
    const char* what;
    std::string request;
    std::string status;  // start of the reply
    int errcd;           // -1: not a JSON reply
  };
  const Case cases[] = {
      {"invalid UTF-8 in a field that is echoed back",
       Post("/kelvo/api/getmissionlist_4_10.php", Signed({{"week", "-1"}, {"opnum", "0"}, {"mver", "\xff\xfe\xc3"}})),
       "HTTP/1.1 200", kelvo::server::kBadRequest},
      {"an overlong encoding", Post("/kelvo/api/newuid.php", Signed({{"os", "\xc0\xaf"}, {"dvname", "d"}, {"lang_jp", "1"}})),
       "HTTP/1.1 200", kelvo::server::kBadRequest},
      {"an unknown endpoint", Post("/kelvo/api/nosuch.php", "a=b"), "HTTP/1.1 404", kelvo::server::kNotFound},
      {"a broken escape in the path", "GET /sound/%zz HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400", -1},
      {"not HTTP at all", "\x01\x02\x03 garbage\r\n\r\n", "HTTP/1.1 400", -1},
      {"a body on an ordinary endpoint over its limit",
       Post("/kelvo/api/checkalive.php", std::string(20000, 'a')), "HTTP/1.1 413", -1},
      {"headers over the limit", "GET /healthz HTTP/1.1\r\nX: " + std::string(9000, 'h') + "\r\n\r\n", "HTTP/1.1 431", -1},
      {"another method", "DELETE /kelvo/api/newuid.php HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 405", -1},
  };
  for (const auto& c : cases) {
    // A connection of its own for each case keeps the remains of a broken request away from the
    // next one.
    Raw r(server_->port());
    ASSERT_TRUE(r.Send(c.request)) << c.what;
    const std::string reply = r.ReadReply(std::chrono::milliseconds(3000));
    EXPECT_TRUE(reply.starts_with(c.status)) << c.what << ": " << reply.substr(0, 80);
    // The search covers the whole reply, headers included, so details of an exception may not show
    // up there either.
    EXPECT_EQ(reply.find("EXCEPTION"), std::string::npos) << c.what;
    EXPECT_EQ(reply.find("what"), std::string::npos) << c.what;
    if (c.errcd >= 0) {
      const json j = json::parse(reply.substr(reply.find("\r\n\r\n") + 4), nullptr, false);
      EXPECT_EQ(j.value("errcd", -1), c.errcd) << c.what << ": " << reply;
    }
  }
  EXPECT_EQ(Call("checkalive.php", {}).value("errcd", -1), 0);  // still serving
}

// The path holds an encoded line break followed by text shaped like one of the server's own log
// records. Written out raw, it would become a separate line with a false remote address.
TEST_F(Http, AnEncodedNewlineCannotForgeALogLine) {
  const std::string forged = R"({"time":"2027-01-01T00:00:00Z","remote":"10.0.0.1","method":"POST","path":"/x","status":200})";
  for (const std::string& path : {"/sound/a%0A" + forged, "/kelvo/api/x%0D%0A" + forged + ".php"}) {
    Raw r(server_->port());
    std::string encoded;
    // Escapes only quotes, braces and spaces, which would break the request line. '{' is 0x7B: the
    // high half gives '7', the low half 'B', so "%7B" is sent. '%' passes unchanged, which keeps
    // the %0A already in the path intact.
    for (char c : path) encoded += (c == '"' || c == '{' || c == '}' || c == ' ') ? "%" + std::string(1, "0123456789ABCDEF"[(c >> 4) & 15]) + "0123456789ABCDEF"[c & 15] : std::string(1, c);
    ASSERT_TRUE(r.Send((path.starts_with("/sound") ? "GET " : "POST ") + encoded + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"));
    EXPECT_TRUE(r.ReadReply(std::chrono::milliseconds(2000)).starts_with("HTTP/1.1 404"));
  }
  std::istringstream lines(log_.str());
  std::string line;
  int count = 0;
  // Each record must be one line of valid JSON. A raw line break would split a record, so that
  // parsing or the final count of 2 fails. Parsing turns the escaped newline back into a real one,
  // which is why the path is searched for '\n'.
  while (std::getline(lines, line)) {
    ++count;
    const json j = json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << line;
    EXPECT_EQ(j.value("remote", ""), "127.0.0.1") << line;  // never the forged 10.0.0.1
    EXPECT_NE(j.value("path", "").find('\n'), std::string::npos) << "the newline stays inside its field";
  }
  EXPECT_EQ(count, 2);
}

TEST_F(Http, BodyLimitsAreThoseOfTheEndpoint) {
  const std::string uid = NewUser();
  // A tournament log far larger than any ordinary request, sent as the game sends it.
  std::string log = R"({"userID":")" + uid + R"(","listShotLog":[)";
  // 2500 points of 44 characters with their commas make about 112 kB, and form encoding takes that
  // past 150,000 bytes. The assertions below keep the body far over the 16 KiB of ordinary
  // endpoints yet under 256 KiB.
  for (int i = 0; i < 2500; ++i) log += std::string(i ? "," : "") + R"({"x":1.2345678,"y":-0.1234567,"z":3.4567891})";
  log += "]}";
  for (const std::string& expect : {std::string(), std::string("Expect: 100-continue\r\n")}) {
    // Signed inside the loop: the second round would otherwise repeat the first one's nonce.
    const std::string body = Signed({{"keyno", "1"}, {"diu", uid}, {"logjson", log}});
    ASSERT_GT(body.size(), 150'000u);
    ASSERT_LT(body.size(), 256u * 1024);
    Raw r(server_->port());
    const std::string head = Post("/kelvo/api/writetmlog.php", body, expect);
    // Sends the headers alone, cutting the text right after the blank line, so that the body can
    // follow separately.
    ASSERT_TRUE(r.Send(head.substr(0, head.size() - body.size())));
    if (!expect.empty()) {
      // The interim reply has to be read away here. ReadReply would take its header block, which
      // has no Content-Length, for the complete answer.
      EXPECT_TRUE(r.ReadAll(std::chrono::milliseconds(300)).starts_with("HTTP/1.1 100 Continue"));
    }
    ASSERT_TRUE(r.Send(body));
    const std::string reply = r.ReadReply(std::chrono::milliseconds(3000));
    EXPECT_NE(reply.find(R"("errcd":0)"), std::string::npos) << reply.substr(0, 200);
  }
  // Over the log's own limit: refused before its body is read, even with Expect.
  Raw big(server_->port());
  // None of the announced 9,000,000 bytes is ever sent, so the refusal can only come from the
  // headers.
  ASSERT_TRUE(big.Send("POST /kelvo/api/writetmlog.php HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                       "Content-Length: 9000000\r\n\r\n"));
  EXPECT_TRUE(big.ReadAll(std::chrono::milliseconds(2000)).starts_with("HTTP/1.1 413"));
}

TEST_F(Http, SlowClientsAreCutOffAndStallNobody) {
  // A handful of clients that send a byte now and then, and some that never finish a body.
  std::vector<std::unique_ptr<Raw>> slow;
  for (int i = 0; i < 6; ++i) {
    slow.push_back(std::make_unique<Raw>(server_->port()));
    ASSERT_TRUE(slow.back()->connected());
    slow.back()->Send(i % 2 ? "P" : Post("/kelvo/api/checkalive.php", "").substr(0, 60) + "Content-Length: 100\r\n\r\nab");
  }
  std::atomic<bool> stop{false};
  // 30 ticks of 50 ms last 1.5 s, well past the 0.8 s deadline, while no pause between bytes comes
  // near it. Failed sends are ignored, since the server closes these connections meanwhile. This
  // thread only sends; all reading, and with it `closed_`, stays with the main thread.
  std::thread dribble([&] {
    for (int tick = 0; tick < 30 && !stop; ++tick) {
      for (auto& s : slow) s->Send("O");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  // Normal requests are answered while the slow ones hang on.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Call("checkalive.php", {}).value("errcd", -1), 0);
  // Every slow client is closed by the whole-request deadline (0.8 s here), dribbling or not.
  const auto start = Clock::now();
  // The connections are checked in turn, but their deadlines run side by side, so all of them
  // together must fit in the 3 s below. EXPECT is used because an ASSERT returning early would
  // destroy a thread not yet joined, which ends the program.
  for (auto& s : slow) EXPECT_TRUE(s->ClosedWithin(std::chrono::milliseconds(3000)));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  stop = true;
  // Joined before `slow` and `stop`, which the thread uses, go out of scope.
  dribble.join();
  // An idle kept-alive connection is closed too.
  Raw idle(server_->port());
  ASSERT_TRUE(idle.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
  // ReadReply returns once the body is complete and leaves the connection open, so the wait below
  // measures the idle limit.
  EXPECT_TRUE(idle.ReadReply(std::chrono::milliseconds(1000)).starts_with("HTTP/1.1 200"));
  EXPECT_TRUE(idle.ClosedWithin(std::chrono::milliseconds(3000)));
}

TEST_F(Http, OneAddressHasAConnectionCap) {
  std::vector<std::unique_ptr<Raw>> held;
  // Each connection gets its answer before the next one opens, so all twelve are surely accepted
  // and counted when the thirteenth arrives.
  for (int i = 0; i < 12; ++i) {
    held.push_back(std::make_unique<Raw>(server_->port()));
    held.back()->Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(held.back()->ReadReply(std::chrono::milliseconds(1000)).starts_with("HTTP/1.1 200")) << i;
  }
  Raw over(server_->port());
  over.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
  // The connect itself may succeed, so the cap shows as a close without a single byte of reply.
  EXPECT_TRUE(over.ReadAll(std::chrono::milliseconds(1000)).empty());
  EXPECT_TRUE(over.ClosedWithin(std::chrono::milliseconds(1000)));
  held.clear();
  // Gives the server a moment to notice the twelve closes before room is asked for again.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Call("checkalive.php", {}).value("errcd", -1), 0);  // room again
}

// The real program: --help lists every option; SIGTERM lets a request in flight finish.
TEST(ServerProgram, HelpAndGracefulStopOnSigterm) {
  const std::string exe = KELVO_BINARY_DIR "/server/kelvo-server/kelvo-server";
  FILE* help = ::popen((exe + " --help").c_str(), "r");
  ASSERT_NE(help, nullptr);
  std::string text;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, help)) text.append(buf, n);
  // pclose returns the program's wait status, so 0 means that --help ended normally with exit code
  // 0.
  EXPECT_EQ(::pclose(help), 0);
  // Only the options named here are looked for; a new one has to be added to this list to be
  // covered.
  for (const char* opt : {"--port", "--host", "--db", "--db-connections", "--request-timeout", "--keepalive-idle",
                          "--max-connections", "--max-per-address", "--io-threads", "--workers", "--quiet"}) {
    EXPECT_NE(text.find(opt), std::string::npos) << opt;
  }

  const auto dir = std::filesystem::temp_directory_path() / ("kelvo_sigterm_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const int port = FreeLocalPort();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const std::string p = std::to_string(port), d = dir.string();
    ::execl(exe.c_str(), exe.c_str(), "--port", p.c_str(), "--data-dir", d.c_str(), "--quiet", nullptr);
    ::_exit(127);
  }
  std::unique_ptr<Raw> conn;
  // Each try needs a new socket. 200 tries 20 ms apart allow about 4 s for the start.
  for (int i = 0; i < 200; ++i) {
    conn = std::make_unique<Raw>(port);
    if (conn->connected()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(conn->connected());
  // Half a request in, the server is told to stop; the rest arrives after.
  const std::string req = "GET /healthz HTTP/1.1\r\nHost: x\r\n";
  ASSERT_TRUE(conn->Send(req));
  // Lets the server read the half request first, so that the signal finds it in progress and not a
  // connection without a request.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Raw idle(port);  // a connection without a request is simply closed
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::kill(pid, SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(idle.ClosedWithin(std::chrono::milliseconds(2000)));
  // Only the blank line was missing. The request is now complete and must still get an answer,
  // though a refusal, instead of a cut connection.
  ASSERT_TRUE(conn->Send("\r\n"));
  EXPECT_TRUE(conn->ReadReply(std::chrono::milliseconds(3000)).starts_with("HTTP/1.1 503"));  // stopping
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Tells a normal exit from a death by signal: a server that did not handle SIGTERM would fail
  // here. The exit code below has a meaning only in the first case.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
