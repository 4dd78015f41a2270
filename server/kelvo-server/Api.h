#pragma once
// Endpoint handlers of the reference server (internal). Each handler reads the validated
// fields of one request and returns the reply object; errors are thrown as ApiError.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/kelvo-server/Storage.h"
#include "server/kelvo-server/Form.h"
#include "server/kelvo-server/GameServer.h"

namespace kelvo::server {

using json = nlohmann::json;

struct ApiError {
  int code;
  std::string message;
};

struct ApiContext {
  Database& db;
  const ServerOptions& opt;
  std::int64_t now;
};

class ApiRequest {
 public:
  explicit ApiRequest(const FormFields& fields) : fields_(fields) {}
  const std::string& Str(std::string_view key) const;
  // A decimal 32-bit integer; ApiError kBadRequest otherwise.
  std::int32_t Int(std::string_view key) const;
  // The "diu" field as an existing user id; kUnknownUser otherwise.
  std::int64_t User(ApiContext& ctx) const;

 private:
  const FormFields& fields_;
};

using ApiHandler = json (*)(ApiContext&, const ApiRequest&);

struct Endpoint {
  std::string name;                 // "newuid.php"
  std::vector<std::string> fields;  // expected fields before "rand", in order
  ApiHandler handler;
  // The largest request body taken for it (form-encoded, signature included); 0: kFormBodyBytes.
  std::size_t maxBodyBytes = 0;
};

// Bodies of ordinary requests: the largest (bestshot.php, 40 fields) is about 1 KB.
constexpr std::size_t kFormBodyBytes = 16 * 1024;

void AddIdentityEndpoints(std::vector<Endpoint>& out);
void AddRankingEndpoints(std::vector<Endpoint>& out);
void AddTournamentEndpoints(std::vector<Endpoint>& out);
void AddLogEndpoints(std::vector<Endpoint>& out);

// Helpers shared by the handlers.
json Ok();
bool ParseInt32(std::string_view text, std::int32_t* out);
std::vector<std::string> Split(std::string_view text, char sep);
// Keeps at most `maxChars` UTF-8 characters and drops control characters.
std::string CleanText(std::string_view text, std::size_t maxChars);
// A board name as the boards keep it: valid UTF-8 without control characters (they are
// dropped), at most `maxUnits` UTF-16 units (a longer one is cut, never inside a pair), as the
// game counts. Broken UTF-8 (also overlong forms and surrogates) is refused with ApiError
// kBadRequest "the name is not valid UTF-8"; nothing is stored then.
std::string BoardName(std::string_view text, std::size_t maxUnits = 16);
// Current or next tournament scheduling and aggregation of ended ones.
void EnsureTournaments(ApiContext& ctx);

}  // namespace kelvo::server
