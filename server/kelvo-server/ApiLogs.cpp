// Play reports (ticket use, gold ticket, clears, best shots, tournament logs) and missions.
#include "server/kelvo-server/Api.h"

namespace kelvo::server {

namespace {

// A tournament log holds the hole's line and the ball's path of every stroke of a hole finished
// in at most three strokes: a position every fourth physics step, 71 bytes each as JSON and 99
// form-encoded. Measured from play (server README): 23 and 29 KB bodies for three rolling
// strokes, about 70 KB for three of the longest roll found on the shipped levels at the
// fastest recording rate; this leaves more than three times that.
constexpr std::size_t kTmLogBodyBytes = 256 * 1024;

json TicketLog(ApiContext& ctx, const ApiRequest& r) {
  const auto uid = r.User(ctx);
  const std::int32_t kind = r.Int("k");
  const std::string& tick = r.Str("ti");
  if (tick.empty() || tick.size() > 20 || tick.find_first_not_of("0123456789") != std::string::npos) {
    throw ApiError{kBadRequest, "ti must be a tick count"};
  }
  const std::int32_t ap = r.Int("ap"), af = r.Int("af");
  if (ap < 0 || af < 0) throw ApiError{kBadRequest, "negative ticket amount"};
  // A resent row is the same row: accepted again, stored once.
  ctx.db.Run("INSERT INTO ticket_logs(uid, kind, tick, ap, af, at) VALUES(?,?,?,?,?,?) ON CONFLICT DO NOTHING",
             {uid, std::int64_t{kind}, tick, std::int64_t{ap}, std::int64_t{af}, ctx.now});
  return json{{"errcd", 0}, {"kind", kind}, {"tick", tick}};
}

json GoldTicketLog(ApiContext& ctx, const ApiRequest& r) {
  const auto uid = r.User(ctx);
  const std::int32_t flag = r.Int("f");
  if (flag != 5 && flag != 9) throw ApiError{kBadRequest, "f must be 5 or 9"};
  ctx.db.Run("INSERT INTO gold_ticket_logs(uid, flag, at) VALUES(?,?,?)", {uid, std::int64_t{flag}, ctx.now});
  return Ok();
}

json ClearNum(ApiContext& ctx, const ApiRequest& r) {
  const auto uid = r.User(ctx);
  ctx.db.Run("INSERT INTO clear_logs(uid, lv, strks, gamecnt, ballid, at) VALUES(?,?,?,?,?,?)",
             {uid, std::int64_t{r.Int("lv")}, std::int64_t{r.Int("strks")}, std::int64_t{r.Int("gamecnt")},
              std::int64_t{r.Int("ballid")}, ctx.now});
  return Ok();
}

const char* kShotColumns[] = {"strk", "rcnt", "posx", "posy", "posz", "pw", "dir"};

json BestShot(ApiContext& ctx, const ApiRequest& r) {
  const auto uid = r.User(ctx);
  json shots = json::array();
  for (int i = 0; i < 5; ++i) {
    json shot = json::object();
    for (const char* c : kShotColumns) shot[c] = r.Int(std::string(c) + std::to_string(i));
    shots.push_back(shot);
  }
  ctx.db.Run("INSERT INTO bestshot_logs(uid, lv, strks, gamecnt, ballid, shots, at) VALUES(?,?,?,?,?,?,?)",
             {uid, std::int64_t{r.Int("lv")}, std::int64_t{r.Int("strks")}, std::int64_t{r.Int("gamecnt")},
              std::int64_t{r.Int("ballid")}, shots.dump(), ctx.now});
  return Ok();
}

json WriteTmLog(ApiContext& ctx, const ApiRequest& r) {
  const std::int64_t keyno = r.Int("keyno");
  const auto uid = r.User(ctx);
  const std::string& text = r.Str("logjson");
  const json log = json::parse(text, nullptr, false);
  if (!log.is_object()) throw ApiError{kBadRequest, "logjson is not a JSON object"};
  ctx.db.Run("INSERT INTO tm_logs(keyno, uid, logjson, at) VALUES(?,?,?,?)", {keyno, uid, text, ctx.now});
  return Ok();
}

json MissionList(ApiContext& ctx, const ApiRequest& r) {
  const std::int32_t week = r.Int("week");
  r.Int("opnum");
  if (week < -1 || week > 6) throw ApiError{kBadRequest, "week must be -1 to 6"};
  json rows = json::array();
  ctx.db.Query("SELECT mid, week, lv, strks, ball, reward FROM missions WHERE ?1 = -1 OR week = ?1 OR week = -1 "
               "ORDER BY mid",
               {std::int64_t{week}}, [&](const Row& st) {
                 std::string line;
                 for (int c = 0; c < 6; ++c) line += (c ? "," : "") + std::to_string(st.Int(c));
                 rows.push_back(line);
               });
  return json{{"errcd", 0}, {"resultcsv", rows}, {"code", r.Str("mver")}, {"val", rows.size()}};
}

}  // namespace

void AddLogEndpoints(std::vector<Endpoint>& out) {
  out.push_back({"ticketlog.php", {"diu", "k", "ti", "ap", "af"}, &TicketLog});
  out.push_back({"goldticketlog.php", {"diu", "f"}, &GoldTicketLog});
  out.push_back({"clearnum.php", {"diu", "lv", "strks", "gamecnt", "ballid"}, &ClearNum});
  std::vector<std::string> best = {"diu", "lv", "strks", "gamecnt", "ballid"};
  for (int i = 0; i < 5; ++i) {
    for (const char* c : kShotColumns) best.push_back(std::string(c) + std::to_string(i));
  }
  out.push_back({"bestshot.php", best, &BestShot});
  out.push_back({"writetmlog.php", {"keyno", "diu", "logjson"}, &WriteTmLog, kTmLogBodyBytes});
  out.push_back({"getmissionlist_4_10.php", {"week", "opnum", "mver"}, &MissionList});
}

}  // namespace kelvo::server
