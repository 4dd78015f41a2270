#include "server/kelvo-server/GameServer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "engine/crypto/Md5.h"
#include "engine/crypto/Random.h"
#include "server/kelvo-server/Api.h"

namespace fs = std::filesystem;

namespace kelvo::server {

namespace {

const std::map<std::string, Endpoint, std::less<>>& EndpointTable() {
  static const std::map<std::string, Endpoint, std::less<>> table = [] {
    std::vector<Endpoint> list;
    AddIdentityEndpoints(list);
    AddRankingEndpoints(list);
    AddTournamentEndpoints(list);
    AddLogEndpoints(list);
    std::map<std::string, Endpoint, std::less<>> m;
    for (auto& e : list) m.emplace(e.name, e);
    return m;
  }();
  return table;
}

bool IsNonce(const std::string& s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

bool EqualConstantTime(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Names of served files: letters, digits, '_', '-', '.' and no leading dot, so a request
// can never leave its folder.
bool IsSafeFileName(const std::string& name) {
  if (name.empty() || name.size() > 128 || name[0] == '.') return false;
  for (char c : name) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  }
  return true;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const char* kDefaultConfigDocument = R"({
  "shopGuideURL": "",
  "shareFormat": ["ホールインワン！ #Kelvoshot", "Hole in one! #Kelvoshot"],
  "shareURL": ["", ""],
  "myadURLJP": [],
  "myadURLEN": [],
  "rewardShotSupportWaitMinute": 30,
  "rewardShotSupportHitRate": 1,
  "rewardUnlimited1SRWaitMinute": 30,
  "rewardUnlimited1SRHitRate": 1,
  "yoyakuCode": "",
  "yoyakuValue": 0,
  "titleTopMsg": [""],
  "intervalSecInste": ["10:60,50:120,100:180", "10:60,50:120,100:180"],
  "launchAdSleepJudgeMin": 30,
  "launchAdIntervalMin": 60,
  "adOrderBannerV45": ["6,7,9", "6,7,9"],
  "adOrderRectV45": ["6,7,9", "6,7,9"],
  "adOrderInsteV45": ["6,7,9", "6,7,9"],
  "adOrderRewardV45": ["6,7,9", "6,7,9"],
  "adBannerReloadSec": 600
}
)";

// Whole UTF-8 text (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 2) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10ffff ||
        (cp >= 0xd800 && cp <= 0xdfff)) {
      return false;
    }
    i += n;
  }
  return true;
}

// The file name after `prefix` in `path` ("" when the path is not under it or goes deeper).
std::string NameUnder(const std::string& path, const std::string& prefix) {
  if (!path.starts_with(prefix)) return {};
  std::string name = path.substr(prefix.size());
  return name.find('/') == std::string::npos ? name : std::string();
}

std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string IsoTime(std::int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace

std::string UrlPath(const std::string& url) {
  const auto scheme = url.find("://");
  const auto start = scheme == std::string::npos ? 0 : scheme + 3;
  const auto slash = url.find('/', start);
  std::string path = slash == std::string::npos ? "/" : url.substr(slash);
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string SignValues(const std::string& head, const FormFields& fields, const std::string& tail) {
  std::string text = head;
  for (const auto& f : fields) text += f.second;
  text += tail;
  return engine::Md5Hex(text);
}

FormFields SignFields(FormFields fields, const kelvo::DeploySettings& settings, std::string nonce) {
  fields.emplace_back("rand", std::move(nonce));
  const std::string ck = SignValues(settings.hashHead, fields, settings.hashTail);
  fields.emplace_back("ck", ck);
  return fields;
}

std::string NewNonce() { return engine::Guid::New().ToString(); }

GameServer::GameServer(ServerOptions options) : opt_(std::move(options)) {
  if (opt_.dbPath.empty()) opt_.dbPath = (fs::path(opt_.dataDir) / "kelvo.db").string();
  if (opt_.configDir.empty()) opt_.configDir = (fs::path(opt_.dataDir) / "config").string();
  if (opt_.soundDir.empty()) opt_.soundDir = (fs::path(opt_.dataDir) / "sound").string();
  if (opt_.helpVideoDir.empty()) opt_.helpVideoDir = (fs::path(opt_.dataDir) / "videoHelp").string();
  std::error_code ec;
  if (!IsPostgresUrl(opt_.dbPath)) {
    const fs::path parent = fs::path(opt_.dbPath).parent_path();
    fs::create_directories(parent.empty() ? fs::path(".") : parent, ec);
  }
  fs::create_directories(opt_.configDir, ec);
  fs::create_directories(opt_.soundDir, ec);
  // The operator edits this document; a fresh data folder gets a working one.
  const fs::path doc = fs::path(opt_.configDir) / "9011.txt";
  if (!fs::exists(doc, ec)) std::ofstream(doc) << kDefaultConfigDocument;

  apiPath_ = UrlPath(opt_.settings.appServerURL);
  configPath_ = UrlPath(opt_.settings.configURLBase);
  soundPath_ = UrlPath(opt_.settings.soundServerURL);
  storage_ = OpenStorage(opt_.dbPath, opt_.dbConnections);
  ApplyMigrations(*storage_);
  HttpLimits limits = opt_.http;
  if (limits.workerThreads <= 0) {
    // Handlers wait on the database: as many as can use a connection, a few more for files.
    limits.workerThreads = storage_->dialect() == Dialect::kSqlite ? 4 : std::max(2, opt_.dbConnections) + 2;
  }
  http_ = std::make_unique<HttpServer>(
      limits, [this](const HttpRequest& req, HttpResponse& res) { Handle(req, res); },
      [this](const std::string& method, const std::string& path) { return BodyLimit(method, path); },
      [this](const HttpRequest& req, const HttpResponse& res, double ms) { LogRequest(req, res, ms); });
}

GameServer::~GameServer() { Stop(); }

std::int64_t GameServer::Now() const {
  if (opt_.now) return opt_.now();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Storage::Lease GameServer::db() { return storage_->Acquire(); }

std::string GameServer::BaseURL() const { return "http://" + opt_.host + ":" + std::to_string(port_); }
std::string GameServer::ApiURL() const { return BaseURL() + apiPath_; }
std::string GameServer::ConfigURL() const { return BaseURL() + configPath_; }
std::string GameServer::SoundURL() const { return BaseURL() + soundPath_; }

json GameServer::HandleApi(const std::string& endpoint, const std::string& body) {
  auto refuse = [](int code, std::string msg) {
    return json{{"errcd", code}, {"error_msg", std::move(msg)}};
  };
  const auto& table = EndpointTable();
  auto it = table.find(endpoint);
  if (it == table.end()) return refuse(kNotFound, "unknown endpoint");
  const Endpoint& ep = it->second;

  auto parsed = ParseForm(body);
  if (!parsed) return refuse(kBadRequest, "malformed form body");
  FormFields fields = std::move(*parsed);
  // Every field is text: refused here rather than failing later in a reply or the database.
  for (const auto& [name, value] : fields) {
    if (!IsUtf8(name)) return refuse(kBadRequest, "a field name is not valid UTF-8");
    if (!IsUtf8(value)) {
      return refuse(kBadRequest, name == "lbname" ? std::string("the name is not valid UTF-8")
                                                  : "the field " + name + " is not valid UTF-8");
    }
  }
  if (fields.size() < 2 || fields.back().first != "ck") return refuse(kBadSignature, "missing signature");
  const std::string ck = fields.back().second;
  fields.pop_back();
  const std::string expected = SignValues(opt_.settings.hashHead, fields, opt_.settings.hashTail);
  if (!EqualConstantTime(ck, expected)) return refuse(kBadSignature, "bad signature");
  if (fields.back().first != "rand" || !IsNonce(fields.back().second)) {
    return refuse(kReplayedNonce, "missing or malformed nonce");
  }
  const std::string nonce = fields.back().second;
  fields.pop_back();
  if (fields.size() != ep.fields.size()) return refuse(kBadRequest, "wrong fields");
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].first != ep.fields[i]) return refuse(kBadRequest, "expected field " + ep.fields[i]);
  }

  const std::int64_t now = Now();
  std::optional<Storage::Lease> db;
  // A refused or failed request rolled its transaction back, its nonce with it: the nonce is
  // spent on its own then, so the same signed request cannot be sent again later.
  auto spend = [&] {
    if (!db) return;
    try {
      (*db)->Run("INSERT INTO nonces(rand, at) VALUES(?, ?) ON CONFLICT DO NOTHING", {nonce, now});
    } catch (const std::exception& e) {
      LogError(endpoint, std::string("nonce of a failed request: ") + e.what());
    }
  };
  try {
    db.emplace(storage_->Acquire());
    ApiContext ctx{**db, opt_, now};
    // A signed request is accepted once: its nonce is remembered for two days, in the
    // database, so every server process sharing it refuses a replay.
    std::int64_t last = lastPrune_.load();
    if (now - last > 3600 && lastPrune_.compare_exchange_strong(last, now)) {
      (*db)->Run("DELETE FROM nonces WHERE at < ?", {now - 2 * 86400});
    }
    ApiRequest req(fields);
    json reply;
    bool replayed = false;
    // The nonce and the request's writes commit together: one commit (one flush to disk) a
    // request, and a request is either done with its nonce spent or not done at all. A request
    // that writes nothing else (a ranking list, the tournament's information) does not wait for
    // the flush: its nonce is seen by every server process at once all the same, and only a
    // crash of the database in the moment after could forget it (the reply wrote nothing).
    (*db)->Transaction([&] {
      replayed = (*db)->Run("INSERT INTO nonces(rand, at) VALUES(?, ?) ON CONFLICT DO NOTHING", {nonce, now}) == 0;
      (*db)->AllowUnflushedCommit();
      if (!replayed) reply = ep.handler(ctx, req);
    });
    if (replayed) return refuse(kReplayedNonce, "nonce already used");
    if (!reply.contains("errcd")) reply["errcd"] = 0;
    return reply;
  } catch (const ApiError& e) {
    spend();
    return refuse(e.code, e.message);
  } catch (const std::exception& e) {
    spend();
    // The reason goes to the log only; the client learns that it failed, not why.
    LogError(endpoint, e.what());
    return refuse(kServerError, "server error");
  } catch (...) {
    spend();
    LogError(endpoint, "unknown exception");
    return refuse(kServerError, "server error");
  }
}

void GameServer::LogLine(const std::string& line) {
  if (!opt_.log) return;
  std::lock_guard lock(logMutex_);
  *opt_.log << line << '\n' << std::flush;
}

// Every field goes through the JSON writer, which escapes quotes, control characters and
// newlines: a request cannot add a line or a field of its own.
void GameServer::LogRequest(const HttpRequest& req, const HttpResponse& res, double ms) {
  if (!opt_.log) return;
  json line = {{"time", IsoTime(Now())}, {"remote", req.remote}, {"method", req.method},
               {"path", req.path},       {"status", res.status}, {"ms", std::round(ms * 1000) / 1000},
               {"bytes", req.body.size()}};
  if (res.errcd >= 0) line["errcd"] = res.errcd;
  if (!res.note.empty()) line["msg"] = res.note;
  LogLine(Dump(line));
}

// The reply as the HTTP body carries it (invalid UTF-8 that a request brought in goes out as
// U+FFFD; a plain dump() would throw and the request get no answer).
std::string GameServer::ReplyBody(const json& reply) { return Dump(reply); }

void GameServer::LogError(const std::string& where, const std::string& what) {
  if (!opt_.log) return;
  LogLine(Dump(json{{"time", IsoTime(Now())}, {"level", "error"}, {"where", where}, {"error", what}}));
}

std::size_t GameServer::BodyLimit(const std::string& method, const std::string& path) const {
  if (method != "POST") return 0;
  const std::string endpoint = NameUnder(path, apiPath_);
  const auto& table = EndpointTable();
  const auto it = table.find(endpoint);
  if (it != table.end() && it->second.maxBodyBytes > 0) return it->second.maxBodyBytes;
  return kFormBodyBytes;
}

void GameServer::Handle(const HttpRequest& req, HttpResponse& res) {
  auto notFound = [&] {
    res.status = 404;
    res.contentType = "text/plain; charset=utf-8";
    res.body = "not found\n";
  };
  auto file = [&](const fs::path& p, const char* type) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return notFound();
    res.body = ReadFile(p);
    res.contentType = type;
  };
  const std::string& path = req.path;

  if (req.method == "POST") {
    const std::string endpoint = NameUnder(path, apiPath_);
    if (endpoint.empty()) return notFound();
    const json reply = HandleApi(endpoint, req.body);
    res.errcd = reply.value("errcd", -1);
    if (res.errcd != 0) res.note = reply.value("error_msg", std::string());
    if (res.errcd == kNotFound && res.note == "unknown endpoint") res.status = 404;
    res.body = Dump(reply);
    return;
  }
  if (req.method != "GET") {
    res.status = 405;
    res.contentType = "text/plain; charset=utf-8";
    res.body = "method not allowed\n";
    return;
  }
  if (path == "/healthz") {
    // For the front's health checks: serving, and the database answers.
    bool ok = !http_->stopping();
    if (ok) {
      try {
        ok = storage_->Acquire()->QueryInt("SELECT 1", {}) == 1;
      } catch (const std::exception& e) {
        LogError("healthz", e.what());
        ok = false;
      }
    }
    res.status = ok ? 200 : 503;
    res.body = ok ? R"({"status":"ok"})" : R"({"status":"unavailable"})";
    return;
  }
  if (std::string name = NameUnder(path, configPath_); !name.empty()) {
    if (!name.ends_with(".txt") || !IsSafeFileName(name)) return notFound();
    std::error_code ec;
    fs::path p = fs::path(opt_.configDir) / name;
    // The Android document falls back to the common one when the operator keeps only one.
    const std::string stem = name.substr(0, name.size() - 4);
    if (!fs::exists(p, ec) && stem.ends_with("A")) p = fs::path(opt_.configDir) / (stem.substr(0, stem.size() - 1) + ".txt");
    return file(p, "application/json");
  }
  if (std::string name = NameUnder(path, soundPath_); !name.empty()) {
    if (!IsSafeFileName(name)) return notFound();
    std::error_code ec;
    // The operator's folder first, then world tracks shipped in the content folder.
    fs::path p = fs::path(opt_.soundDir) / name;
    if (!opt_.contentDir.empty() && !fs::is_regular_file(p, ec)) p = fs::path(opt_.contentDir) / "sounds" / "world" / name;
    return file(p, name.ends_with(".mp3") ? "audio/mpeg" : "audio/ogg");
  }
  // The help videos the title's trial panel downloads: the API path joined with "videoHelp".
  if (std::string name = NameUnder(path, apiPath_ + "videoHelp/"); !name.empty()) {
    if (!IsSafeFileName(name)) return notFound();
    return file(fs::path(opt_.helpVideoDir) / name, "video/mp4");
  }
  if (std::string page = NameUnder(path, "/pages/"); page.ends_with(".html")) {
    page.resize(page.size() - 5);
    if (page.empty() || !std::all_of(page.begin(), page.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        })) {
      return notFound();
    }
    res.contentType = "text/html; charset=utf-8";
    res.body = "<!doctype html><title>Kelvoshot</title><h1>Kelvoshot</h1><p>" + page +
               " page of the local reference server.</p>";
    return;
  }
  notFound();
}

int GameServer::Bind() {
  port_ = http_->Bind(opt_.host, opt_.port);
  return port_;
}

void GameServer::Run() { http_->Run(); }

int GameServer::Start() {
  const int p = Bind();
  thread_ = std::thread([this] { Run(); });
  // Stop() right after Start() must find the server running, or it would not wait for it.
  for (int i = 0; i < 5000 && !http_->running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return p;
}

void GameServer::Stop() {
  if (http_) http_->Stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace kelvo::server
