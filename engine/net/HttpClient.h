#pragma once
// Asynchronous HTTP/1.1 client. Transfers run on one background worker (non-blocking sockets
// and poll(); name look-ups on short-lived helper threads, so one slow look-up holds up no
// other transfer); each finished transfer is queued and its callback runs on the thread that
// calls Poll() — the engine's main thread, once per frame. Nothing else is shared with the
// worker. Connections to a server are kept open for its next requests (HTTP keep-alive).
//
// Per request: a total time-out, a cap on the reply size, certificates and host names
// verified for https (OpenSSL's libssl, opened on the first https connection), only http and
// https allowed (also across redirects).
// KELVO_HTTP_VERBOSE=1 in the environment prints one line per request and per reply on
// stderr (method, URL without its query, status, sizes, times; never bodies).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

using RequestId = std::uint64_t;
constexpr RequestId kNoRequest = 0;

struct HttpResponse {
  int status = 0;          // HTTP status; 0 when no reply arrived
  std::string body;        // reply body (empty for downloads: the body went to the file)
  std::string error;       // transfer error text; empty when the transfer completed
  bool timedOut = false;   // the time-out ended the transfer
  bool tooLarge = false;   // the reply exceeded the size cap
  std::string path;        // downloads: the file written (only when ok())

  // The transfer completed and the server answered with a status below 400.
  bool ok() const { return error.empty() && status > 0 && status < 400; }
};

using HttpFields = std::vector<std::pair<std::string, std::string>>;
using HttpCallback = std::function<void(const HttpResponse&)>;

class HttpClient {
 public:
  static HttpClient& Instance();

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // POST of fields as application/x-www-form-urlencoded (UTF-8), in the given order.
  RequestId PostForm(std::string url, HttpFields fields, std::chrono::milliseconds timeout,
                     HttpCallback done);
  // Plain GET; redirects are followed (at most 5, http/https only).
  RequestId Get(std::string url, std::chrono::milliseconds timeout, HttpCallback done);
  // GET into a file: written to "<path>.part-N" and renamed onto `path` only when the whole
  // reply arrived with a success status, so a failed download never leaves a partial file.
  RequestId Download(std::string url, std::string path, std::chrono::milliseconds timeout,
                     HttpCallback done);

  // The callback of a cancelled request is never called (also when it already finished and
  // waits in the completion queue).
  void Cancel(RequestId id);

  // Runs the callbacks of every finished transfer, in completion order, on the calling thread.
  // Returns how many ran.
  int Poll();

  // Blocks until at least one finished transfer waits for Poll() or `maxWait` passed.
  // For tools and tests that have no frame loop.
  bool WaitForCompletion(std::chrono::milliseconds maxWait);

  // Stops the worker; transfers in flight are aborted and their callbacks dropped. A later
  // request starts a fresh worker.
  void Shutdown();

  // Reply size caps (bytes). Replies beyond the cap fail with tooLarge set.
  void SetMaxReplyBytes(std::size_t bytes) { maxReplyBytes_ = bytes; }
  void SetMaxDownloadBytes(std::size_t bytes) { maxDownloadBytes_ = bytes; }
  std::size_t maxReplyBytes() const { return maxReplyBytes_; }
  std::size_t maxDownloadBytes() const { return maxDownloadBytes_; }

  // https servers must chain to the certificates of this PEM file instead of the system's
  // trust store (empty: the system's store). Applies to requests made afterwards.
  void SetTrustedCertificates(std::string pemFile);

  // Requests started and not yet handed out by Poll() (cancelled ones excluded).
  std::size_t Pending() const;

  // application/x-www-form-urlencoded body of the fields (space as '+', UTF-8 bytes as %XX).
  static std::string EncodeForm(const HttpFields& fields);

  struct Job;    // one transfer (defined in the .cpp)
  struct Waker;  // wakes the worker from its poll()

 private:
  RequestId Submit(std::unique_ptr<Job> job, HttpCallback done);
  void EnsureWorker();
  void WorkerMain(std::shared_ptr<Waker> waker);
  void Complete(std::unique_ptr<Job> job, HttpResponse response);

  struct Done {
    RequestId id;
    HttpResponse response;
  };

  mutable std::mutex mutex_;
  std::condition_variable doneCv_;
  std::deque<std::unique_ptr<Job>> submitted_;  // guarded by mutex_
  std::vector<RequestId> cancelled_;            // guarded by mutex_, read by the worker
  std::deque<Done> done_;                       // guarded by mutex_
  // Callbacks of requests not yet handed out; they never leave the caller's thread.
  std::unordered_map<RequestId, HttpCallback> pending_;  // guarded by mutex_
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::shared_ptr<Waker> waker_;      // guarded by mutex_ (made with the first worker)
  std::string trustedCertificates_;  // guarded by mutex_
  std::atomic<RequestId> nextId_{1};
  std::atomic<std::size_t> maxReplyBytes_{4u << 20};
  std::atomic<std::size_t> maxDownloadBytes_{64u << 20};
};

}  // namespace engine
