#include "server/kelvo-server/GameServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "server/kelvo-server/Api.h"

namespace fs = std::filesystem;

namespace kelvo::server {

namespace {

const std::map<std::string, Endpoint>& EndpointTable() {
  static const std::map<std::string, Endpoint> table = [] {
    std::vector<Endpoint> list;
    AddIdentityEndpoints(list);
    AddRankingEndpoints(list);
    AddTournamentEndpoints(list);
    AddLogEndpoints(list);
    std::map<std::string, Endpoint> m;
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

// A URL path as a literal inside a route pattern.
std::string RegexLiteral(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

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
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 15]);
  }
  return out;
}

FormFields SignFields(FormFields fields, const kelvo::DeploySettings& settings, std::string nonce) {
  fields.emplace_back("rand", std::move(nonce));
  const std::string ck = SignValues(settings.hashHead, fields, settings.hashTail);
  fields.emplace_back("ck", ck);
  return fields;
}

std::string NewNonce() {
  unsigned char b[16];
  RAND_bytes(b, sizeof b);
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(hex[b[i] >> 4]);
    out.push_back(hex[b[i] & 15]);
  }
  return out;
}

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
  http_ = std::make_unique<httplib::Server>();
  Routes();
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

void GameServer::LogLine(const std::string& line) {
  if (!opt_.log) return;
  std::lock_guard lock(logMutex_);
  *opt_.log << line << std::endl;
}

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
  try {
    auto db = storage_->Acquire();
    ApiContext ctx{*db, opt_, now};
    // A signed request is accepted once: its nonce is remembered for two days, in the
    // database, so every server process sharing it refuses a replay.
    std::int64_t last = lastPrune_.load();
    if (now - last > 3600 && lastPrune_.compare_exchange_strong(last, now)) {
      db->Run("DELETE FROM nonces WHERE at < ?", {now - 2 * 86400});
    }
    if (db->Run("INSERT INTO nonces(rand, at) VALUES(?, ?) ON CONFLICT DO NOTHING", {nonce, now}) == 0) {
      return refuse(kReplayedNonce, "nonce already used");
    }
    ApiRequest req(fields);
    json reply;
    db->Transaction([&] { reply = ep.handler(ctx, req); });
    if (!reply.contains("errcd")) reply["errcd"] = 0;
    return reply;
  } catch (const ApiError& e) {
    return refuse(e.code, e.message);
  } catch (const std::exception& e) {
    LogLine(IsoTime(now) + " error in " + endpoint + ": " + e.what());
    return refuse(kServerError, "server error");
  }
}

void GameServer::Routes() {
  auto& s = *http_;
  s.set_payload_max_length(opt_.maxBodyBytes);
  // Replies go out as headers and body in two writes; without this, Nagle holds the body back
  // until the client acknowledges the headers on a kept-alive connection.
  s.set_tcp_nodelay(true);
  s.set_read_timeout(10, 0);
  s.set_write_timeout(10, 0);

  s.Post(RegexLiteral(apiPath_) + R"(([A-Za-z0-9_]+\.php))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string endpoint = req.matches[1];
    json reply = HandleApi(endpoint, req.body);
    if (reply.value("errcd", 0) == kNotFound && reply.value("error_msg", "") == "unknown endpoint") {
      res.status = 404;
    }
    res.set_content(reply.dump(), "application/json");
  });

  s.Get(RegexLiteral(configPath_) + R"(([A-Za-z0-9_]+)\.txt)", [this](const httplib::Request& req, httplib::Response& res) {
    std::error_code ec;
    fs::path p = fs::path(opt_.configDir) / (std::string(req.matches[1]) + ".txt");
    // The Android document falls back to the common one when the operator keeps only one.
    if (!fs::exists(p, ec) && std::string(req.matches[1]).ends_with("A")) {
      std::string base = req.matches[1];
      base.pop_back();
      p = fs::path(opt_.configDir) / (base + ".txt");
    }
    if (!fs::is_regular_file(p, ec)) {
      res.status = 404;
      return;
    }
    res.set_content(ReadFile(p), "application/json");
  });

  s.Get(RegexLiteral(soundPath_) + R"(([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    std::error_code ec;
    // The operator's folder first, then world tracks shipped in the content folder.
    fs::path p = fs::path(opt_.soundDir) / name;
    if (!opt_.contentDir.empty() && !fs::is_regular_file(p, ec)) {
      p = fs::path(opt_.contentDir) / "sounds" / "world" / name;
    }
    if (!IsSafeFileName(name) || !fs::is_regular_file(p, ec)) {
      res.status = 404;
      return;
    }
    const bool mp3 = name.ends_with(".mp3");
    res.set_content(ReadFile(p), mp3 ? "audio/mpeg" : "audio/ogg");
  });

  // The help videos the title's trial panel downloads: the API path joined with "videoHelp".
  s.Get(RegexLiteral(apiPath_) + R"(videoHelp/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    std::error_code ec;
    const fs::path p = fs::path(opt_.helpVideoDir) / name;
    if (!IsSafeFileName(name) || !fs::is_regular_file(p, ec)) {
      res.status = 404;
      return;
    }
    res.set_content(ReadFile(p), "video/mp4");
  });

  s.Get("/pages/([A-Za-z0-9_]+)\\.html", [](const httplib::Request& req, httplib::Response& res) {
    const std::string page = req.matches[1];
    res.set_content("<!doctype html><title>Kelvoshot</title><h1>Kelvoshot</h1><p>" + page +
                        " page of the local reference server.</p>",
                    "text/html; charset=utf-8");
  });

  s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    std::string line = IsoTime(Now()) + " " + req.remote_addr + " " + req.method + " " + req.path + " " +
                       std::to_string(res.status);
    if (req.method == "POST" && res.get_header_value("Content-Type") == "application/json") {
      const json reply = json::parse(res.body, nullptr, false);
      if (reply.is_object()) {
        line += " errcd=" + std::to_string(reply.value("errcd", -1));
        if (reply.value("errcd", 0) != 0) line += " " + reply.value("error_msg", std::string());
      }
    }
    LogLine(line);
  });
}

int GameServer::Bind() {
  if (opt_.port == 0) {
    port_ = http_->bind_to_any_port(opt_.host);
  } else {
    port_ = http_->bind_to_port(opt_.host, opt_.port) ? opt_.port : -1;
  }
  if (port_ <= 0) {
    throw std::runtime_error("cannot listen on " + opt_.host + ":" + std::to_string(opt_.port));
  }
  return port_;
}

void GameServer::Run() { http_->listen_after_bind(); }

int GameServer::Start() {
  const int p = Bind();
  thread_ = std::thread([this] { Run(); });
  // stop() is ignored until the listener runs, so Stop() right after Start() must not race it.
  for (int i = 0; i < 5000 && !http_->is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return p;
}

void GameServer::Stop() {
  if (http_) http_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace kelvo::server
