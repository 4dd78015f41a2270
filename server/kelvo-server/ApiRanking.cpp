// The level board (scores with the four-digit bonus) and the course board.
#include "server/kelvo-server/Api.h"

namespace kelvo::server {

namespace {

struct Board {
  const char* table;       // rank4 or rank_cs
  const char* scoreCol;    // the ranked column
  const char* nameCol;     // users column with the board name
};
constexpr Board kLevel{"rank4", "score4", "lbname"};
constexpr Board kCourse{"rank_cs", "score", "lbname_cs"};

std::string Sql(const Board& b, const std::string& text) {
  std::string out = text;
  auto replace = [&](const std::string& from, const std::string& to) {
    for (std::size_t p = out.find(from); p != std::string::npos; p = out.find(from, p + to.size())) {
      out.replace(p, from.size(), to);
    }
  };
  replace("$T", b.table);  // fixed identifiers of this file, never request text
  replace("$S", b.scoreCol);
  replace("$N", b.nameCol);
  return out;
}

// Standard competition rank of the user on the board; 0 when not on it.
std::int64_t RankOf(ApiContext& ctx, const Board& b, std::int64_t uid) {
  std::int64_t rank = 0;
  ctx.db.Query(Sql(b, "SELECT 1 + (SELECT COUNT(*) FROM $T o WHERE o.$S > m.$S) FROM $T m WHERE m.uid = ?"),
               {uid}, [&](const Row& st) { rank = st.Int(0); });
  return rank;
}

json RankList(ApiContext& ctx, const ApiRequest& r, const Board& b) {
  std::int32_t limit = r.Int("limit");
  limit = std::clamp(limit, 1, 100);
  std::int64_t uid = 0;
  std::int64_t userrank = 0;
  std::int64_t offset = 0;
  if (r.Str("diu") != "0") {
    uid = r.User(ctx);
    userrank = RankOf(ctx, b, uid);
    if (userrank > 0) {
      // The page around the player: the player's position in board order, centred.
      // (Counted on the board index: the rows before the player's in board order, that is the
      // better scores, userrank - 1 of them, and the equal scores ahead of the player's.)
      const auto pos = userrank - 1 + ctx.db.QueryInt(
          Sql(b, "SELECT COUNT(*) FROM $T o, $T m WHERE m.uid = ? AND o.$S = m.$S "
                 "AND (o.updated < m.updated OR (o.updated = m.updated AND o.uid < m.uid))"),
          {uid});
      offset = std::max<std::int64_t>(0, pos - limit / 2);
      // The client numbers the rows above the player's group upwards from the player's rank, so
      // the page must not start inside a group of tied rows: it starts at the first of them
      // (or, when that would push the player off the page, at the player's own group, whose
      // rows all carry the player's rank).
      const auto scoreAt = [&](std::int64_t at) {
        return ctx.db.QueryInt(Sql(b, "SELECT $S FROM $T ORDER BY $S DESC, updated, uid LIMIT 1 OFFSET ?"), {at});
      };
      const auto groupStart = [&](std::int64_t score) {
        return ctx.db.QueryInt(Sql(b, "SELECT COUNT(*) FROM $T WHERE $S > ?"), {score});
      };
      // The row at the player's position is the player's own.
      const std::int64_t mine = ctx.db.QueryInt(Sql(b, "SELECT $S FROM $T WHERE uid = ?"), {uid});
      const std::int64_t first = scoreAt(offset);
      if (first != mine) {
        const std::int64_t start = groupStart(first);
        offset = pos - start < limit ? start : userrank - 1;  // the player's group starts there
      }
    }
  }
  json ids = json::array(), scores = json::array(), names = json::array();
  // The page is cut from the board index first and only its rows are joined with their names:
  // with the join below the OFFSET, every skipped row (half the board for a player in the
  // middle of it) would be looked up in users and thrown away.
  ctx.db.Query(Sql(b, "SELECT t.uid, t.$S, COALESCE(u.$N, '') FROM (SELECT uid, $S, updated FROM $T "
                      "ORDER BY $S DESC, updated, uid LIMIT ? OFFSET ?) t LEFT JOIN users u ON u.uid = t.uid "
                      "ORDER BY t.$S DESC, t.updated, t.uid"),
               {std::int64_t{limit}, offset}, [&](const Row& st) {
                 ids.push_back(st.Int(0));
                 scores.push_back(st.Int(1));
                 names.push_back(st.Text(2));
               });
  return json{{"errcd", 0}, {"userrank", userrank}, {"list_userid", ids}, {"list_score", scores},
              {"list_username", names}};
}

json EntryRank4(ApiContext& ctx, const ApiRequest& r) {
  const auto uid = r.User(ctx);
  const std::int64_t score = r.Int("score"), score4 = r.Int("score4");
  if (score < 0 || score4 < 0) throw ApiError{kBadRequest, "negative score"};
  // Scores only go up: a late, lower report keeps the better one.
  ctx.db.Run("INSERT INTO rank4(uid, score, score4, updated) VALUES(?1, ?2, ?3, ?4) "
             "ON CONFLICT(uid) DO UPDATE SET "
             "score = CASE WHEN ?2 > rank4.score THEN ?2 ELSE rank4.score END, "
             "score4 = CASE WHEN ?3 > rank4.score4 THEN ?3 ELSE rank4.score4 END, "
             "updated = CASE WHEN ?3 > rank4.score4 THEN ?4 ELSE rank4.updated END",
             {uid, score, score4, ctx.now});
  json reply = Ok();
  ctx.db.Query("SELECT score, score4 FROM rank4 WHERE uid = ?", {uid}, [&](const Row& st) {
    reply["score"] = st.Int(0);
    reply["score4"] = st.Int(1);
  });
  return reply;
}

json GetRank4(ApiContext& ctx, const ApiRequest& r) {
  return json{{"errcd", 0}, {"userrank", RankOf(ctx, kLevel, r.User(ctx))}};
}
json GetRankList4(ApiContext& ctx, const ApiRequest& r) { return RankList(ctx, r, kLevel); }

json UpdateName(ApiContext& ctx, const ApiRequest& r, const Board& b) {
  const auto uid = r.User(ctx);
  const std::string name = BoardName(r.Str("lbname"));
  ctx.db.Run(Sql(b, "UPDATE users SET $N = ? WHERE uid = ?"), {name, uid});
  return json{{"errcd", 0}, {"lbname", name}};
}
json UpdateLbName4(ApiContext& ctx, const ApiRequest& r) { return UpdateName(ctx, r, kLevel); }
json CsUpdateLbName(ApiContext& ctx, const ApiRequest& r) { return UpdateName(ctx, r, kCourse); }

json DelRank4(ApiContext& ctx, const ApiRequest& r) {
  ctx.db.Run("DELETE FROM rank4 WHERE uid = ?", {r.User(ctx)});
  return Ok();
}

json CsSendScore(ApiContext& ctx, const ApiRequest& r) {
  const auto uid = r.User(ctx);
  ctx.db.Run("INSERT INTO cs_scores(uid, course, stars, strks, score, at) VALUES(?,?,?,?,?,?)",
             {uid, std::int64_t{r.Int("course")}, std::int64_t{r.Int("stars")}, std::int64_t{r.Int("strks")},
              std::int64_t{r.Int("score")}, ctx.now});
  return Ok();
}

json CsEntryRank(ApiContext& ctx, const ApiRequest& r) {
  const auto uid = r.User(ctx);
  const std::int64_t score = r.Int("score");
  if (score < 0) throw ApiError{kBadRequest, "negative score"};
  const std::string name = BoardName(r.Str("lbname"));
  ctx.db.Run("INSERT INTO rank_cs(uid, score, updated) VALUES(?1, ?2, ?3) ON CONFLICT(uid) DO UPDATE SET "
             "score = CASE WHEN ?2 > rank_cs.score THEN ?2 ELSE rank_cs.score END, "
             "updated = CASE WHEN ?2 > rank_cs.score THEN ?3 ELSE rank_cs.updated END",
             {uid, score, ctx.now});
  ctx.db.Run("UPDATE users SET lbname_cs = ? WHERE uid = ?", {name, uid});
  json reply = Ok();
  reply["score"] = ctx.db.QueryInt("SELECT score FROM rank_cs WHERE uid = ?", {uid});
  return reply;
}

json CsGetRank(ApiContext& ctx, const ApiRequest& r) {
  return json{{"errcd", 0}, {"userrank", RankOf(ctx, kCourse, r.User(ctx))}};
}
json CsGetRankList(ApiContext& ctx, const ApiRequest& r) { return RankList(ctx, r, kCourse); }
json CsDelRank(ApiContext& ctx, const ApiRequest& r) {
  ctx.db.Run("DELETE FROM rank_cs WHERE uid = ?", {r.User(ctx)});
  return Ok();
}

}  // namespace

void AddRankingEndpoints(std::vector<Endpoint>& out) {
  out.push_back({"entryrank4.php", {"diu", "score", "score4"}, &EntryRank4});
  out.push_back({"getrank4.php", {"diu"}, &GetRank4});
  out.push_back({"getranklist4.php", {"diu", "limit"}, &GetRankList4});
  out.push_back({"updatelbname4.php", {"diu", "lbname"}, &UpdateLbName4});
  out.push_back({"delrank4.php", {"diu"}, &DelRank4});
  out.push_back({"cs_sendscore.php", {"diu", "course", "stars", "strks", "score"}, &CsSendScore});
  out.push_back({"cs_entryrank.php", {"diu", "lbname", "score"}, &CsEntryRank});
  out.push_back({"cs_getrank.php", {"diu"}, &CsGetRank});
  out.push_back({"cs_getranklist.php", {"diu", "limit"}, &CsGetRankList});
  out.push_back({"cs_updatelbname4.php", {"diu", "lbname"}, &CsUpdateLbName});
  out.push_back({"cs_delrank.php", {"diu"}, &CsDelRank});
}

}  // namespace kelvo::server
