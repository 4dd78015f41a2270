#pragma once
// The server's HTTP/1.1 layer: event-driven on Boost.Asio/Beast, so a connection costs no
// thread while it waits. Slow clients are bounded by deadlines, not by a pool of threads:
//  - a whole request (headers and body) must arrive within `requestTimeout`; a kept-alive
//    connection may wait `keepAliveIdle` for its next request's headers;
//  - at most `maxConnections` connections, and `maxPerAddress` from one address (0: no cap);
//  - each request's body limit comes from `bodyLimit(method, path)` and is the one enforced:
//    a larger Content-Length gets 413 before the body is read;
//  - handlers run on a pool of worker threads, never on the threads that move bytes.
// Stop() stops accepting, closes connections waiting for a request, lets requests in flight
// finish (up to `stopGrace`), then returns.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvo::server {

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // as sent: path and query, still percent-encoded
  std::string path;    // the target's path, percent-decoded ('+' stays '+')
  std::string body;
  std::string remote;  // peer address
  std::string contentType;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  // Filled in by the handler for the log: the API result code, -1 for none.
  int errcd = -1;
  std::string note;  // a short reason for the log (an error message), may be empty
};

struct HttpLimits {
  std::chrono::milliseconds requestTimeout{10000};
  std::chrono::milliseconds keepAliveIdle{30000};
  std::chrono::milliseconds writeTimeout{10000};
  std::chrono::milliseconds stopGrace{10000};
  std::size_t maxConnections = 10000;
  std::size_t maxPerAddress = 0;
  std::size_t headerLimit = 8192;
  int backlog = 1024;
  int ioThreads = 2;
  int workerThreads = 8;
};

class HttpServer {
 public:
  using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
  // Body bytes allowed for a request of this method and decoded path; 0: no body at all.
  using BodyLimit = std::function<std::size_t(const std::string& method, const std::string& path)>;
  // Called once per answered request (also for refusals the layer makes itself).
  using Logger = std::function<void(const HttpRequest&, const HttpResponse&, double milliseconds)>;

  HttpServer(HttpLimits limits, Handler handler, BodyLimit bodyLimit, Logger logger);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on host:port (0: a free port); returns the port. Throws std::runtime_error.
  int Bind(const std::string& host, int port);
  // Serves until Stop(); returns when stopped.
  void Run();
  // Safe from any thread (a signal-waiting one too); returns once Run() may return.
  void Stop();
  bool running() const;
  bool stopping() const;
  std::size_t connections() const;

  struct Impl;  // the I/O state, with its connections

 private:
  std::unique_ptr<Impl> impl_;
};

// Decodes %XX in a URL path; nothing on a broken escape.
bool DecodePath(const std::string& in, std::string* out);

}  // namespace kelvo::server
