#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <type_traits>
#include <unordered_map>

#include "engine/base/Log.h"

namespace engine {

namespace {

enum class Kind { Post, Get, Download };

constexpr long kMaxRedirects = 5;

// libcurl is opened when the first request is made rather than linked: it and the twenty-odd
// libraries it pulls in (TLS, Kerberos, LDAP, SSH, IDN...) take milliseconds to load and
// relocate at every start, and many runs (the hole simulator and solver, most tools and
// tests) never make a request. The calls go through this table of its functions.
constexpr const char* kCurlLibrary = "libcurl.so.4";

// The process-wide client of HttpClient::Instance(), while it exists.
std::atomic<HttpClient*> sharedClient{nullptr};

void StopSharedClientAtExit() {
  if (HttpClient* client = sharedClient.load()) client->Shutdown();
}

struct CurlApi {
  std::string error;  // empty once every function was found and curl_global_init succeeded
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_setopt) multi_setopt = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;

  bool ok() const { return error.empty(); }

  CurlApi() {
    void* lib = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      error = std::string("cannot load ") + kCurlLibrary + ": " + (why ? why : "unknown error");
      return;
    }
    auto find = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (!fn && error.empty()) error = std::string(kCurlLibrary) + " has no " + name;
    };
    find(global_init, "curl_global_init");
    find(easy_init, "curl_easy_init");
    find(easy_setopt, "curl_easy_setopt");
    find(easy_getinfo, "curl_easy_getinfo");
    find(easy_cleanup, "curl_easy_cleanup");
    find(easy_strerror, "curl_easy_strerror");
    find(slist_append, "curl_slist_append");
    find(slist_free_all, "curl_slist_free_all");
    find(multi_init, "curl_multi_init");
    find(multi_setopt, "curl_multi_setopt");
    find(multi_add_handle, "curl_multi_add_handle");
    find(multi_remove_handle, "curl_multi_remove_handle");
    find(multi_perform, "curl_multi_perform");
    find(multi_info_read, "curl_multi_info_read");
    find(multi_poll, "curl_multi_poll");
    find(multi_wakeup, "curl_multi_wakeup");
    find(multi_cleanup, "curl_multi_cleanup");
    if (!error.empty()) return;  // the library stays open: unloading curl is never safe mid-run
    if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      error = "curl_global_init failed";
      return;
    }
    // curl's global set-up initialises OpenSSL, which frees its state from an exit handler.
    // Handlers run last registered first, so this one stops the shared client's worker before
    // that: a worker still setting up a transfer while the process exits would call into a
    // torn-down OpenSSL (seen as a crash at the exit of a headless game).
    std::atexit(&StopSharedClientAtExit);
  }
};

// Loaded (and globally initialised) by the first call, from any thread. Never destroyed:
// HttpClient::Instance() is made before its first request loads curl, so at exit it goes after
// a static table would, and its shutdown still calls curl. The system frees libcurl's global
// state with the process.
const CurlApi& Curl() {
  static const CurlApi* api = new CurlApi();
  return *api;
}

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

  // Worker-side state.
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::FILE* file = nullptr;
  std::string body;
  std::size_t received = 0;
  bool tooLarge = false;
  bool fileError = false;
  char errbuf[CURL_ERROR_SIZE] = {0};

  ~Job() {
    if (file) std::fclose(file);
    if (headers) Curl().slist_free_all(headers);
    if (easy) Curl().easy_cleanup(easy);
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

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* job = static_cast<HttpClient::Job*>(user);
  const std::size_t n = size * count;
  if (job->received + n > job->maxBytes) {
    job->tooLarge = true;
    return 0;  // aborts the transfer with CURLE_WRITE_ERROR
  }
  job->received += n;
  if (job->kind == Kind::Download) {
    if (std::fwrite(data, 1, n, job->file) != n) {
      job->fileError = true;
      return 0;
    }
  } else {
    job->body.append(data, n);
  }
  return n;
}

// Prepares the easy handle of a job. Returns an error text, empty on success.
std::string SetUp(HttpClient::Job& job) {
  if (job.kind == Kind::Download) {
    std::error_code ec;
    const auto parent = std::filesystem::path(job.path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    job.tempPath = job.path + ".part-" + std::to_string(job.id);
    job.file = std::fopen(job.tempPath.c_str(), "wb");
    if (!job.file) return "cannot write " + job.tempPath;
  }
  const CurlApi& curl = Curl();
  job.easy = curl.easy_init();
  if (!job.easy) return "curl_easy_init failed";
  CURL* e = job.easy;
  const auto curl_easy_setopt = curl.easy_setopt;
  const auto curl_slist_append = curl.slist_append;
  curl_easy_setopt(e, CURLOPT_URL, job.url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, &job);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job.errbuf);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  if (std::getenv("KELVO_CURL_VERBOSE")) curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (job.timeout.count() > 0) {
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(job.timeout.count()));
  }
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &job);
  if (job.kind == Kind::Post) {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.postBody.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, job.postBody.c_str());
    // curl would otherwise wait for "100 Continue" before sending a large form.
    job.headers = curl_slist_append(job.headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, job.headers);
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
  }
  return {};
}

HttpResponse Finish(HttpClient::Job& job, CURLcode code) {
  HttpResponse r;
  const CurlApi& curl = Curl();
  long status = 0;
  curl.easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = static_cast<int>(status);
  if (code != CURLE_OK) {
    r.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    r.tooLarge = job.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
    if (r.tooLarge) {
      r.error = "reply larger than " + std::to_string(job.maxBytes) + " bytes";
    } else if (job.fileError) {
      r.error = "cannot write " + job.tempPath;
    } else {
      r.error = job.errbuf[0] ? std::string(job.errbuf) : std::string(curl.easy_strerror(code));
    }
    if (r.timedOut && r.error.find("imed out") == std::string::npos) {
      r.error = "timed out: " + r.error;
    }
  }
  if (job.kind == Kind::Download) {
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
  } else {
    r.body = std::move(job.body);
  }
  return r;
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
  const CurlApi& curl = Curl();
  {
    std::lock_guard lock(mutex_);
    pending_.emplace(id, std::move(done));
    if (curl.ok()) {
      EnsureWorker();
      submitted_.push_back(std::move(job));
      curl.multi_wakeup(static_cast<CURLM*>(multi_));
      return id;
    }
  }
  // Without libcurl every request fails, through its callback like any other failure.
  KLOG_ERROR("net", "{} not requested: {}", job->url, curl.error);
  HttpResponse r;
  r.error = curl.error;
  Complete(std::move(job), std::move(r));
  return id;
}

void HttpClient::EnsureWorker() {
  if (worker_.joinable()) return;
  stop_ = false;
  multi_ = Curl().multi_init();
  // HTTP/1.1 only: a new transfer to a host must not wait to learn whether a connection that
  // is still being set up could be shared.
  Curl().multi_setopt(static_cast<CURLM*>(multi_), CURLMOPT_PIPELINING, CURLPIPE_NOTHING);
  worker_ = std::thread([this] { WorkerMain(); });
}

void HttpClient::Cancel(RequestId id) {
  HttpCallback dropped;  // declared first: destroyed after the lock is released
  std::lock_guard lock(mutex_);
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  dropped = std::move(it->second);
  pending_.erase(it);
  cancelled_.push_back(id);
  if (multi_) Curl().multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpClient::Complete(std::unique_ptr<Job> job, HttpResponse response) {
  {
    std::lock_guard lock(mutex_);
    done_.push_back(Done{job->id, std::move(response)});
  }
  doneCv_.notify_all();
}

void HttpClient::WorkerMain() {
  auto* multi = static_cast<CURLM*>(multi_);
  const CurlApi& curl = Curl();
  std::unordered_map<RequestId, std::unique_ptr<Job>> active;
  while (!stop_) {
    std::deque<std::unique_ptr<Job>> incoming;
    std::vector<RequestId> cancels;
    {
      std::lock_guard lock(mutex_);
      incoming.swap(submitted_);
      cancels.swap(cancelled_);
    }
    for (auto& job : incoming) {
      const std::string err = SetUp(*job);
      if (!err.empty()) {
        job->DropTempFile();
        HttpResponse r;
        r.error = err;
        Complete(std::move(job), std::move(r));
        continue;
      }
      curl.multi_add_handle(multi, job->easy);
      const RequestId id = job->id;
      active.emplace(id, std::move(job));
    }
    for (RequestId id : cancels) {
      auto it = active.find(id);
      if (it == active.end()) continue;
      curl.multi_remove_handle(multi, it->second->easy);
      it->second->DropTempFile();
      active.erase(it);
    }

    int running = 0;
    curl.multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl.multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Job* raw = nullptr;
      curl.easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
      const CURLcode code = msg->data.result;
      curl.multi_remove_handle(multi, msg->easy_handle);
      auto it = active.find(raw->id);
      if (it == active.end()) continue;
      std::unique_ptr<Job> job = std::move(it->second);
      active.erase(it);
      HttpResponse r = Finish(*job, code);
      if (!r.ok()) {
        KLOG_DEBUG("net", "{} failed: status {} {}", job->url, r.status, r.error);
      }
      Complete(std::move(job), std::move(r));
    }
    curl.multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  for (auto& [id, job] : active) {
    curl.multi_remove_handle(multi, job->easy);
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
    Curl().multi_wakeup(static_cast<CURLM*>(multi_));
    worker = std::move(worker_);
  }
  worker.join();
  std::unordered_map<RequestId, HttpCallback> dropped;  // destroyed after the lock is released
  std::lock_guard lock(mutex_);
  Curl().multi_cleanup(static_cast<CURLM*>(multi_));
  multi_ = nullptr;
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
