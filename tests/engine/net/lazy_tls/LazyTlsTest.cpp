// The client maps OpenSSL only for https: plain http requests leave libssl and libcrypto out of
// the process, and the first https connection brings libssl in.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "engine/net/HttpClient.h"

using namespace std::chrono_literals;

namespace {

bool Mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(library) != std::string::npos) return true;
  }
  return false;
}

// Accepts connections on 127.0.0.1; answers the first bytes of each with a fixed small reply
// and closes. Stops after 10 s or when destroyed.
class TinyServer {
 public:
  TinyServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(fd_, 8), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      for (int rounds = 0; rounds < 100 && !stop_; ++rounds) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) continue;
        char buf[4096];
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 2000) > 0 && ::recv(c, buf, sizeof buf, 0) > 0) {
          const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nplain";
          [[maybe_unused]] const auto n = ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
        ::close(c);
      }
    });
  }
  ~TinyServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

engine::HttpResponse Fetch(engine::HttpClient& client, const std::string& url) {
  std::optional<engine::HttpResponse> slot;
  client.Get(url, 5s, [&slot](const engine::HttpResponse& r) { slot = r; });
  for (int i = 0; i < 500 && !slot; ++i) {
    client.WaitForCompletion(10ms);
    client.Poll();
  }
  EXPECT_TRUE(slot.has_value());
  return slot.value_or(engine::HttpResponse{});
}

TEST(LazyTls, PlainHttpNeverMapsOpenSslAndHttpsDoes) {
  ASSERT_FALSE(Mapped("libssl.so")) << "this test program must not link OpenSSL";
  TinyServer server;
  engine::HttpClient client;
  const std::string origin = "127.0.0.1:" + std::to_string(server.port());
  for (int i = 0; i < 3; ++i) {
    const auto r = Fetch(client, "http://" + origin + "/x");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.body, "plain");
  }
  EXPECT_FALSE(Mapped("libssl.so"));
  EXPECT_FALSE(Mapped("libcrypto.so"));

  // The server speaks plain http, so the handshake fails, but only after libssl was opened.
  const auto r = Fetch(client, "https://" + origin + "/x");
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error.empty());
  EXPECT_NE(r.body, "plain");
  EXPECT_TRUE(Mapped("libssl.so"));
  client.Shutdown();
}

}  // namespace
