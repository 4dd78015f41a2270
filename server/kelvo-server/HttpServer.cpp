#include "server/kelvo-server/HttpServer.h"

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

namespace kelvo::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

bool DecodePath(const std::string& in, std::string* out) {
  std::string s;
  s.reserve(in.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      s.push_back(in[i]);
      continue;
    }
    if (i + 2 >= in.size()) return false;
    const int hi = hex(in[i + 1]), lo = hex(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    s.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  *out = std::move(s);
  return true;
}

namespace {
const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
}

class Session;

struct HttpServer::Impl {
  Impl(HttpLimits l, Handler h, BodyLimit b, Logger g)
      : lim(l), handler(std::move(h)), bodyLimit(std::move(b)), logger(std::move(g)), acceptIoc(1), acceptor(acceptIoc),
        workers(static_cast<std::size_t>(std::max(1, l.workerThreads))) {
    for (int i = 0; i < std::max(1, l.ioThreads); ++i) iocs.push_back(std::make_unique<net::io_context>(1));
  }

  void Accept();
  void Forget(Session* s, const std::string& address);
  void StopIo();

  HttpLimits lim;
  Handler handler;
  BodyLimit bodyLimit;
  Logger logger;

  // Declared before the I/O objects: sessions destroyed with the io_contexts still use them.
  std::mutex mu;
  std::condition_variable cv;
  std::set<Session*> sessions;
  std::map<std::string, std::size_t> perAddress;
  std::atomic<bool> stopping{false};
  std::atomic<bool> running{false};

  // Each I/O thread runs an io_context of its own with the connections handed to it, one after
  // the other as they are accepted: a connection's reads, writes and timers stay on one thread
  // (no strand, no hand-over between threads), and no thread carries the others' I/O. The
  // accept loop has a thread of its own, so a burst of new connections is taken off the listen
  // queue at once, however busy the I/O threads are (a full queue drops the client's handshake
  // and costs it a retransmission, a second or more).
  std::vector<std::unique_ptr<net::io_context>> iocs;
  std::size_t nextIoc = 0;
  net::io_context acceptIoc;
  tcp::acceptor acceptor;
  net::thread_pool workers;  // destroyed (joined) first
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(HttpServer::Impl& server, tcp::socket socket, std::string address)
      : s_(server), stream_(std::move(socket)), address_(std::move(address)) {}
  ~Session() { s_.Forget(this, address_); }

  void Begin() {
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadHeader(); });
  }
  // From Stop(): a connection waiting for a request is closed; one with a request begun
  // (some of it received) goes on to its reply.
  void CloseIfIdle() {
    net::post(stream_.get_executor(), [w = weak_from_this()] {
      if (auto self = w.lock(); self && self->idle_ && self->buffer_.size() == 0) self->Close();
    });
  }

 private:
  void ReadHeader() {
    if (s_.stopping) return Close();
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(s_.lim.headerLimit));
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());  // checked below, per request
    req_ = HttpRequest{};
    req_.remote = address_;
    idle_ = true;
    stream_.expires_after(first_ ? s_.lim.requestTimeout : s_.lim.keepAliveIdle);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
  }

  void OnHeader(beast::error_code ec) {
    idle_ = false;
    start_ = Clock::now();
    if (ec == http::error::header_limit) return Refuse(431, "headers too large");
    if (ec && ec.category() == http::make_error_code(http::error::end_of_stream).category() && ec != http::error::end_of_stream &&
        ec != http::error::partial_message) {
      return Refuse(400, "malformed request");
    }
    if (ec) return Close();  // closed, timed out, reset
    auto& h = parser_->get();
    req_.method = std::string(h.method_string());
    req_.target = std::string(h.target());
    const std::string rawPath = req_.target.substr(0, req_.target.find('?'));
    if (!DecodePath(rawPath, &req_.path)) {
      req_.path = rawPath;
      return Refuse(400, "malformed path");
    }
    req_.contentType = std::string(h[http::field::content_type]);
    const std::size_t limit = s_.bodyLimit(req_.method, req_.path);
    if (const auto length = parser_->content_length(); length && *length > limit) {
      return Refuse(413, "body over " + std::to_string(limit) + " bytes");
    }
    parser_->body_limit(limit);
    if (!first_) stream_.expires_after(s_.lim.requestTimeout);  // the body of a kept-alive request
    if (beast::iequals(h[http::field::expect], "100-continue") && !parser_->is_done()) {
      net::async_write(stream_, net::buffer(kContinue, sizeof kContinue - 1),
                       [self = shared_from_this()](beast::error_code e, std::size_t) {
                         if (e) return self->Close();
                         self->ReadBody();
                       });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    if (parser_->is_done()) return OnBody({});
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnBody(ec); });
  }

  void OnBody(beast::error_code ec) {
    if (ec == http::error::body_limit) return Refuse(413, "body too large");
    if (ec) return Close();
    auto msg = parser_->release();
    req_.body = std::move(msg.body());
    keepAlive_ = msg.keep_alive();
    version_ = msg.version();
    stream_.expires_never();
    net::post(s_.workers, [self = shared_from_this()] {
      HttpResponse r;
      try {
        self->s_.handler(self->req_, r);
      } catch (const std::exception& e) {
        r = HttpResponse{500, "application/json", R"({"errcd":99,"error_msg":"server error"})", 99, e.what()};
      } catch (...) {
        r = HttpResponse{500, "application/json", R"({"errcd":99,"error_msg":"server error"})", 99, "unknown error"};
      }
      net::post(self->stream_.get_executor(), [self, r = std::move(r)]() mutable { self->Write(std::move(r), false); });
    });
  }

  void Refuse(int status, std::string why) {
    HttpResponse r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = why + "\n";
    r.note = std::move(why);
    keepAlive_ = false;
    Write(std::move(r), true);
  }

  void Write(HttpResponse r, bool refusal) {
    const bool keep = keepAlive_ && !refusal && !s_.stopping;
    res_.emplace(static_cast<http::status>(r.status), version_ ? version_ : 11);
    res_->set(http::field::server, "kelvo-server");
    res_->set(http::field::content_type, r.contentType);
    res_->keep_alive(keep);
    res_->body() = r.body;
    res_->prepare_payload();
    if (s_.logger) {
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
      try {
        s_.logger(req_, r, ms);
      } catch (...) {
      }
    }
    stream_.expires_after(s_.lim.writeTimeout);
    http::async_write(stream_, *res_, [self = shared_from_this(), keep, refusal](beast::error_code ec, std::size_t) {
      self->res_.reset();
      if (!ec && refusal) return self->Linger();
      if (ec || !keep) return self->Close();
      self->first_ = false;
      self->ReadHeader();
    });
  }

  // After a refusal the client may still be sending: read and drop its bytes for a moment, so
  // closing does not reset the connection before the client has read the reply.
  void Linger() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.expires_after(std::chrono::seconds(2));
    Drain();
  }
  void Drain() {
    stream_.async_read_some(net::buffer(drain_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->Close();
      self->Drain();
    });
  }

  void Close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.close();
  }

  HttpServer::Impl& s_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  char drain_[4096];
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::string_body>> res_;
  HttpRequest req_;
  std::string address_;
  Clock::time_point start_ = Clock::now();
  unsigned version_ = 11;
  bool keepAlive_ = false;
  bool first_ = true;
  bool idle_ = false;
};

void HttpServer::Impl::Forget(Session* s, const std::string& address) {
  std::lock_guard lock(mu);
  sessions.erase(s);
  if (auto it = perAddress.find(address); it != perAddress.end() && --it->second == 0) perAddress.erase(it);
  cv.notify_all();
}

void HttpServer::Impl::StopIo() {
  acceptIoc.stop();
  for (auto& c : iocs) c->stop();
}

void HttpServer::Impl::Accept() {
  net::io_context& home = *iocs[nextIoc++ % iocs.size()];
  acceptor.async_accept(home, [this](beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
    if (!ec) {
      beast::error_code e2;
      const auto peer = socket.remote_endpoint(e2);
      const std::string address = e2 ? std::string("?") : peer.address().to_string();
      socket.set_option(tcp::no_delay(true), e2);
      std::shared_ptr<Session> session;
      {
        std::lock_guard lock(mu);
        const std::size_t mine = perAddress.count(address) ? perAddress[address] : 0;
        if (!stopping && sessions.size() < lim.maxConnections && (lim.maxPerAddress == 0 || mine < lim.maxPerAddress)) {
          session = std::make_shared<Session>(*this, std::move(socket), address);
          sessions.insert(session.get());
          ++perAddress[address];
        }
      }
      if (session) {
        session->Begin();
      } else {
        socket.close(e2);  // over a connection cap: refused at once, costs nothing further
      }
    }
    Accept();
  });
}

HttpServer::HttpServer(HttpLimits limits, Handler handler, BodyLimit bodyLimit, Logger logger)
    : impl_(std::make_unique<Impl>(limits, std::move(handler), std::move(bodyLimit), std::move(logger))) {}

HttpServer::~HttpServer() {
  Stop();
  impl_->workers.join();
}

int HttpServer::Bind(const std::string& host, int port) {
  beast::error_code ec;
  const auto address = net::ip::make_address(host, ec);
  if (ec) throw std::runtime_error("cannot listen on " + host + ": not an IP address");
  tcp::endpoint ep(address, static_cast<unsigned short>(port));
  auto& a = impl_->acceptor;
  a.open(ep.protocol(), ec);
  if (!ec) a.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(ep, ec);
  if (!ec) a.listen(impl_->lim.backlog, ec);
  if (ec) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message());
  return a.local_endpoint().port();
}

void HttpServer::Run() {
  Impl& m = *impl_;
  if (m.stopping) return;
  m.running = true;
  // While a request runs on a worker no I/O is pending for it; after Stop() closed the
  // acceptor nothing else may be. The guards keep the threads until Stop() is done.
  std::vector<net::executor_work_guard<net::io_context::executor_type>> guards;
  guards.push_back(net::make_work_guard(m.acceptIoc));
  for (auto& c : m.iocs) guards.push_back(net::make_work_guard(*c));
  net::post(m.acceptIoc, [&m] { m.Accept(); });
  std::vector<std::thread> io;
  for (auto& c : m.iocs) io.emplace_back([&c] { c->run(); });
  m.acceptIoc.run();
  for (auto& t : io) t.join();
  m.running = false;
}

void HttpServer::Stop() {
  Impl& m = *impl_;
  if (!m.stopping.exchange(true)) {
    net::post(m.acceptIoc, [&m] {
      beast::error_code ec;
      m.acceptor.close(ec);
      std::lock_guard lock(m.mu);
      for (Session* s : m.sessions) s->CloseIfIdle();
    });
  }
  // Requests in flight finish; their connections close after the reply.
  {
    std::unique_lock lock(m.mu);
    if (m.running) m.cv.wait_for(lock, m.lim.stopGrace, [&m] { return m.sessions.empty(); });
  }
  m.StopIo();
}

bool HttpServer::running() const { return impl_->running; }
bool HttpServer::stopping() const { return impl_->stopping; }
std::size_t HttpServer::connections() const {
  std::lock_guard lock(impl_->mu);
  return impl_->sessions.size();
}

}  // namespace kelvo::server
