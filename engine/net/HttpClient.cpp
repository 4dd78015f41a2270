#include "engine/net/HttpClient.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <system_error>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/net/HttpWire.h"
#include "engine/net/TlsSession.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

enum class Kind { Post, Get, Download };

constexpr int kMaxRedirects = 5;
// Idle connections kept for a server's next requests. The reference server drops a kept-alive
// connection after 30 s of silence; ours go first, so a request rarely meets a closing one.
constexpr auto kIdleKeep = std::chrono::seconds(25);
constexpr std::size_t kIdlePerOrigin = 4;
constexpr std::size_t kIdleTotal = 16;
// Name look-ups at once (each on its own thread); more wait for a free place.
constexpr std::size_t kMaxLookups = 4;
constexpr auto kLookupKeep = std::chrono::seconds(60);
// Without a time-out, one connection attempt of several addresses gives up after this.
constexpr auto kAttemptCap = std::chrono::seconds(30);
constexpr std::size_t kReadBuffer = 16 * 1024;

// The process-wide client of HttpClient::Instance(), while it exists.
std::atomic<HttpClient*> sharedClient{nullptr};

void StopSharedClientAtExit() {
  if (HttpClient* client = sharedClient.load()) client->Shutdown();
}

bool Verbose() {
  static const bool on = [] {
    const char* v = std::getenv("KELVO_HTTP_VERBOSE");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return on;
}

void Trace(const std::string& line) {
  if (Verbose()) std::fprintf(stderr, "http: %s\n", line.c_str());
}

long long MillisSince(Clock::time_point t) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - t).count();
}

struct Address {
  sockaddr_storage addr{};
  socklen_t length = 0;
  int family = AF_UNSPEC;
};

// The IPv4 and IPv6 stream addresses getaddrinfo gives for host and port; its result code.
int Resolve(const std::string& host, const std::string& port, int flags, std::vector<Address>& found) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  addrinfo* list = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
  for (addrinfo* a = list; a; a = a->ai_next) {
    if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) || a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    Address addr;
    std::memcpy(&addr.addr, a->ai_addr, a->ai_addrlen);
    addr.length = a->ai_addrlen;
    addr.family = a->ai_family;
    found.push_back(addr);
  }
  if (list) ::freeaddrinfo(list);
  return rc;
}

// One name look-up, run by a helper thread that may outlive the request (getaddrinfo cannot
// be interrupted): the thread and the worker share this, and the worker drops its result when
// nobody waits for it any more.
struct Lookup {
  std::mutex mutex;
  bool done = false;            // guarded by mutex
  std::vector<Address> found;   // guarded by mutex
  std::string error;            // guarded by mutex
};

// Look-up threads running in this process (finished or abandoned ones not counted).
std::atomic<std::size_t> lookupThreads{0};

}  // namespace

struct HttpClient::Waker {
  int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  ~Waker() {
    if (fd >= 0) ::close(fd);
  }
  void Wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(fd, &one, sizeof one);
  }
  void Drain() const {
    std::uint64_t value = 0;
    [[maybe_unused]] const auto n = ::read(fd, &value, sizeof value);
  }
};

namespace {

// A connection to one server, plain or TLS.
struct Conn {
  int fd = -1;
  std::string key;  // origin (and trust file for https): where it may be reused
  std::unique_ptr<http::TlsSession> tls;
  Clock::time_point idleSince;
  int requests = 0;  // requests it carried

  ~Conn() {
    if (tls) tls->Close();
    tls.reset();
    if (fd >= 0) ::close(fd);
  }
};

enum class Io { Ok, WantRead, WantWrite, Closed, Error };

Io FromTls(http::TlsIo io) {
  switch (io) {
    case http::TlsIo::Ok: return Io::Ok;
    case http::TlsIo::WantRead: return Io::WantRead;
    case http::TlsIo::WantWrite: return Io::WantWrite;
    case http::TlsIo::Closed: return Io::Closed;
    case http::TlsIo::Error: break;
  }
  return Io::Error;
}

Io ConnRead(Conn& c, char* buffer, std::size_t size, std::size_t* got, std::string* error) {
  if (c.tls) return FromTls(c.tls->Read(buffer, size, got, error));
  const ssize_t n = ::recv(c.fd, buffer, size, 0);
  if (n > 0) {
    *got = static_cast<std::size_t>(n);
    return Io::Ok;
  }
  *got = 0;
  if (n == 0) return Io::Closed;
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Io::WantRead;
  *error = std::string("receiving failed: ") + std::strerror(errno);
  return Io::Error;
}

Io ConnWrite(Conn& c, const char* data, std::size_t size, std::size_t* written, std::string* error) {
  if (c.tls) return FromTls(c.tls->Write(data, size, written, error));
  const ssize_t n = ::send(c.fd, data, size, MSG_NOSIGNAL);
  if (n >= 0) {
    *written = static_cast<std::size_t>(n);
    return Io::Ok;
  }
  *written = 0;
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Io::WantWrite;
  *error = std::string("sending failed: ") + std::strerror(errno);
  return Io::Error;
}

// Acknowledges what arrives at once rather than after the delayed-ACK wait (40 ms), for the
// reads to come (Linux drops back to delayed ACKs on its own). A server that writes a reply in
// two pieces without TCP_NODELAY (head and body, or TLS session tickets and the reply) holds
// the second back until the first is acknowledged, and on a kept-alive connection that wait
// would come with every request.
void AckAtOnce(const Conn& c) {
  const int one = 1;
  ::setsockopt(c.fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
}

enum class Step { Start, Resolving, Connecting, Handshaking, Sending, Receiving };

}  // namespace

struct HttpClient::Job {
  RequestId id = kNoRequest;
  Kind kind = Kind::Get;
  std::string url;
  std::string postBody;
  std::string path;      // downloads: final file
  std::string tempPath;  // downloads: file being written
  std::chrono::milliseconds timeout{0};
  std::size_t maxBytes = 0;
  std::string caFile;    // https trust: empty for the system's store

  // Worker-side state.
  Clock::time_point started;
  Clock::time_point deadline = Clock::time_point::max();
  http::Url target;
  int redirects = 0;
  Step step = Step::Start;
  std::shared_ptr<Lookup> lookup;
  std::string lookupKey;
  std::vector<Address> addresses;
  std::size_t nextAddress = 0;
  Clock::time_point attemptDeadline = Clock::time_point::max();
  std::string connectError;
  std::unique_ptr<Conn> conn;
  bool reused = false;     // conn carried an earlier request
  bool fresh = false;      // a reused connection failed: the retry opens a new one
  short events = 0;        // what the current step waits for on conn->fd
  short revents = 0;       // what the last poll() reported for it
  std::string request;
  std::size_t sent = 0;
  std::unique_ptr<http::ReplyReader> reader;
  std::string redirectTo;
  std::FILE* file = nullptr;
  std::string body;
  std::size_t received = 0;
  bool tooLarge = false;
  bool fileError = false;
  bool busy = false;  // stopped with work left that needs no waiting

  ~Job() {
    if (file) std::fclose(file);
  }

  void DropTempFile() {
    if (file) {
      std::fclose(file);
      file = nullptr;
    }
    if (!tempPath.empty()) {
      std::error_code ec;
      std::filesystem::remove(tempPath, ec);
    }
  }
};

namespace {

using Job = HttpClient::Job;

std::string AddressText(const http::Url& url) {
  return url.host + " port " + std::to_string(url.port);
}

const char* MethodOf(const Job& job) { return job.kind == Kind::Post ? "POST" : "GET"; }

// The worker's connections, look-ups and TLS settings; lives as long as the worker thread.
class Transfers {
 public:
  explicit Transfers(std::shared_ptr<HttpClient::Waker> waker) : waker_(std::move(waker)) {}

  // Prepares a job handed over by Submit. Returns an error text, empty on success.
  std::string SetUp(Job& job) {
    job.started = Clock::now();
    if (job.timeout.count() > 0) job.deadline = job.started + job.timeout;
    std::string error;
    auto url = http::ParseUrl(job.url, &error);
    if (!url) return error;
    job.target = std::move(*url);
    if (job.kind == Kind::Download) {
      std::error_code ec;
      const auto parent = std::filesystem::path(job.path).parent_path();
      if (!parent.empty()) std::filesystem::create_directories(parent, ec);
      job.tempPath = job.path + ".part-" + std::to_string(job.id);
      job.file = std::fopen(job.tempPath.c_str(), "wb");
      if (!job.file) return "cannot write " + job.tempPath;
    }
    return {};
  }

  // Moves a job on as far as it goes without blocking. Returns true when it finished: `out`
  // holds its reply or error (downloads not yet renamed).
  bool Advance(Job& job, HttpResponse& out);

  // Fails a job whose time ran out.
  void TimeOut(Job& job, HttpResponse& out) {
    out.timedOut = true;
    std::string where;
    switch (job.step) {
      case Step::Start:
      case Step::Resolving: where = "resolving " + job.target.host; break;
      case Step::Connecting: where = "connecting to " + AddressText(job.target); break;
      case Step::Handshaking: where = "in the TLS handshake with " + job.target.host; break;
      case Step::Sending: where = "sending the request to " + job.target.host; break;
      case Step::Receiving:
        where = job.reader && job.reader->state() == http::ReplyReader::State::Body
                    ? "with " + std::to_string(job.reader->bodyBytes()) + " body bytes received from " + job.target.host
                    : "waiting for the reply of " + job.target.host;
        break;
    }
    out.error = "timed out after " + std::to_string(job.timeout.count()) + " ms " + where;
    if (job.reader && job.reader->state() != http::ReplyReader::State::Head) out.status = job.reader->status();
    Drop(job);
  }

  // What to poll: the wake-up descriptor, each waiting job's socket and each idle connection.
  void Wait(const std::vector<Job*>& jobs, const HttpClient::Waker& waker) {
    fds_.clear();
    fds_.push_back(pollfd{waker.fd, POLLIN, 0});
    Clock::time_point until = Clock::now() + std::chrono::seconds(1);
    for (Job* job : jobs) {
      job->revents = 0;
      if (job->busy) until = Clock::now();
      until = std::min({until, job->deadline, job->attemptDeadline});
      if (job->conn && job->events) fds_.push_back(pollfd{job->conn->fd, job->events, 0});
    }
    const std::size_t idleFrom = fds_.size();
    std::vector<Conn*> idle;
    for (auto& [key, list] : idle_) {
      for (auto& c : list) {
        fds_.push_back(pollfd{c->fd, POLLIN, 0});
        idle.push_back(c.get());
        until = std::min(until, c->idleSince + kIdleKeep);
      }
    }
    const auto wait = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
    const int timeout = static_cast<int>(std::clamp<long long>(wait + 1, 0, 1000));
    const int n = ::poll(fds_.data(), fds_.size(), timeout);
    if (n <= 0) {
      ReapIdle({});
      return;
    }
    if (fds_[0].revents) waker.Drain();
    std::size_t at = 1;
    for (Job* job : jobs) {
      if (job->conn && job->events) job->revents = fds_[at++].revents;
    }
    // An idle connection that becomes readable was closed by the server (or sent something
    // nobody asked for): either way it cannot carry a request any more.
    std::vector<Conn*> dead;
    for (std::size_t i = idleFrom; i < fds_.size(); ++i) {
      if (fds_[i].revents) dead.push_back(idle[i - idleFrom]);
    }
    ReapIdle(dead);
  }

  // Forgets a job's connection and look-up (a cancelled or failed transfer).
  void Drop(Job& job) {
    job.conn.reset();
    ForgetLookup(job);
  }

 private:
  bool Fail(Job& job, HttpResponse& out, std::string error) {
    out.error = std::move(error);
    if (job.reader && job.reader->state() != http::ReplyReader::State::Head && job.reader->status() >= 200) {
      out.status = job.reader->status();
    }
    Drop(job);
    return true;
  }

  void ForgetLookup(Job& job) {
    if (!job.lookup) return;
    job.lookup.reset();
    auto it = lookups_.find(job.lookupKey);
    // The last waiter gone: the helper thread's result is dropped when it comes.
    if (it != lookups_.end() && it->second.use_count() == 1) lookups_.erase(it);
  }

  std::unique_ptr<Conn> TakeIdle(const std::string& key) {
    auto it = idle_.find(key);
    if (it == idle_.end()) return nullptr;
    auto& list = it->second;
    std::unique_ptr<Conn> out;
    while (!list.empty() && !out) {
      std::unique_ptr<Conn> c = std::move(list.back());  // the most recently used
      list.pop_back();
      pollfd p{c->fd, POLLIN, 0};
      if (Clock::now() - c->idleSince < kIdleKeep && ::poll(&p, 1, 0) == 0) out = std::move(c);
    }
    if (list.empty()) idle_.erase(it);
    return out;
  }

  void KeepIdle(std::unique_ptr<Conn> c) {
    c->idleSince = Clock::now();
    auto& list = idle_[c->key];
    list.push_back(std::move(c));
    if (list.size() > kIdlePerOrigin) list.erase(list.begin());
    std::size_t total = 0;
    for (auto& [key, l] : idle_) total += l.size();
    while (total > kIdleTotal) {
      // Drop the connection idle longest.
      auto oldest = idle_.end();
      for (auto it = idle_.begin(); it != idle_.end(); ++it) {
        if (!it->second.empty() && (oldest == idle_.end() || it->second.front()->idleSince < oldest->second.front()->idleSince)) {
          oldest = it;
        }
      }
      oldest->second.erase(oldest->second.begin());
      if (oldest->second.empty()) idle_.erase(oldest);
      --total;
    }
  }

  void ReapIdle(const std::vector<Conn*>& dead) {
    const auto now = Clock::now();
    for (auto it = idle_.begin(); it != idle_.end();) {
      auto& list = it->second;
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&](const std::unique_ptr<Conn>& c) {
                                  return now - c->idleSince >= kIdleKeep ||
                                         std::find(dead.begin(), dead.end(), c.get()) != dead.end();
                                }),
                 list.end());
      it = list.empty() ? idle_.erase(it) : std::next(it);
    }
  }

  std::string ConnKey(const Job& job) const {
    return job.target.https ? job.target.Origin() + " " + job.caFile : job.target.Origin();
  }

  // Starts (or joins) the look-up of the job's host. False while no place is free.
  bool StartLookup(Job& job) {
    job.lookupKey = job.target.host + " " + std::to_string(job.target.port);
    if (auto it = lookups_.find(job.lookupKey); it != lookups_.end()) {
      job.lookup = it->second;
      return true;
    }
    // Abandoned look-ups count too: a resolver that hangs must not gather threads.
    if (lookupThreads.load() >= kMaxLookups) return false;
    auto lookup = std::make_shared<Lookup>();
    try {
      ++lookupThreads;
      std::thread([lookup, waker = waker_, host = job.target.host, port = std::to_string(job.target.port)] {
        std::vector<Address> found;
        const int rc = Resolve(host, port, 0, found);
        {
          std::lock_guard lock(lookup->mutex);
          lookup->done = true;
          lookup->found = std::move(found);
          if (rc != 0) {
            lookup->error = "cannot resolve " + host + ": " + ::gai_strerror(rc);
          } else if (lookup->found.empty()) {
            lookup->error = "cannot resolve " + host + ": no IPv4 or IPv6 address";
          }
        }
        --lookupThreads;
        waker->Wake();
      }).detach();
    } catch (const std::system_error& e) {
      --lookupThreads;
      std::lock_guard lock(lookup->mutex);
      lookup->done = true;
      lookup->error = std::string("cannot resolve ") + job.target.host + ": " + e.what();
    }
    lookups_.emplace(job.lookupKey, lookup);
    job.lookup = std::move(lookup);
    return true;
  }

  // Addresses of the job's host without a look-up, when it names an address or was looked up
  // lately.
  bool KnownAddresses(Job& job) {
    if (job.target.ipLiteral) {
      // A numeric host and port never wait for a resolver.
      job.addresses.clear();
      Resolve(job.target.host, std::to_string(job.target.port), AI_NUMERICHOST | AI_NUMERICSERV, job.addresses);
      return !job.addresses.empty();
    }
    const std::string key = job.target.host + " " + std::to_string(job.target.port);
    auto it = resolved_.find(key);
    if (it == resolved_.end()) return false;
    if (Clock::now() >= it->second.until) {
      resolved_.erase(it);
      return false;
    }
    job.addresses = it->second.addresses;
    return true;
  }

  // Opens a socket to the next address. False when none is left (job.connectError says why).
  bool ConnectNext(Job& job) {
    while (job.nextAddress < job.addresses.size()) {
      const Address& a = job.addresses[job.nextAddress++];
      const int fd = ::socket(a.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (fd < 0) {
        job.connectError = std::strerror(errno);
        continue;
      }
      auto c = std::make_unique<Conn>();
      c->fd = fd;
      c->key = ConnKey(job);
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.length) != 0 && errno != EINPROGRESS) {
        job.connectError = std::strerror(errno);
        continue;
      }
      // Several addresses share the time left; the last one gets all of it.
      const std::size_t left = job.addresses.size() - job.nextAddress + 1;
      const auto now = Clock::now();
      if (left <= 1) {
        job.attemptDeadline = Clock::time_point::max();
      } else if (job.deadline == Clock::time_point::max()) {
        job.attemptDeadline = now + kAttemptCap;
      } else {
        job.attemptDeadline = now + (job.deadline - now) / static_cast<int>(left);
      }
      job.conn = std::move(c);
      job.reused = false;
      job.events = POLLOUT;
      return true;
    }
    // No address answered: look the name up again next time.
    resolved_.erase(job.target.host + " " + std::to_string(job.target.port));
    return false;
  }

  void BeginRequest(Job& job) {
    job.step = Step::Sending;
    job.attemptDeadline = Clock::time_point::max();
    ++job.conn->requests;
    job.request = job.kind == Kind::Post
                      ? http::BuildRequest("POST", job.target, "application/x-www-form-urlencoded", job.postBody)
                      : http::BuildRequest("GET", job.target, {}, {});
    job.sent = 0;
    job.events = POLLOUT;
    job.reader = std::make_unique<http::ReplyReader>();
    Job* j = &job;
    job.reader->onHead = [j] {
      const int status = j->reader->status();
      const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
      if (j->kind != Kind::Post && redirect) {
        if (auto location = j->reader->Header("location")) {
          j->redirectTo = *location;
          return false;
        }
      }
      if (auto length = j->reader->contentLength(); length && *length > j->maxBytes) {
        j->tooLarge = true;
        return false;
      }
      return true;
    };
    job.reader->onBody = [j](std::string_view data) {
      if (j->received + data.size() > j->maxBytes) {
        j->tooLarge = true;
        return false;
      }
      j->received += data.size();
      if (j->kind == Kind::Download) {
        if (std::fwrite(data.data(), 1, data.size(), j->file) != data.size()) {
          j->fileError = true;
          return false;
        }
      } else {
        j->body.append(data);
      }
      return true;
    };
    Trace(std::string("> ") + MethodOf(job) + " " + job.target.ForLog() +
          (job.conn->requests > 1 ? " (kept-alive connection, request " + std::to_string(job.conn->requests) + ")"
                                  : " (new connection)"));
  }

  // A kept-alive connection the server had closed before our request reached it: the request
  // goes again on a new connection (once), as nothing of a reply arrived.
  bool RetryFresh(Job& job) {
    if (!job.reused || job.fresh || !job.reader || !job.reader->nothingReceived()) return false;
    Trace("  the kept-alive connection to " + job.target.Origin() + " was closed; again on a new one");
    job.conn.reset();
    job.reader.reset();
    job.fresh = true;
    job.step = Step::Start;
    return true;
  }

  bool Redirect(Job& job, HttpResponse& out) {
    const std::string next = http::ResolveLocation(job.target, job.redirectTo);
    job.redirectTo.clear();
    job.conn.reset();  // the redirect's own body is never read
    if (job.redirects >= kMaxRedirects) {
      return Fail(job, out, "more than " + std::to_string(kMaxRedirects) + " redirects (the last to " + next + ")");
    }
    std::string error;
    auto url = http::ParseUrl(next, &error);
    if (!url) return Fail(job, out, "redirect refused: " + error);
    Trace("  " + std::to_string(job.reader->status()) + " redirect to " + url->ForLog());
    ++job.redirects;
    job.target = std::move(*url);
    job.reader.reset();
    job.fresh = false;
    job.step = Step::Start;
    return false;
  }

  std::shared_ptr<HttpClient::Waker> waker_;
  std::map<std::string, std::vector<std::unique_ptr<Conn>>> idle_;
  std::unordered_map<std::string, std::shared_ptr<Lookup>> lookups_;
  struct Resolved {
    std::vector<Address> addresses;
    Clock::time_point until;
  };
  std::unordered_map<std::string, Resolved> resolved_;
  std::unique_ptr<http::TlsContext> tls_;
  std::vector<pollfd> fds_;
};

bool Transfers::Advance(Job& job, HttpResponse& out) {
  job.busy = false;
  for (int rounds = 0; rounds < 64; ++rounds) {
    switch (job.step) {
      case Step::Start: {
        job.addresses.clear();
        job.nextAddress = 0;
        job.connectError.clear();
        if (!job.fresh) {
          if (auto c = TakeIdle(ConnKey(job))) {
            job.conn = std::move(c);
            job.reused = true;
            BeginRequest(job);
            break;
          }
        }
        if (KnownAddresses(job)) {
          job.step = Step::Connecting;
          if (!ConnectNext(job)) return Fail(job, out, "cannot connect to " + AddressText(job.target) + ": " + job.connectError);
          return false;
        }
        job.step = Step::Resolving;
        break;
      }
      case Step::Resolving: {
        if (!job.lookup && !StartLookup(job)) return false;
        std::vector<Address> found;
        std::string error;
        {
          std::lock_guard lock(job.lookup->mutex);
          if (!job.lookup->done) return false;
          found = job.lookup->found;
          error = job.lookup->error;
        }
        ForgetLookup(job);
        if (!error.empty()) return Fail(job, out, error);
        resolved_[job.target.host + " " + std::to_string(job.target.port)] = Resolved{found, Clock::now() + kLookupKeep};
        job.addresses = std::move(found);
        job.step = Step::Connecting;
        if (!ConnectNext(job)) return Fail(job, out, "cannot connect to " + AddressText(job.target) + ": " + job.connectError);
        return false;
      }
      case Step::Connecting: {
        const bool ready = (job.revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
        if (!ready) {
          if (Clock::now() < job.attemptDeadline) return false;
          job.connectError = "no answer";
        } else {
          int err = 0;
          socklen_t len = sizeof err;
          if (::getsockopt(job.conn->fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
          if (err == 0) {
            job.revents = 0;
            if (job.target.https) {
              job.step = Step::Handshaking;
              break;
            }
            BeginRequest(job);
            break;
          }
          job.connectError = std::strerror(err);
        }
        job.conn.reset();
        job.revents = 0;
        if (!ConnectNext(job)) return Fail(job, out, "cannot connect to " + AddressText(job.target) + ": " + job.connectError);
        return false;
      }
      case Step::Handshaking: {
        std::string error;
        if (!job.conn->tls) {
          if (!tls_ || tls_->caFile() != job.caFile) {
            tls_ = http::TlsContext::Create(job.caFile, &error);
            if (!tls_) return Fail(job, out, error);
            static std::once_flag exitHook;
            // Registered after OpenSSL's own set-up, so it runs before anything OpenSSL left
            // for the exit: the shared client's worker stops first.
            std::call_once(exitHook, [] { std::atexit(&StopSharedClientAtExit); });
          }
          job.conn->tls = http::TlsSession::Create(*tls_, job.conn->fd, job.target.host, job.target.ipLiteral, &error);
          if (!job.conn->tls) return Fail(job, out, error);
        }
        const http::TlsIo shake = job.conn->tls->Handshake(&error);
        AckAtOnce(*job.conn);
        switch (shake) {
          case http::TlsIo::Ok:
            BeginRequest(job);
            break;
          case http::TlsIo::WantRead:
            job.events = POLLIN;
            return false;
          case http::TlsIo::WantWrite:
            job.events = POLLOUT;
            return false;
          case http::TlsIo::Closed:
          case http::TlsIo::Error:
            return Fail(job, out, error);
        }
        break;
      }
      case Step::Sending: {
        std::size_t written = 0;
        std::string error;
        const Io io = ConnWrite(*job.conn, job.request.data() + job.sent, job.request.size() - job.sent, &written, &error);
        if (io == Io::Ok) {
          job.sent += written;
          if (job.sent < job.request.size()) break;
          job.request.clear();
          job.request.shrink_to_fit();
          job.step = Step::Receiving;
          job.events = POLLIN;
          break;
        }
        if (io == Io::WantRead || io == Io::WantWrite) {
          job.events = io == Io::WantRead ? POLLIN : POLLOUT;
          return false;
        }
        if (RetryFresh(job)) break;
        return Fail(job, out, error.empty() ? "the server closed the connection" : error);
      }
      case Step::Receiving: {
        char buffer[kReadBuffer];
        std::size_t got = 0;
        std::string error;
        const Io io = ConnRead(*job.conn, buffer, sizeof buffer, &got, &error);
        AckAtOnce(*job.conn);
        http::ReplyReader& reader = *job.reader;
        bool leftover = false;
        if (io == Io::Ok) {
          leftover = reader.Feed(buffer, got) < got;
          if (!reader.finished()) break;
        } else if (io == Io::WantRead || io == Io::WantWrite) {
          job.events = io == Io::WantRead ? POLLIN : POLLOUT;
          return false;
        } else if (io == Io::Closed) {
          reader.End();
        } else {
          if (RetryFresh(job)) break;
          return Fail(job, out, error);
        }
        // The reply ended one way or another.
        if (!job.redirectTo.empty()) {
          if (Redirect(job, out)) return true;
          break;
        }
        if (job.tooLarge) {
          out.tooLarge = true;
          return Fail(job, out, "reply larger than " + std::to_string(job.maxBytes) + " bytes");
        }
        if (job.fileError) return Fail(job, out, "cannot write " + job.tempPath);
        if (!reader.done()) {
          if (RetryFresh(job)) break;
          return Fail(job, out, reader.error() + " (" + job.target.host + ")");
        }
        out.status = reader.status();
        Trace("< " + std::to_string(out.status) + " " + job.target.ForLog() + ", " +
              std::to_string(reader.bodyBytes()) + " body bytes, " + std::to_string(MillisSince(job.started)) + " ms");
        if (reader.keepAlive() && !leftover && io == Io::Ok) {
          KeepIdle(std::move(job.conn));
        } else {
          job.conn.reset();
        }
        return true;
      }
    }
  }
  job.busy = true;  // more to do: the next round of the worker goes on, after the others' turn
  return false;
}

}  // namespace

HttpClient& HttpClient::Instance() {
  static HttpClient client;
  sharedClient.store(&client);
  return client;
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
  HttpClient* self = this;
  sharedClient.compare_exchange_strong(self, nullptr);
  Shutdown();
}

std::string HttpClient::EncodeForm(const HttpFields& fields) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  auto encode = [&](const std::string& s) {
    for (unsigned char c : s) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '.' || c == '_' || c == '*') {
        out.push_back(static_cast<char>(c));
      } else if (c == ' ') {
        out.push_back('+');
      } else {
        out.push_back('%');
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
      }
    }
  };
  bool first = true;
  for (const auto& [key, value] : fields) {
    if (!first) out.push_back('&');
    first = false;
    encode(key);
    out.push_back('=');
    encode(value);
  }
  return out;
}

void HttpClient::SetTrustedCertificates(std::string pemFile) {
  std::lock_guard lock(mutex_);
  trustedCertificates_ = std::move(pemFile);
}

RequestId HttpClient::PostForm(std::string url, HttpFields fields,
                               std::chrono::milliseconds timeout, HttpCallback done) {
  auto job = std::make_unique<Job>();
  job->kind = Kind::Post;
  job->url = std::move(url);
  job->postBody = EncodeForm(fields);
  job->timeout = timeout;
  job->maxBytes = maxReplyBytes_;
  return Submit(std::move(job), std::move(done));
}

RequestId HttpClient::Get(std::string url, std::chrono::milliseconds timeout, HttpCallback done) {
  auto job = std::make_unique<Job>();
  job->kind = Kind::Get;
  job->url = std::move(url);
  job->timeout = timeout;
  job->maxBytes = maxReplyBytes_;
  return Submit(std::move(job), std::move(done));
}

RequestId HttpClient::Download(std::string url, std::string path,
                               std::chrono::milliseconds timeout, HttpCallback done) {
  auto job = std::make_unique<Job>();
  job->kind = Kind::Download;
  job->url = std::move(url);
  job->path = std::move(path);
  job->timeout = timeout;
  job->maxBytes = maxDownloadBytes_;
  return Submit(std::move(job), std::move(done));
}

RequestId HttpClient::Submit(std::unique_ptr<Job> job, HttpCallback done) {
  const RequestId id = nextId_.fetch_add(1);
  job->id = id;
  std::lock_guard lock(mutex_);
  job->caFile = trustedCertificates_;
  pending_.emplace(id, std::move(done));
  EnsureWorker();
  submitted_.push_back(std::move(job));
  waker_->Wake();
  return id;
}

void HttpClient::EnsureWorker() {
  if (worker_.joinable()) return;
  stop_ = false;
  if (!waker_) waker_ = std::make_shared<Waker>();
  worker_ = std::thread([this, waker = waker_] { WorkerMain(waker); });
}

void HttpClient::Cancel(RequestId id) {
  HttpCallback dropped;  // declared first: destroyed after the lock is released
  std::lock_guard lock(mutex_);
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  dropped = std::move(it->second);
  pending_.erase(it);
  cancelled_.push_back(id);
  if (waker_) waker_->Wake();
}

void HttpClient::Complete(std::unique_ptr<Job> job, HttpResponse response) {
  {
    std::lock_guard lock(mutex_);
    done_.push_back(Done{job->id, std::move(response)});
  }
  doneCv_.notify_all();
}

namespace {

// The reply of a finished job; downloads are renamed into place or removed.
void FinishDownload(Job& job, HttpResponse& r) {
  if (job.kind != Kind::Download) {
    r.body = std::move(job.body);
    return;
  }
  if (job.file) {
    if (std::fclose(job.file) != 0 && r.error.empty()) r.error = "cannot write " + job.tempPath;
    job.file = nullptr;
  }
  if (r.ok()) {
    std::error_code ec;
    std::filesystem::rename(job.tempPath, job.path, ec);
    if (ec) {
      r.error = "cannot rename " + job.tempPath + ": " + ec.message();
    } else {
      r.path = job.path;
    }
  }
  if (!r.ok()) job.DropTempFile();
}

}  // namespace

void HttpClient::WorkerMain(std::shared_ptr<Waker> waker) {
  // A server that closes while TLS writes to it must not stop the game with SIGPIPE (plain
  // sockets use MSG_NOSIGNAL; OpenSSL's writes cannot). Only this thread blocks it.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  Transfers transfers(waker);
  std::map<RequestId, std::unique_ptr<Job>> active;  // in request order
  std::vector<Job*> waiting;
  while (!stop_) {
    std::deque<std::unique_ptr<Job>> incoming;
    std::vector<RequestId> cancels;
    {
      std::lock_guard lock(mutex_);
      incoming.swap(submitted_);
      cancels.swap(cancelled_);
    }
    for (auto& job : incoming) {
      const std::string err = transfers.SetUp(*job);
      if (!err.empty()) {
        job->DropTempFile();
        KLOG_DEBUG("net", "{} not requested: {}", job->url, err);
        Trace("! " + std::string(MethodOf(*job)) + " refused: " + err);
        HttpResponse r;
        r.error = err;
        Complete(std::move(job), std::move(r));
        continue;
      }
      const RequestId id = job->id;
      active.emplace(id, std::move(job));
    }
    for (RequestId id : cancels) {
      auto it = active.find(id);
      if (it == active.end()) continue;
      transfers.Drop(*it->second);
      it->second->DropTempFile();
      active.erase(it);
    }

    waiting.clear();
    for (auto it = active.begin(); it != active.end();) {
      Job& job = *it->second;
      HttpResponse r;
      bool finished = false;
      if (Clock::now() >= job.deadline) {
        transfers.TimeOut(job, r);
        finished = true;
      } else {
        finished = transfers.Advance(job, r);
      }
      if (!finished) {
        waiting.push_back(&job);
        ++it;
        continue;
      }
      FinishDownload(job, r);
      if (!r.ok()) {
        KLOG_DEBUG("net", "{} failed: status {} {}", job.url, r.status, r.error);
        if (!r.error.empty()) Trace("! " + std::string(MethodOf(job)) + " " + job.target.ForLog() + ": " + r.error);
      }
      std::unique_ptr<Job> owned = std::move(it->second);
      it = active.erase(it);
      Complete(std::move(owned), std::move(r));
    }
    if (stop_) break;
    // A job that still has work without waiting (a long reply read in rounds) polls without
    // sleeping.
    transfers.Wait(waiting, *waker);
  }
  for (auto& [id, job] : active) {
    transfers.Drop(*job);
    job->DropTempFile();
  }
}

int HttpClient::Poll() {
  std::deque<Done> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(done_);
  }
  int ran = 0;
  for (auto& d : ready) {
    HttpCallback callback;
    {
      // A callback that ran earlier in this loop may have cancelled a later request.
      std::lock_guard lock(mutex_);
      auto it = pending_.find(d.id);
      if (it == pending_.end()) continue;
      callback = std::move(it->second);
      pending_.erase(it);
    }
    ++ran;
    if (callback) callback(d.response);
  }
  return ran;
}

bool HttpClient::WaitForCompletion(std::chrono::milliseconds maxWait) {
  std::unique_lock lock(mutex_);
  return doneCv_.wait_for(lock, maxWait, [this] { return !done_.empty(); });
}

void HttpClient::Shutdown() {
  std::thread worker;
  {
    std::lock_guard lock(mutex_);
    if (!worker_.joinable()) return;
    stop_ = true;
    if (waker_) waker_->Wake();
    worker = std::move(worker_);
  }
  worker.join();
  std::unordered_map<RequestId, HttpCallback> dropped;  // destroyed after the lock is released
  std::lock_guard lock(mutex_);
  for (auto& job : submitted_) job->DropTempFile();
  submitted_.clear();
  cancelled_.clear();
  done_.clear();
  dropped.swap(pending_);
}

std::size_t HttpClient::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace engine
