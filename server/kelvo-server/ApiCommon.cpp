#include <charconv>
#include <limits>

#include "server/kelvo-server/Api.h"

namespace kelvo::server {

const std::string& ApiRequest::Str(std::string_view key) const {
  for (const auto& f : fields_) {
    if (f.first == key) return f.second;
  }
  throw ApiError{kBadRequest, "missing field " + std::string(key)};
}

std::int32_t ApiRequest::Int(std::string_view key) const {
  std::int32_t v = 0;
  if (!ParseInt32(Str(key), &v)) throw ApiError{kBadRequest, "field " + std::string(key) + " is not an integer"};
  return v;
}

std::int64_t ApiRequest::User(ApiContext& ctx) const {
  const std::string& diu = Str("diu");
  std::int32_t uid = 0;
  if (!ParseInt32(diu, &uid) || uid <= 0 ||
      ctx.db.QueryInt("SELECT COUNT(*) FROM users WHERE uid = ?", {std::int64_t{uid}}) == 0) {
    throw ApiError{kUnknownUser, "unknown user"};
  }
  return uid;
}

json Ok() { return json{{"errcd", 0}}; }

bool ParseInt32(std::string_view text, std::int32_t* out) {
  if (text.empty() || text.size() > 11) return false;
  std::int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end) return false;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

std::vector<std::string> Split(std::string_view text, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = text.find(sep, start);
    out.emplace_back(text.substr(start, pos == std::string_view::npos ? text.npos : pos - start));
    if (pos == std::string_view::npos) break;
    start = pos + 1;
  }
  return out;
}

std::string CleanText(std::string_view text, std::size_t maxChars) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size() && chars < maxChars;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > text.size()) break;  // broken UTF-8 ends the text
    bool valid = true;
    for (std::size_t k = 1; k < len; ++k) valid = valid && (static_cast<unsigned char>(text[i + k]) >> 6) == 2;
    if (!valid) break;
    if (!(len == 1 && (c < 0x20 || c == 0x7f))) {
      out.append(text.substr(i, len));
      ++chars;
    }
    i += len;
  }
  return out;
}

void InitSchema(Database& db) {
  db.Exec(R"SQL(
CREATE TABLE IF NOT EXISTS users(
  uid INTEGER PRIMARY KEY AUTOINCREMENT,
  os TEXT NOT NULL DEFAULT '', dvname TEXT NOT NULL DEFAULT '', lang INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL,
  lbname TEXT NOT NULL DEFAULT '', lbname_cs TEXT NOT NULL DEFAULT '',
  gift_code TEXT NOT NULL DEFAULT '', gift_value INTEGER NOT NULL DEFAULT 0,
  black_msg TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS nonces(rand TEXT PRIMARY KEY, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS logins(uid INTEGER NOT NULL, play_cnt INTEGER, ticket INTEGER,
  level_clear INTEGER, stars INTEGER, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS logins_uid ON logins(uid);
CREATE TABLE IF NOT EXISTS gifts_done(uid INTEGER NOT NULL, code TEXT NOT NULL, value INTEGER NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS rank4(uid INTEGER PRIMARY KEY, score INTEGER NOT NULL, score4 INTEGER NOT NULL,
  updated INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS rank_cs(uid INTEGER PRIMARY KEY, score INTEGER NOT NULL, updated INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS cs_scores(uid INTEGER NOT NULL, course INTEGER, stars INTEGER, strks INTEGER,
  score INTEGER, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS ticket_logs(uid INTEGER NOT NULL, kind INTEGER NOT NULL, tick TEXT NOT NULL,
  ap INTEGER NOT NULL, af INTEGER NOT NULL, at INTEGER NOT NULL, PRIMARY KEY(uid, kind, tick));
CREATE TABLE IF NOT EXISTS gold_ticket_logs(uid INTEGER NOT NULL, flag INTEGER NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS clear_logs(uid INTEGER NOT NULL, lv INTEGER, strks INTEGER, gamecnt INTEGER,
  ballid INTEGER, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS bestshot_logs(uid INTEGER NOT NULL, lv INTEGER, strks INTEGER, gamecnt INTEGER,
  ballid INTEGER, shots TEXT NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS tournaments(
  keyno INTEGER PRIMARY KEY AUTOINCREMENT, number TEXT NOT NULL, hole_data TEXT NOT NULL,
  world INTEGER NOT NULL, gameover INTEGER NOT NULL, reset_tickets INTEGER NOT NULL,
  reset_limit INTEGER NOT NULL, start_at INTEGER NOT NULL, end_at INTEGER NOT NULL,
  season INTEGER NOT NULL, usable_ball TEXT NOT NULL DEFAULT '',
  msg_ja TEXT NOT NULL DEFAULT '', msg_en TEXT NOT NULL DEFAULT '', finalized INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS tm_entries(keyno INTEGER NOT NULL, uid INTEGER NOT NULL, strk INTEGER NOT NULL,
  total INTEGER NOT NULL, ballid INTEGER NOT NULL, cntreset INTEGER NOT NULL, cntstart INTEGER NOT NULL,
  cntredo INTEGER NOT NULL, updated INTEGER NOT NULL, PRIMARY KEY(keyno, uid));
CREATE TABLE IF NOT EXISTS tm_cleared(keyno INTEGER NOT NULL, uid INTEGER NOT NULL, PRIMARY KEY(keyno, uid));
CREATE TABLE IF NOT EXISTS tm_results(keyno INTEGER NOT NULL, uid INTEGER NOT NULL, rank INTEGER NOT NULL,
  score INTEGER NOT NULL, points INTEGER NOT NULL, medal INTEGER NOT NULL, PRIMARY KEY(keyno, uid));
CREATE TABLE IF NOT EXISTS tm_gifts(uid INTEGER NOT NULL, keyno INTEGER NOT NULL, place INTEGER NOT NULL,
  tickets INTEGER NOT NULL, collected INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(uid, keyno));
CREATE TABLE IF NOT EXISTS tm_logs(keyno INTEGER NOT NULL, uid INTEGER NOT NULL, logjson TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS missions(mid INTEGER PRIMARY KEY, week INTEGER NOT NULL, lv INTEGER NOT NULL,
  strks INTEGER NOT NULL, ball INTEGER NOT NULL, reward INTEGER NOT NULL);
)SQL");
  if (db.QueryInt("SELECT COUNT(*) FROM missions", {}) == 0) {
    // A starting catalogue: 60 missions over the first 600 levels, every week day and "any day".
    db.Transaction([&] {
      for (std::int64_t mid = 1; mid <= 60; ++mid) {
        const std::int64_t week = mid % 8 - 1;
        const std::int64_t lv = (mid * 37) % 600 + 1;
        const std::int64_t strks = mid % 3 + 1;
        const std::int64_t ball = mid % 5 == 0 ? (mid / 5) % 40 + 1 : 0;
        const std::int64_t reward = mid % 3 + 1;
        db.Run("INSERT INTO missions(mid, week, lv, strks, ball, reward) VALUES(?,?,?,?,?,?)",
               {mid, week, lv, strks, ball, reward});
      }
    });
  }
}

}  // namespace kelvo::server
