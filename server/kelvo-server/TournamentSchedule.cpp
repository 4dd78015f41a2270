/*
 * Creates tournaments from a plan, closes them, turns their entries into places and awards, and
 * lists them and their logs as text. A plan is resolved to one hole line, from a course file or
 * from the content folder's level files, before a row is written for it. Finalizing is the step
 * that writes results and gifts, and a flag on the tournament row keeps it from running twice.
 * Times are plain integers in seconds passed in by the caller, so no function here reads the
 * clock.
 */
#include "server/kelvo-server/TournamentSchedule.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include <nlohmann/json.hpp>

#include "game/physics/CourseJson.h"
#include "game/physics/CourseLine.h"
#include "server/kelvo-server/GameServer.h"
#include "server/kelvo-server/Storage.h"

namespace fs = std::filesystem;

namespace kelvo::server {

namespace {

std::string S(std::int64_t v) { return std::to_string(v); }

std::string MessageEn(const std::string& number) {
  return "Tournament " + number + "\u25C6Hole out in as few strokes as you can!\u25C6The best count wins; on a tie, the "
         "fewer strokes played up to it.";
}
std::string MessageJa(const std::string& number) {
  return "第" + number + "回大会\u25C6できるだけ少ない打数でカップインしよう！\u25C6打数が同じなら、それまでの合計打数が少ない方が上位です。";
}

}  // namespace

// Each content file holds 100 levels, one per line: level 250 is in course_2.txt ((250 - 1) / 100)
// and is the 50th line read. A level out of range, a missing file or a file that is too short
// gives an empty string, which callers take as "no such hole".
std::string LevelHoleLine(const std::string& contentDir, int level) {
  if (contentDir.empty() || level < 1 || level > 1000) return {};
  std::ifstream in(fs::path(contentDir) / ("course_" + std::to_string((level - 1) / 100) + ".txt"));
  std::string line;
  for (int i = 0; i <= (level - 1) % 100; ++i)
    if (!std::getline(in, line)) return {};
  // Files with CRLF endings leave the carriage return on the line, and it would otherwise be
  // stored as part of the hole.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find(',') != std::string::npos) return {};  // a hole line never holds a comma
  return line;
}

// A course file takes precedence, and plan.level is then ignored. Its records are encoded into a
// line here, while a level's line is used as it stands in the content file. Failures throw with
// the file or level in the text.
TournamentHole MakeTournamentHole(const ServerOptions& opt, const TournamentPlan& plan) {
  TournamentHole hole;
  if (!plan.courseFile.empty()) {
    std::ifstream in(plan.courseFile);
    if (!in) throw std::runtime_error("cannot read the course file " + plan.courseFile);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions switched off, bad JSON comes back as a discarded value, so the error thrown
    // next can name the file.
    const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) throw std::runtime_error(plan.courseFile + " is not JSON");
    CourseJsonRead read = CourseRecordsFromJson(doc);
    if (!read.ok) throw std::runtime_error(plan.courseFile + ": " + read.error);
    if (read.records.empty()) throw std::runtime_error(plan.courseFile + " has no course records");
    hole.line = EncodeCourseLine(read.records, opt.settings.courseDataPassword);
    hole.world = plan.world.value_or(0);
    hole.source = "course " + fs::path(plan.courseFile).filename().string();
  } else {
    hole.line = LevelHoleLine(opt.contentDir, plan.level);
    if (hole.line.empty())
      throw std::runtime_error("level " + std::to_string(plan.level) + " has no course line in " +
                               (opt.contentDir.empty() ? std::string("(no content folder)") : opt.contentDir));
    // Without an explicit world, every 20 levels move on one world and wrap after ten: level 19
    // gives 0, level 21 gives 1, level 201 gives 0 again.
    hole.world = plan.world.value_or(((plan.level - 1) / 20) % 10);
    hole.source = "level " + std::to_string(plan.level);
  }
  if (hole.world < 0 || hole.world > 9) throw std::runtime_error("the world must be 0 to 9");
  return hole;
}

std::int64_t CreateTournament(Database& db, const ServerOptions& opt, const TournamentPlan& plan, std::int64_t now) {
  if (plan.gameover < 1 || plan.gameover > 99) throw std::runtime_error("the game-over strokes must be 1 to 99");
  if (plan.resetTickets < 0 || plan.resetLimit < 0) throw std::runtime_error("reset tickets and limit must be 0 or more");
  if (plan.seconds < 60) throw std::runtime_error("a tournament lasts at least 60 seconds");
  if (plan.number.find(',') != std::string::npos) throw std::runtime_error("the number cannot hold a comma");
  for (char c : plan.usableBall)
    if (!(c == ',' || (c >= '0' && c <= '9'))) throw std::runtime_error("usable balls are ball numbers and commas");
  // Resolved before the first insert, so an unreadable hole throws with nothing written.
  const TournamentHole hole = MakeTournamentHole(opt, plan);
  const std::int64_t start = plan.start.value_or(now);
  // One past the largest key, or 1 on an empty table. An unnamed tournament also shows this key as
  // its number.
  const std::int64_t keyno = db.QueryInt("SELECT COALESCE(MAX(keyno), 0) + 1 FROM tournaments", {});
  const std::string number = plan.number.empty() ? S(keyno) : plan.number;
  // Seasons count from 1. With 10 tournaments per season, keys 1 to 10 fall in season 1 and key 11
  // opens season 2; the max keeps a setting of 0 from dividing by zero.
  const std::int64_t season = (keyno - 1) / std::max(1, opt.tournamentsPerSeason) + 1;
  db.Run("INSERT INTO tournaments(keyno, number, hole_data, world, gameover, reset_tickets, reset_limit, "
         "start_at, end_at, season, usable_ball, msg_ja, msg_en) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)",
         {keyno, number, hole.line, std::int64_t{hole.world}, std::int64_t{plan.gameover},
          std::int64_t{plan.resetTickets}, std::int64_t{plan.resetLimit}, start, start + plan.seconds, season,
          plan.usableBall, MessageJa(number), MessageEn(number)});
  db.Run("INSERT INTO tournament_sources(keyno, source) VALUES(?, ?)", {keyno, hole.source});
  return keyno;
}

// The bands are tested from the best place down, so each needs only its upper bound. Places start
// at 1.
Award AwardFor(std::int64_t place) {
  if (place == 1) return {100, 1, 10};
  if (place == 2) return {80, 2, 7};
  if (place == 3) return {60, 3, 5};
  if (place <= 10) return {40, 0, 3};
  if (place <= 100) return {20, 0, 1};
  return {10, 0, 0};
}

void FinalizeTournament(Database& db, std::int64_t keyno) {
  // The fallback of 1 makes an unknown key look finalized, so it returns here as well.
  if (db.QueryInt("SELECT finalized FROM tournaments WHERE keyno = ?", {keyno}, 1) != 0) return;
  std::int64_t position = 0, place = 0, prevScore = -1;
  std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> rows;  // uid, place, score
  // Strokes outweigh the total: 3 strokes with a total of 42 score 300042, ahead of any 4-stroke
  // entry as long as totals stay below 100000.
  db.Query("SELECT uid, strk * 100000 + total AS sc FROM tm_entries WHERE keyno = ? ORDER BY sc, updated, uid", {keyno},
           [&](const Row& st) {
             ++position;
             const std::int64_t score = st.Int(1);
             // Places skip after a tie: scores 300042, 300042, 300050 get places 1, 1 and 3.
             if (score != prevScore) place = position;  // equal scores share a place
             prevScore = score;
             rows.emplace_back(st.Int(0), place, score);
           });
  // The rows were collected first, so these writes start only after the query has ended.
  for (const auto& [uid, p, score] : rows) {
    const Award a = AwardFor(p);
    db.Run("INSERT INTO tm_results(keyno, uid, rank, score, points, medal) VALUES(?,?,?,?,?,?) "
           "ON CONFLICT(keyno, uid) DO UPDATE SET rank = excluded.rank, score = excluded.score, "
           "points = excluded.points, medal = excluded.medal",
           {keyno, uid, p, score, std::int64_t{a.points}, std::int64_t{a.medal}});
    if (a.tickets > 0) {
      db.Run("INSERT INTO tm_gifts(uid, keyno, place, tickets) VALUES(?,?,?,?) ON CONFLICT DO NOTHING",
             {uid, keyno, p, std::int64_t{a.tickets}});
    }
  }
  // Set last, once every result and gift has been written.
  db.Run("UPDATE tournaments SET finalized = 1 WHERE keyno = ?", {keyno});
}

bool EndTournament(Database& db, std::int64_t keyno, std::int64_t now) {
  if (db.QueryInt("SELECT COUNT(*) FROM tournaments WHERE keyno = ?", {keyno}) == 0) return false;
  // Times only move earlier. An upcoming tournament gets start and end both equal to now, and one
  // that is already over keeps its times.
  db.Run("UPDATE tournaments SET start_at = CASE WHEN start_at > ?1 THEN ?1 ELSE start_at END, "
         "end_at = CASE WHEN end_at > ?1 THEN ?1 ELSE end_at END WHERE keyno = ?2",
         {now, keyno});
  FinalizeTournament(db, keyno);
  return true;
}

std::vector<std::string> ListTournaments(Database& db, std::int64_t now) {
  std::vector<std::string> out;
  db.Query("SELECT t.keyno, t.number, COALESCE(s.source, ''), t.world, t.gameover, t.start_at, t.end_at, t.season, t.finalized, "
           "(SELECT COUNT(*) FROM tm_entries e WHERE e.keyno = t.keyno) FROM tournaments t "
           "LEFT JOIN tournament_sources s ON s.keyno = t.keyno ORDER BY t.keyno DESC",
           {}, [&](const Row& r) {
             const std::int64_t start = r.Int(5), end = r.Int(6);
             // The end second is already outside the tournament. "ending" means the time is up but
             // the results are not yet finalized.
             const char* state = now < start ? "upcoming" : (now < end ? "running" : (r.Int(8) ? "ended" : "ending"));
             out.push_back("key=" + S(r.Int(0)) + " number=" + r.Text(1) + " " + state + " hole=\"" + r.Text(2) +
                           "\" world=" + S(r.Int(3)) + " gameover=" + S(r.Int(4)) + " start=" + S(start) +
                           " end=" + S(end) + " season=" + S(r.Int(7)) + " entries=" + S(r.Int(9)));
           });
  return out;
}

std::vector<std::string> TournamentLogs(Database& db, std::int64_t keyno, std::int64_t uid) {
  std::vector<std::string> out;
  // A uid of 0 selects every player. Logs without an entry sort by 9999999, behind an entry of 99
  // strokes (9900000 plus its total), and one player's logs come newest first.
  db.Query("SELECT l.logjson FROM tm_logs l LEFT JOIN tm_entries e ON e.keyno = l.keyno AND e.uid = l.uid "
           "WHERE l.keyno = ?1 AND (?2 = 0 OR l.uid = ?2) ORDER BY COALESCE(e.strk * 100000 + e.total, 9999999), "
           "l.at DESC",
           {keyno, uid}, [&](const Row& r) { out.push_back(r.Text(0)); });
  return out;
}

// Acts only on an empty table. It creates two past tournaments and a running one, oldest first so
// that keys follow time, then finalizes those that are over.
void EnsureDefaultSchedule(Database& db, const ServerOptions& opt, std::int64_t now) {
  if (db.QueryInt("SELECT COUNT(*) FROM tournaments", {}) != 0) return;
  if (LevelHoleLine(opt.contentDir, 19).empty()) return;  // no content: the schedule makes its own later
  const std::int64_t len = std::max<std::int64_t>(60, opt.tournamentSeconds);
  // Rounds down to a multiple of the length. With now = 1000 and a length of 300 the start is 900,
  // so the three run 300-600, 600-900 and 900-1200.
  const std::int64_t start = now - now % len;
  TournamentPlan plan;
  plan.seconds = len;
  plan.level = 11;
  plan.start = start - 2 * len;
  CreateTournament(db, opt, plan, now);
  plan.level = 12;
  plan.start = start - len;
  CreateTournament(db, opt, plan, now);
  plan.level = 19;
  plan.start = start;
  CreateTournament(db, opt, plan, now);
  std::vector<std::int64_t> ended;
  db.Query("SELECT keyno FROM tournaments WHERE end_at <= ? ORDER BY keyno", {now},
           [&](const Row& r) { ended.push_back(r.Int(0)); });
  for (auto k : ended) FinalizeTournament(db, k);
}

}  // namespace kelvo::server
