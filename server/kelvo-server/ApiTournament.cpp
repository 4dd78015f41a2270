// Weekly tournaments: schedule, entries, rankings, aggregation into points, medals and gifts,
// season point rankings, and past tournaments.
//
// The schedule runs by itself: when no tournament covers the present, the next one is
// created, starting when the last one ended (or at the start of this week after a long
// pause), with a hole taken from the shipped course lines. Ended tournaments are aggregated
// on the next tournament request.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "server/kelvo-server/Api.h"
#include "server/kelvo-server/TournamentSchedule.h"

namespace fs = std::filesystem;

namespace kelvo::server {

namespace {

// These three go into every tournament that EnsureTournaments creates itself, with or without a
// course line. The stroke limit is stored in the row, and EntryTm checks against the row, so a
// change here does not affect tournaments that already exist.
constexpr int kGameOverStrokes = 10;
constexpr int kResetTickets = 3;
constexpr int kResetLimit = 3;
// Sent while no course line is available (no content folder): the game cannot build it,
// but every request and screen around it works.
constexpr const char* kPlaceholderHole = "PLACEHOLDER";

// One row of the tournaments table. start and end are in seconds on the same clock as
// ApiContext::now; start is included and end is not, so back-to-back tournaments never overlap.
// finalized tells that the results have been aggregated.
struct Tournament {
  std::int64_t keyno = 0;
  std::string number;
  std::string hole;
  std::int64_t world = 0, gameover = 0, resetTickets = 0, resetLimit = 0;
  std::int64_t start = 0, end = 0, season = 0;
  std::string usableBall, msgJa, msgEn;
  bool finalized = false;
};

// Read takes the columns by position, so this order and the indexes there have to change together.
const char* kTournamentColumns =
    "keyno, number, hole_data, world, gameover, reset_tickets, reset_limit, start_at, end_at, season, "
    "usable_ball, msg_ja, msg_en, finalized";

Tournament Read(const Row& st) {
  Tournament t;
  t.keyno = st.Int(0);
  t.number = st.Text(1);
  t.hole = st.Text(2);
  t.world = st.Int(3);
  t.gameover = st.Int(4);
  t.resetTickets = st.Int(5);
  t.resetLimit = st.Int(6);
  t.start = st.Int(7);
  t.end = st.Int(8);
  t.season = st.Int(9);
  t.usableBall = st.Text(10);
  t.msgJa = st.Text(11);
  t.msgEn = st.Text(12);
  t.finalized = st.Int(13) != 0;
  return t;
}

// Empty when no tournament has that key number; the handlers that take the number from a request
// test for this.
std::optional<Tournament> Find(ApiContext& ctx, std::int64_t keyno) {
  std::optional<Tournament> t;
  ctx.db.Query(std::string("SELECT ") + kTournamentColumns + " FROM tournaments WHERE keyno = ?", {keyno},
               [&](const Row& st) { t = Read(st); });
  return t;
}

// The tournament open now, or else the next one to open.
std::optional<Tournament> Current(ApiContext& ctx) {
  // With tournaments at 100-200 and 200-300 and now = 150, both pass the filter and the earlier
  // start wins. At 200 the first drops out, because its end is exclusive, and the second is open
  // at once.
  std::optional<Tournament> t;
  ctx.db.Query(std::string("SELECT ") + kTournamentColumns +
                   " FROM tournaments WHERE end_at > ? ORDER BY start_at LIMIT 1",
               {ctx.now}, [&](const Row& st) { t = Read(st); });
  return t;
}

bool IsOpen(const Tournament& t, std::int64_t now) { return t.start <= now && now < t.end; }

// The level of an automatically scheduled tournament, chosen by its key number among the
// levels whose course line is there.
int PickLevel(const ServerOptions& opt, std::int64_t keyno) {
  // The multiplier spreads neighbouring keys over the levels: key 1 starts at level 920, key 2 at
  // 839. When a level has no course line the next one is tried, wrapping from 1000 to 1, so all
  // 1000 are tried before giving up. The result depends on the key and the content folder alone; 0
  // tells the caller that there is no line at all.
  for (std::int64_t i = 0; i < 1000; ++i) {
    const int level = static_cast<int>((keyno * 7919 + i) % 1000) + 1;
    if (!LevelHoleLine(opt.contentDir, level).empty()) return level;
  }
  return 0;
}

std::string Csv(std::initializer_list<std::string> cols) {
  std::string out;
  bool first = true;
  for (const auto& c : cols) {
    if (!first) out += ",";
    first = false;
    out += c;
  }
  return out;
}

std::string S(std::int64_t v) { return std::to_string(v); }

// Strokes and total are packed into one number so that strokes decide first: 2 strokes with total
// 15 give 200015, ahead of 3 strokes with total 4 at 300004. Lower is better, hence the ascending
// order; equal scores go to the earlier update, then to the lower uid. EntryTm compares with the
// same formula, so the two must stay alike. The LEFT JOIN keeps entries that have no name to show.
json RankingLists(ApiContext& ctx, std::int64_t keyno, int limit) {
  json ids = json::array(), scores = json::array(), names = json::array();
  ctx.db.Query("SELECT e.uid, e.strk * 100000 + e.total AS sc, COALESCE(u.lbname, '') FROM tm_entries e "
               "LEFT JOIN users u ON u.uid = e.uid WHERE e.keyno = ? ORDER BY sc, e.updated, e.uid LIMIT ?",
               {keyno, std::int64_t{limit}}, [&](const Row& st) {
                 ids.push_back(st.Int(0));
                 scores.push_back(st.Int(1));
                 names.push_back(st.Text(2));
               });
  return json{{"list_userid", ids}, {"list_score", scores}, {"list_username", names}};
}

// Parts are compared as numbers from the left, so "1.10" is newer than "1.9", which a text
// comparison would get wrong. A part that is missing or not a number counts as 0, so "2" and "2.0"
// are equal, and equal versions pass.
bool VersionAtLeast(const std::string& version, const std::string& minimum) {
  const auto a = Split(version, '.'), b = Split(minimum, '.');
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    std::int32_t x = 0, y = 0;
    if (i < a.size() && !ParseInt32(a[i], &x)) x = 0;
    if (i < b.size() && !ParseInt32(b[i], &y)) y = 0;
    if (x != y) return x > y;
  }
  return true;
}

void CheckVersion(ApiContext& ctx, const ApiRequest& r) {
  if (!VersionAtLeast(r.Str("versionstr"), ctx.opt.minVersion)) {
    throw ApiError{kUpdateApp, "please update the application"};
  }
}

std::string ClosedText(std::int32_t jp) {
  return jp == 1 ? "この大会は終了しました。" : "This tournament has ended.";
}

// Describes the running or next tournament together with its top 100. CheckVersion comes before
// any database work, so an outdated client gets kUpdateApp without triggering the schedule.
json TmInfo(ApiContext& ctx, const ApiRequest& r) {
  const std::int32_t jp = r.Int("jp");
  CheckVersion(ctx, r);
  // This has to run before Current: it aggregates what has ended and creates the next tournament
  // when none is left.
  EnsureTournaments(ctx);
  const auto t = Current(ctx);
  if (!t) throw ApiError{kNotFound, "no tournament"};
  const bool started = t->start <= ctx.now;
  // Counts down to the end once started, otherwise to the start. For a tournament at 1000-1600,
  // now = 1100 gives 500 and now = 900 gives 100. Before the start the hole and the message are
  // sent empty, so the hole is not given out early.
  const std::int64_t seconds = started ? t->end - ctx.now : t->start - ctx.now;
  json reply = RankingLists(ctx, t->keyno, 100);
  reply["errcd"] = 0;
  reply["resultcsv"] = json::array({Csv({S(t->keyno), t->number, started ? t->hole : "", S(t->world),
                                         S(t->gameover), S(t->resetTickets), S(t->resetLimit), S(seconds)})});
  reply["msg"] = started ? (jp == 1 ? t->msgJa : t->msgEn) : "";
  reply["num"] = ctx.db.QueryInt("SELECT COUNT(*) FROM tm_entries WHERE keyno = ?", {t->keyno});
  const std::int64_t per = ctx.opt.tournamentsPerSeason;
  // The season with its first and last tournament number: with 10 per season, season 3 covers 21
  // to 30.
  reply["list_season_info"] = json::array({t->season, (t->season - 1) * per + 1, t->season * per});
  reply["usable_ball"] = t->usableBall;
  return reply;
}

// Stores a result while the tournament is open. The CASE conditions in the upsert all compare the
// new packed score with the row as it was before the update, so the order of the assignments does
// not matter. An old 3 strokes / total 20 (300020) is replaced by 2 / 30 (200030). An equal score
// takes over the new ball but keeps the old time, because updated uses < where the others use <=;
// sending the same result again therefore does not cost the player the place among ties.
json EntryTm(ApiContext& ctx, const ApiRequest& r) {
  const std::int32_t jp = r.Int("jp");
  const std::int64_t keyno = r.Int("keyno");
  const auto uid = r.User(ctx);
  const std::int64_t strk = r.Int("strk"), total = r.Int("total"), ballid = r.Int("ballid");
  const std::int64_t cntreset = r.Int("cntreset"), cntstart = r.Int("cntstart"), cntredo = r.Int("cntredo");
  const auto t = Find(ctx, keyno);
  if (!t || !IsOpen(*t, ctx.now)) throw ApiError{kClosed, ClosedText(jp)};
  // The stroke limit comes from the tournament's own row. A total below the stroke count cannot be
  // right, so it is refused along with negative counters.
  if (strk < 1 || strk > t->gameover || total < strk || ballid < 1 || ballid > 40 || cntreset < 0 ||
      cntstart < 0 || cntredo < 0) {
    throw ApiError{kBadRequest, "invalid tournament score"};
  }
  // A better (or equal) best replaces the entry; the counters are always brought up to date.
  ctx.db.Run("INSERT INTO tm_entries(keyno, uid, strk, total, ballid, cntreset, cntstart, cntredo, updated) "
             "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9) ON CONFLICT(keyno, uid) DO UPDATE SET "
             "ballid = CASE WHEN ?3 * 100000 + ?4 <= tm_entries.strk * 100000 + tm_entries.total THEN ?5 ELSE tm_entries.ballid END, "
             "updated = CASE WHEN ?3 * 100000 + ?4 < tm_entries.strk * 100000 + tm_entries.total THEN ?9 ELSE tm_entries.updated END, "
             "total = CASE WHEN ?3 * 100000 + ?4 <= tm_entries.strk * 100000 + tm_entries.total THEN ?4 ELSE tm_entries.total END, "
             "strk = CASE WHEN ?3 * 100000 + ?4 <= tm_entries.strk * 100000 + tm_entries.total THEN ?3 ELSE tm_entries.strk END, "
             "cntreset = ?6, cntstart = ?7, cntredo = ?8",
             {keyno, uid, strk, total, ballid, cntreset, cntstart, cntredo, ctx.now});
  // One row per player and tournament, however often a result is sent. DeleteTm leaves it in
  // place, so the cleared count in TmCnt does not drop when an entry is withdrawn.
  ctx.db.Run("INSERT INTO tm_cleared(keyno, uid) VALUES(?, ?) ON CONFLICT DO NOTHING", {keyno, uid});
  return json{{"errcd", 0}, {"error_msg", ""}};
}

json DeleteTm(ApiContext& ctx, const ApiRequest& r) {
  const std::int64_t keyno = r.Int("keyno");
  const auto uid = r.User(ctx);
  const auto t = Find(ctx, keyno);
  // The request has no jp field, so the English text is used. After the end an entry can no longer
  // be withdrawn; while open, deleting an entry that is not there still succeeds.
  if (!t || !IsOpen(*t, ctx.now)) throw ApiError{kClosed, ClosedText(0)};
  ctx.db.Run("DELETE FROM tm_entries WHERE keyno = ? AND uid = ?", {keyno, uid});
  return Ok();
}

json CheckTmOpen(ApiContext& ctx, const ApiRequest& r) {
  const std::int32_t jp = r.Int("jp");
  const auto t = Find(ctx, r.Int("keyno"));
  if (!t || !IsOpen(*t, ctx.now)) throw ApiError{kClosed, ClosedText(jp)};
  return json{{"errcd", 0}, {"error_msg", ""}};
}

// The final ranking of an ended tournament: the top 50 and the rows around the player.
json PrevRank(ApiContext& ctx, const ApiRequest& r) {
  const std::int64_t keyno = r.Int("keyno");
  const auto uid = r.User(ctx);
  // A tournament that ended since the last request is aggregated here, before its finalized flag
  // is read below.
  EnsureTournaments(ctx);
  const auto t = Find(ctx, keyno);
  // Returned instead of thrown, because this reply also has to carry the key number in resultcsv.
  if (!t || !t->finalized) {
    return json{{"errcd", kNoPrevResult}, {"error_msg", "no result"}, {"resultcsv", json::array({S(keyno)})}};
  }
  // Stays 0 for a player without a result. The range below is then -2 to 2, which lies within the
  // top 50 and adds nothing.
  std::int64_t own = 0;
  // Tied players share a rank, so a row number is used as the position. Its order, rank then uid,
  // must be the same as in the next query, or the rows picked would not be those around the
  // player.
  ctx.db.Query("SELECT pos FROM (SELECT uid, ROW_NUMBER() OVER (ORDER BY rank, uid) AS pos FROM tm_results "
               "WHERE keyno = ?) AS board WHERE uid = ?",
               {keyno, uid}, [&](const Row& st) { own = st.Int(0); });
  json ids = json::array(), scores = json::array(), names = json::array(), ranks = json::array(),
       points = json::array();
  // A player at position 60 gets rows 1 to 50 and 58 to 62; at 51 the two ranges overlap, yet no
  // row comes twice, as both are conditions on one numbered list. The numbering sits in a subquery
  // because WHERE cannot use a window result of its own SELECT.
  ctx.db.Query("SELECT uid, score, name, rank, points FROM (SELECT r.uid, r.score, COALESCE(u.lbname, '') AS name, "
               "r.rank, r.points, ROW_NUMBER() OVER (ORDER BY r.rank, r.uid) AS pos FROM tm_results r "
               "LEFT JOIN users u ON u.uid = r.uid WHERE r.keyno = ?) AS board "
               "WHERE pos <= 50 OR (pos BETWEEN ? AND ?) ORDER BY pos",
               {keyno, own - 2, own + 2}, [&](const Row& st) {
                 ids.push_back(st.Int(0));
                 scores.push_back(st.Int(1));
                 names.push_back(st.Text(2));
                 ranks.push_back(st.Int(3));
                 points.push_back(st.Int(4));
               });
  return json{{"errcd", 0},
              {"resultcsv", json::array({Csv({S(t->keyno), t->number})})},
              {"num", ctx.db.QueryInt("SELECT COUNT(*) FROM tm_results WHERE keyno = ?", {keyno})},
              {"list_userid", ids},
              {"list_score", scores},
              {"list_username", names},
              {"list_rank", ranks},
              {"list_point", points}};
}

// Lists the gifts not yet collected. The key number leading each row is what GiftFin expects back
// in keynocsv.
json GiftList(ApiContext& ctx, const ApiRequest& r) {
  const auto uid = r.User(ctx);
  EnsureTournaments(ctx);
  json rows = json::array();
  ctx.db.Query("SELECT g.keyno, t.number, g.place, g.tickets FROM tm_gifts g JOIN tournaments t ON t.keyno = g.keyno "
               "WHERE g.uid = ? AND g.collected = 0 ORDER BY g.keyno",
               {uid}, [&](const Row& st) {
                 rows.push_back(Csv({S(st.Int(0)), st.Text(1), S(st.Int(2)), S(st.Int(3))}));
               });
  return json{{"errcd", 0}, {"resultcsv", rows}};
}

// Collects the listed gifts, all or none.
json GiftFin(ApiContext& ctx, const ApiRequest& r) {
  const auto uid = r.User(ctx);
  std::vector<std::int64_t> keys;
  for (const auto& part : Split(r.Str("keynocsv"), ',')) {
    std::int32_t k = 0;
    // An empty keynocsv fails here too, since Split returns one empty part for it.
    if (!ParseInt32(part, &k)) throw ApiError{kBadRequest, "keynocsv must list key numbers"};
    // Repeated keys are dropped: the second update for the same key would find the gift already
    // collected and fail the whole request.
    if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  }
  if (keys.empty() || keys.size() > 1000) throw ApiError{kBadRequest, "keynocsv must list key numbers"};
  for (auto k : keys) {
    // The number of changed rows is the check: it is 0 for an unknown key, a gift of another
    // player or one already collected. Testing and setting collected in one statement keeps a gift
    // from being collected twice.
    if (ctx.db.Run("UPDATE tm_gifts SET collected = 1 WHERE uid = ? AND keyno = ? AND collected = 0", {uid, k}) != 1) {
      throw ApiError{kNotFound, "no such gift"};  // the transaction rolls back the others
    }
  }
  return json{{"errcd", 0}, {"val", keys.front()}};
}

json PointRank(ApiContext& ctx, const ApiRequest& r) {
  const auto uid = r.User(ctx);
  const std::int64_t season = r.Int("s_nb");
  EnsureTournaments(ctx);
  // One row per player with the season's points and the number of gold, silver and bronze medals.
  const char* totals =
      "SELECT r.uid AS uid, SUM(r.points) AS pts, SUM(CASE WHEN r.medal = 1 THEN 1 ELSE 0 END) AS g, "
      "SUM(CASE WHEN r.medal = 2 THEN 1 ELSE 0 END) AS s, SUM(CASE WHEN r.medal = 3 THEN 1 ELSE 0 END) AS b FROM tm_results r JOIN tournaments t ON t.keyno = r.keyno WHERE t.season = ?1 "
      "GROUP BY r.uid";
  // RANK gives ties the same place and then skips (100, 100 and 80 points give 1, 1 and 3), while
  // ROW_NUMBER runs on without gaps, so the list can be cut at exactly 100 rows.
  const std::string ranked = std::string("SELECT uid, pts, g, s, b, RANK() OVER (ORDER BY pts DESC) AS rk, "
                                         "ROW_NUMBER() OVER (ORDER BY pts DESC, uid) AS pos FROM (") +
                             totals + ") AS totals";
  json ids = json::array(), ranks = json::array(), points = json::array(), names = json::array(),
       csv = json::array(), own = json::array();
  // The condition on ?2 brings in the player's own row even when it lies beyond position 100.
  ctx.db.Query("SELECT x.uid, x.rk, x.pts, COALESCE(u.lbname, ''), x.g, x.s, x.b, x.pos FROM (" + ranked +
                   ") x LEFT JOIN users u ON u.uid = x.uid WHERE x.pos <= 100 OR x.uid = ?2 ORDER BY x.pos",
               {season, uid}, [&](const Row& st) {
                 const std::string medals = Csv({S(st.Int(4)), S(st.Int(5)), S(st.Int(6))});
                 // This comes before the cut at 100, so a player at position 250 still gets the
                 // own line while the lists stay at 100 rows. With no results in the season,
                 // resultcsv stays empty.
                 if (st.Int(0) == uid) {
                   own.push_back(Csv({st.Text(3), S(st.Int(2)), S(st.Int(4)), S(st.Int(5)), S(st.Int(6)),
                                      S(st.Int(1))}));
                 }
                 if (st.Int(7) > 100) return;
                 ids.push_back(st.Int(0));
                 ranks.push_back(st.Int(1));
                 points.push_back(st.Int(2));
                 names.push_back(st.Text(3));
                 csv.push_back(medals);
               });
  return json{{"errcd", 0},      {"list_userid", ids}, {"list_rank", ranks}, {"list_point", points},
              {"list_username", names}, {"list_csv", csv},  {"resultcsv", own}};
}

// The points are written out in the text, so a change to what a place earns has to be made here as
// well, in both languages.
json AboutPt(ApiContext&, const ApiRequest& r) {
  const bool ja = r.Int("jp") == 1;
  const std::string msg =
      ja ? "大会の順位でポイントがもらえます。◆1位 100pt・2位 80pt・3位 60pt◆4〜10位 40pt・11〜100位 20pt・それ以外 10pt"
           "◆1〜3位には金・銀・銅メダル。"
         : "Each tournament awards points by place.◆1st 100 pt, 2nd 80 pt, 3rd 60 pt◆4th-10th 40 pt, "
           "11th-100th 20 pt, others 10 pt◆Places 1 to 3 win gold, silver and bronze medals.";
  return json{{"errcd", 0}, {"msg", msg}};
}

json TmCnt(ApiContext& ctx, const ApiRequest& r) {
  const auto uid = r.User(ctx);
  EnsureTournaments(ctx);
  const auto t = Current(ctx);
  // These values stand when there is no current tournament.
  std::string number = "0";
  std::int64_t seconds = 0;
  if (t) {
    number = t->number;
    // The sign carries the state: positive is the time left until the end, negative the time until
    // the start. With a start at 1000, now = 900 gives -100.
    seconds = t->start <= ctx.now ? t->end - ctx.now : -(t->start - ctx.now);
  }
  // The three totals cover all tournaments, not just the current season.
  const auto cleared = ctx.db.QueryInt("SELECT COUNT(*) FROM tm_cleared WHERE uid = ?", {uid});
  const auto points = ctx.db.QueryInt("SELECT COALESCE(SUM(points), 0) FROM tm_results WHERE uid = ?", {uid});
  const auto medals = ctx.db.QueryInt("SELECT COUNT(*) FROM tm_results WHERE uid = ? AND medal > 0", {uid});
  return json{{"errcd", 0}, {"resultcsv", json::array({Csv({number, S(seconds), S(cleared), S(points), S(medals)})})}};
}

// Past tournaments: ended ones with a real hole, oldest first, so a position never changes.
std::vector<std::int64_t> PastKeys(ApiContext& ctx) {
  std::vector<std::int64_t> keys;
  ctx.db.Query("SELECT keyno FROM tournaments WHERE end_at <= ? AND hole_data <> ? ORDER BY keyno",
               {ctx.now, std::string(kPlaceholderHole)}, [&](const Row& st) { keys.push_back(st.Int(0)); });
  return keys;
}

json PtmList(ApiContext& ctx, const ApiRequest& r) {
  CheckVersion(ctx, r);
  EnsureTournaments(ctx);
  json rows = json::array();
  for (auto k : PastKeys(ctx)) {
    // The key was just read from the same table, so the result is used without a test.
    const auto t = Find(ctx, k);
    rows.push_back(Csv({S(k), t->number}));
  }
  return json{{"errcd", 0}, {"resultcsv", rows}};
}

json PtmHoleInfo(ApiContext& ctx, const ApiRequest& r) {
  const std::int64_t keyno = r.Int("keyno");
  // Searching the past keys, not the table, keeps the hole of a running or coming tournament from
  // being fetched by its number. PastKeys looks at the end time and not at finalized, so no call
  // to EnsureTournaments is needed first.
  const auto keys = PastKeys(ctx);
  const auto it = std::find(keys.begin(), keys.end(), keyno);
  if (it == keys.end()) throw ApiError{kNotFound, "no such past tournament"};
  const auto t = Find(ctx, keyno);
  // Counted from 1 in key order: with past keys 1, 2 and 4, key 4 is at position 3.
  const std::int64_t position = (it - keys.begin()) + 1;
  return json{{"errcd", 0}, {"resultcsv", json::array({Csv({S(keyno), S(position), t->hole, S(t->world)})})}};
}

}  // namespace

// Brings the tournaments up to date; handlers call it before they read the current tournament or
// any results. The order matters: after the quick check it takes the lock, lets the default
// schedule add its tournaments, aggregates the ended ones, and creates a new one only if none is
// open or coming by then. Everything after the lock is queried afresh, because another process may
// have done the work during the wait.
void EnsureTournaments(ApiContext& ctx) {
  // Most requests find nothing to do; when there is, one server process at a time does it
  // (the others wait here, then see it done).
  if (ctx.db.QueryInt("SELECT COUNT(*) FROM tournaments WHERE end_at <= ? AND finalized = 0", {ctx.now}) == 0 &&
      Current(ctx)) {
    return;
  }
  ctx.db.Lock("tournaments");
  EnsureDefaultSchedule(ctx.db, ctx.opt, ctx.now);
  // Aggregate every ended tournament once.
  std::vector<std::int64_t> ended;
  ctx.db.Query("SELECT keyno FROM tournaments WHERE end_at <= ? AND finalized = 0 ORDER BY keyno", {ctx.now},
               [&](const Row& st) { ended.push_back(st.Int(0)); });
  for (const auto k : ended) FinalizeTournament(ctx.db, k);

  // The default schedule, or the process that held the lock before, may already have supplied one.
  if (Current(ctx)) return;
  // The lower bound of 60 seconds also keeps the modulo below from dividing by zero.
  const std::int64_t len = std::max<std::int64_t>(60, ctx.opt.tournamentSeconds);
  std::int64_t start = ctx.db.QueryInt("SELECT MAX(end_at) FROM tournaments", {}, 0);
  // With len = 100, a last end of 950 and now = 1020, the gap is 70 and the new tournament runs
  // 950-1050 without a break. At now = 1234 the gap is 284, so it starts at 1200, the last
  // multiple of len. The comparison is >= because after a gap of exactly len a tournament starting
  // at the old end would be over already.
  if (start == 0 || ctx.now - start >= len) start = ctx.now - ctx.now % len;  // a fresh period
  // Taken under the lock, so two processes cannot arrive at the same number. It decides the level
  // and, for the placeholder row, the season.
  const std::int64_t keyno = ctx.db.QueryInt("SELECT COALESCE(MAX(keyno), 0) + 1 FROM tournaments", {});
  TournamentPlan plan;
  plan.level = PickLevel(ctx.opt, keyno);
  plan.start = start;
  plan.seconds = len;
  plan.gameover = kGameOverStrokes;
  plan.resetTickets = kResetTickets;
  plan.resetLimit = kResetLimit;
  if (plan.level > 0) {
    CreateTournament(ctx.db, ctx.opt, plan, ctx.now);
    return;
  }
  // Without course lines (no content folder) the schedule still runs, with a hole the game
  // cannot build; it is never offered as a past tournament.
  const std::int64_t season = (keyno - 1) / std::max(1, ctx.opt.tournamentsPerSeason) + 1;
  // With 10 tournaments per season, key 10 gives (10 - 1) / 10 + 1 = season 1 and key 11 gives
  // season 2, in line with the range TmInfo reports. PastKeys recognises the row by its
  // placeholder hole and leaves it out.
  ctx.db.Run("INSERT INTO tournaments(keyno, number, hole_data, world, gameover, reset_tickets, reset_limit, "
             "start_at, end_at, season, usable_ball, msg_ja, msg_en) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)",
             {keyno, S(keyno), std::string(kPlaceholderHole), std::int64_t{0}, std::int64_t{kGameOverStrokes},
              std::int64_t{kResetTickets}, std::int64_t{kResetLimit}, start, start + len, season, std::string(),
              std::string(), std::string()});
}

// The handlers read fields by these names, so a rename has to be made in both places.
void AddTournamentEndpoints(std::vector<Endpoint>& out) {
  out.push_back({"gettminfo_4_4.php", {"jp", "versionstr"}, &TmInfo});
  out.push_back({"entrytm_4_4.php",
                 {"jp", "keyno", "diu", "strk", "total", "ballid", "cntreset", "cntstart", "cntredo"},
                 &EntryTm});
  out.push_back({"deletetm.php", {"keyno", "diu"}, &DeleteTm});
  out.push_back({"gettmprevrank.php", {"keyno", "diu"}, &PrevRank});
  out.push_back({"gettmgiftlist.php", {"diu"}, &GiftList});
  out.push_back({"updatetmgiftfin.php", {"diu", "keynocsv"}, &GiftFin});
  out.push_back({"gettmpointrank.php", {"diu", "s_nb"}, &PointRank});
  out.push_back({"checktmopen_4_4.php", {"jp", "keyno"}, &CheckTmOpen});
  out.push_back({"getaboutpt_4_4.php", {"jp"}, &AboutPt});
  out.push_back({"gettmcnt.php", {"diu"}, &TmCnt});
  out.push_back({"getptmlist_2_6.php", {"versionstr"}, &PtmList});
  out.push_back({"getptmholeinfo.php", {"keyno"}, &PtmHoleInfo});
}

}  // namespace kelvo::server
