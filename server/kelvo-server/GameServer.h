#pragma once
// kelvo-server: the reference game server. Serves the game's signed form requests at the
// path of appServerURL, the remote configuration document at the path of configURLBase and
// the world music files at the path of soundServerURL, with its data in one SQLite file or a
// PostgreSQL database (see Storage.h).
#include <cstdint>
#include <functional>
#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "game/base/DeploySettings.h"
#include "server/kelvo-server/Form.h"
#include "server/kelvo-server/HttpServer.h"
#include "server/kelvo-server/Storage.h"

namespace kelvo::server {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8765;            // 0: any free port
  std::string dataDir = ".";  // holds the database, config/ and sound/ unless set below
  std::string dbPath;         // SQLite file or postgresql:// URL; default <dataDir>/kelvo.db
  int dbConnections = 8;      // PostgreSQL connections (requests served at once)
  HttpLimits http;            // deadlines, connection caps, threads (workerThreads 0: from dbConnections)
  std::string configDir;      // default <dataDir>/config: "<name>.txt" documents
  std::string soundDir;       // default <dataDir>/sound; then <contentDir>/sounds/world
  std::string helpVideoDir;   // default <dataDir>/videoHelp: the help videos of the trial offers
  std::string contentDir;     // course lines for tournament holes (course_N.txt), world tracks; may be empty
  std::string minVersion = "0";         // older application versions get errcd 80
  std::int64_t tournamentSeconds = 7 * 24 * 3600;
  int tournamentsPerSeason = 8;
  kelvo::DeploySettings settings;
  std::function<std::int64_t()> now;  // unix seconds; the system clock when empty
  std::ostream* log = nullptr;        // one JSON line per request; none when null
};

// Result codes of the server (errcd), beyond those the game gives a meaning of its own.
enum Errcd : int {
  kOk = 0,
  kBadRequest = 1,     // missing, extra, misordered or malformed fields
  kBadSignature = 2,   // "ck" does not match
  kReplayedNonce = 3,  // "rand" missing, malformed or used before
  kUnknownUser = 4,
  kNotFound = 5,       // nothing of that kind (gift, tournament, ...)
  kClosed = 10,        // the tournament is not open
  kUpdateApp = 80,     // application version too old
  kNoPrevResult = 81,  // previous tournament not aggregated / erased
  kServerError = 99,
};

class GameServer {
 public:
  explicit GameServer(ServerOptions options);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Binds the port (throws std::runtime_error on failure) and returns it.
  int Bind();
  // Serves until Stop(). Bind() first.
  void Run();
  // Bind() and Run() on a thread of its own; returns the port.
  int Start();
  void Stop();

  int port() const { return port_; }
  std::string BaseURL() const;    // "http://host:port"
  std::string ApiURL() const;     // where the endpoints are: BaseURL + the appServerURL path
  std::string ConfigURL() const;  // BaseURL + the configURLBase path
  std::string SoundURL() const;   // BaseURL + the soundServerURL path

  // One API call as if it arrived over HTTP (signature included).
  nlohmann::json HandleApi(const std::string& endpoint, const std::string& body);
  // The reply as the HTTP body that carries it.
  static std::string ReplyBody(const nlohmann::json& reply);
  Storage& storage() { return *storage_; }
  // A connection for as long as the returned lease lives (tests, tools): let it go before
  // the next request, which may need the same connection.
  Storage::Lease db();
  std::int64_t Now() const;

 private:
  void Handle(const HttpRequest& req, HttpResponse& res);
  std::size_t BodyLimit(const std::string& method, const std::string& path) const;
  void LogLine(const std::string& line);
  void LogRequest(const HttpRequest& req, const HttpResponse& res, double ms);
  void LogError(const std::string& where, const std::string& what);

  ServerOptions opt_;
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<HttpServer> http_;
  std::mutex logMutex_;
  std::thread thread_;
  int port_ = 0;
  std::string apiPath_, configPath_, soundPath_;
  std::atomic<std::int64_t> lastPrune_{0};
};

// Path part of a URL ("http://h:1/kelvo/api/" -> "/kelvo/api/").
std::string UrlPath(const std::string& url);
// MD5 hex of head + values + tail, the request signature.
std::string SignValues(const std::string& head, const FormFields& fieldsWithoutCk,
                       const std::string& tail);
// Adds "rand" and "ck" to a list of fields, as the game does (for tests and tools).
FormFields SignFields(FormFields fields, const kelvo::DeploySettings& settings, std::string nonce);
// A fresh random nonce in UUID text form.
std::string NewNonce();

}  // namespace kelvo::server
