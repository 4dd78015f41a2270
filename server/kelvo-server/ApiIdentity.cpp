// Identity and service checks: user ids, login logs, gift codes, block notices, liveness.
#include "server/kelvo-server/Api.h"

namespace kelvo::server {

namespace {

constexpr std::int64_t kDay = 86400;

json NewUid(ApiContext& ctx, const ApiRequest& r) {
  const std::int32_t lang = r.Int("lang_jp");
  // RETURNING hands back the new id from the insert itself, so no second query has to find the
  // row. The reply carries it as a string.
  const auto uid = ctx.db.QueryInt("INSERT INTO users(os, dvname, lang, created) VALUES(?, ?, ?, ?) RETURNING uid",
                                   {CleanText(r.Str("os"), 200), CleanText(r.Str("dvname"), 200),
                                    std::int64_t{lang}, ctx.now});
  return json{{"errcd", 0}, {"userid", std::to_string(uid)}};
}

json LoginLog(ApiContext& ctx, const ApiRequest& r) {
  const auto uid = r.User(ctx);
  // Several logins on one day add several rows; LoginDaysUsedTickets counts the distinct days
  // among them.
  ctx.db.Run("INSERT INTO logins(uid, play_cnt, ticket, level_clear, stars, at) VALUES(?,?,?,?,?,?)",
             {uid, std::int64_t{r.Int("play_cnt")}, std::int64_t{r.Int("ticket")},
              std::int64_t{r.Int("level_clear")}, std::int64_t{r.Int("stars")}, ctx.now});
  return Ok();
}

json CheckAlive(ApiContext&, const ApiRequest&) { return Ok(); }

// An empty msg means that no block notice is set.
json CheckBlack(ApiContext& ctx, const ApiRequest& r) {
  const auto uid = r.User(ctx);
  std::string msg;
  ctx.db.Query("SELECT black_msg FROM users WHERE uid = ?", {uid}, [&](const Row& st) { msg = st.Text(0); });
  return json{{"errcd", 0}, {"msg", msg}};
}

// Reading leaves the gift pending, so it can be asked for repeatedly until UpdateGiftFin clears
// it. A val of 0 means there is none.
json GetGiftCode(ApiContext& ctx, const ApiRequest& r) {
  const auto uid = r.User(ctx);
  std::string code;
  std::int64_t value = 0;
  ctx.db.Query("SELECT gift_code, gift_value FROM users WHERE uid = ?", {uid}, [&](const Row& st) {
    code = st.Text(0);
    value = st.Int(1);
  });
  return json{{"errcd", 0}, {"code", code}, {"val", value}};
}

json UpdateGiftFin(ApiContext& ctx, const ApiRequest& r) {
  const auto uid = r.User(ctx);
  // Two collections of one gift at once (two server processes): the second waits, then finds none.
  ctx.db.Lock("gift:" + std::to_string(uid));
  // Read after the lock is held: a value read earlier could already have been collected by the
  // request that held it.
  std::string code;
  std::int64_t value = 0;
  ctx.db.Query("SELECT gift_code, gift_value FROM users WHERE uid = ?", {uid}, [&](const Row& st) {
    code = st.Text(0);
    value = st.Int(1);
  });
  // The test is for zero, not for "zero or less", because a negative value is a pending forfeit
  // and is finished the same way.
  if (value == 0) throw ApiError{kNotFound, "no pending gift"};
  // The log row keeps the code and value that the next statement wipes from users.
  ctx.db.Run("INSERT INTO gifts_done(uid, code, value, at) VALUES(?,?,?,?)", {uid, code, value, ctx.now});
  ctx.db.Run("UPDATE users SET gift_code = '', gift_value = 0 WHERE uid = ?", {uid});
  return Ok();
}

// Days with a login before today (UTC), and the tickets the ticket logs say were used.
json LoginDaysUsedTickets(ApiContext& ctx, const ApiRequest& r) {
  const auto uid = r.User(ctx);
  const std::int64_t today = ctx.now / kDay;
  // Integer division numbers the UTC days: 172799 falls on day 1 and 172800 on day 2. The 86400 in
  // the SQL must stay equal to kDay, or "today" would be a different day on each side.
  const auto days = ctx.db.QueryInt(
      "SELECT COUNT(DISTINCT at / 86400) FROM logins WHERE uid = ? AND at / 86400 < ?", {uid, today});
  // SUM over no rows is NULL, which COALESCE turns into 0.
  const auto used = ctx.db.QueryInt("SELECT COALESCE(SUM(ap + af), 0) FROM ticket_logs WHERE uid = ?", {uid});
  return json{{"errcd", 0}, {"error_msg", ""}, {"val", days}, {"num", used}};
}

}  // namespace

// The field names listed here must match those the handlers read, since Str throws for a name it
// does not find.
void AddIdentityEndpoints(std::vector<Endpoint>& out) {
  out.push_back({"newuid.php", {"os", "dvname", "lang_jp"}, &NewUid});
  out.push_back({"loginlog.php", {"diu", "play_cnt", "ticket", "level_clear", "stars"}, &LoginLog});
  out.push_back({"checkalive.php", {}, &CheckAlive});
  out.push_back({"checkblack.php", {"diu"}, &CheckBlack});
  out.push_back({"getgiftcode.php", {"diu"}, &GetGiftCode});
  out.push_back({"updategiftfin.php", {"diu"}, &UpdateGiftFin});
  out.push_back({"getlogindays_usedtickets.php", {"diu"}, &LoginDaysUsedTickets});
}

}  // namespace kelvo::server
