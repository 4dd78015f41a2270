/*
 * Holds the tournament rules as functions without state of their own: they change the player
 * record handed to them, or turn server rows and numbers into values for display. A record moves
 * from Enter through RecordClear and possibly ApplyReset, with a best of game-over strokes + 1
 * standing for "not cleared yet" throughout. The parsers share SplitComma and ParseInt, and the
 * Build functions join parallel lists by index, filling in where one is shorter. Nothing here
 * saves or sends.
 */
#include "game/data/TournamentRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace kelvo::tournament {

namespace {

// Keeps empty fields, so "a,,b" gives three parts and an empty text gives one; callers may
// therefore use front() without a check. The parts are views into s and must not outlive it.
std::vector<std::string_view> SplitComma(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    const size_t comma = s.find(',', start);
    out.push_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Accepts a number only when it fills the whole trimmed field: " 12 " and "+12" pass, while "12a",
// an empty field and an out-of-range value fail. After a failure such as "12a" out may already
// hold 12, so it must not be used.
template <class T>
bool ParseInt(std::string_view s, T& out) {
  s = Trim(s);
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = b + s.size();
  // from_chars does not accept a leading plus sign, so it is stepped over first.
  if (*b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e;
}

}  // namespace

// Starts the record afresh for a new tournament and returns true; for the key it already holds it
// changes nothing, so repeated calls keep the counters and the best.
bool Enter(TournamentPlayerData& r, int32_t key, int32_t number, int32_t gameOverStrokes,
           const engine::DateTime& now) {
  if (r.keyTournamentNumber == key) return false;
  // The old key and number have to be saved before they are overwritten below; PreviousKey and
  // PreviousNumber read them afterwards.
  r.prevKeyTournamentNumber = r.keyTournamentNumber;
  r.prevTournamentNumber = r.tournamentNumber;
  r.keyTournamentNumber = key;
  r.entryYYYYMMDD = now.DateKey();
  r.entryHHMMSS = now.TimeKey();
  r.cntReset = 0;
  r.currentTotalStrokes = 0;
  r.cntStartGame = 0;
  r.cntRedo = 0;
  r.bestTotaltrokes = 0;
  r.ballID = 0;
  // There is no best to send yet, so nothing counts as unsent.
  r.flagSendOK = true;
  // With 10 game-over strokes the best starts at 11, so a clear in 10 still counts as a new best.
  r.bestStrokes = gameOverStrokes + 1;
  r.tournamentNumber = number;
  return true;
}

// An equal score is no new best and leaves the record untouched. flagSendOK is not changed here.
ClearResult RecordClear(TournamentPlayerData& r, int32_t strokes, int32_t gameOverStrokes, int32_t ball) {
  ClearResult out;
  if (strokes >= r.bestStrokes) return out;
  out.newBest = true;
  // Has to be worked out before bestStrokes is replaced: with 10 game-over strokes, a stored 11
  // means this is the first clear, a stored 6 means it is not.
  out.firstClear = r.bestStrokes > gameOverStrokes;
  r.bestStrokes = strokes;
  r.bestTotaltrokes = r.currentTotalStrokes;
  r.ballID = ball;
  return out;
}

// Clears the result but keeps the start and redo counts and the previous tournament. As the key is
// set too, a later Enter with the same key returns early and cntReset goes on counting towards the
// limit.
void ApplyReset(TournamentPlayerData& r, int32_t key, int32_t gameOverStrokes) {
  r.entryYYYYMMDD = 0;
  r.entryHHMMSS = 0;
  r.keyTournamentNumber = key;
  r.cntReset += 1;
  r.currentTotalStrokes = 0;
  r.bestTotaltrokes = 0;
  r.ballID = 0;
  r.flagSendOK = true;
  r.bestStrokes = gameOverStrokes + 1;
}

// The best must be below the game-over strokes: with a limit of 10, a best of 9 qualifies, while
// 10 and the uncleared 11 do not.
bool ResetAllowed(const TournamentPlayerData& r, int32_t currentKey, int32_t gameOverStrokes, int32_t resetLimit) {
  return r.keyTournamentNumber == currentKey && r.bestStrokes < gameOverStrokes && r.cntReset < resetLimit;
}

// Until the player enters the current tournament, the record still describes the last one played,
// so its own key is the previous one; after Enter that key has moved to the prev field.
int32_t PreviousKey(const TournamentPlayerData& r, int32_t currentKey) {
  return r.keyTournamentNumber == currentKey ? r.prevKeyTournamentNumber : r.keyTournamentNumber;
}

int32_t PreviousNumber(const TournamentPlayerData& r, int32_t currentKey) {
  return r.keyTournamentNumber == currentKey ? r.prevTournamentNumber : r.tournamentNumber;
}

std::string PrevResultMissingKey(int32_t currentKey, int32_t k) {
  // With current key 120, a result key of 109 is 11 behind and counts as erased, while 110 is
  // still being aggregated, as is key 0. The subtraction is done in 64 bits so that it cannot
  // overflow.
  if (k != 0 && static_cast<int64_t>(currentKey) - k > 10) return "Msg_ResultErased";
  return "Msg_CurrentlyAggregating";
}

std::string ScoreText(int64_t score) { return ScoreText(StrokesOfScore(score), TotalOfScore(score)); }
std::string ScoreText(int32_t strokes, int32_t total) { return fmt::format("{0} ({1})", strokes, total); }

std::string Thousands(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the number of digits left is a multiple of 3: in 1234567
    // that is at index 1 (6 left) and index 4 (3 left), giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

std::optional<InfoRow> ParseInfoRow(std::string_view row) {
  const auto c = SplitComma(row);
  // Exactly eight columns are required, and one unreadable number rejects the row. The tournament
  // number and the hole data stay text and may be empty.
  if (c.size() != 8) return std::nullopt;
  InfoRow r;
  if (!ParseInt(c[0], r.keyno) || !ParseInt(c[3], r.worldIndex) || !ParseInt(c[4], r.gameOverStrk) ||
      !ParseInt(c[5], r.resetTicketNum) || !ParseInt(c[6], r.resetLimitTimes) || !ParseInt(c[7], r.dateDiff))
    return std::nullopt;
  r.number = std::string(Trim(c[1]));
  r.holeData = std::string(Trim(c[2]));
  return r;
}

// Bad rows are skipped one by one, so the result can be shorter than the input.
std::vector<GiftRow> ParseGiftRows(const std::vector<std::string>& rows) {
  std::vector<GiftRow> out;
  for (const std::string& row : rows) {
    const auto c = SplitComma(row);
    if (c.size() != 4) continue;
    GiftRow g;
    if (!ParseInt(c[0], g.keyno) || !ParseInt(c[2], g.place) || !ParseInt(c[3], g.tickets)) continue;
    g.number = std::string(Trim(c[1]));
    out.push_back(std::move(g));
  }
  return out;
}

std::optional<PastHoleRow> ParsePastHoleRow(std::string_view row) {
  const auto c = SplitComma(row);
  // Further columns are tolerated and the first one is not read. Empty hole data fails the row,
  // since there would be no course to play.
  if (c.size() < 4) return std::nullopt;
  PastHoleRow r;
  if (!ParseInt(c[1], r.number) || !ParseInt(c[3], r.worldIndex)) return std::nullopt;
  r.holeData = std::string(Trim(c[2]));
  if (r.holeData.empty()) return std::nullopt;
  return r;
}

std::vector<int32_t> ParseIntList(std::string_view csv) {
  std::vector<int32_t> out;
  if (Trim(csv).empty()) return out;
  for (std::string_view part : SplitComma(csv)) {
    int32_t v = 0;
    // Unreadable parts are left out, so "1,x,3" gives 1 and 3 and positions need not match the
    // text.
    if (ParseInt(part, v)) out.push_back(v);
  }
  return out;
}

std::optional<int32_t> FirstColumnInt(std::string_view row) {
  int32_t v = 0;
  if (!ParseInt(SplitComma(row).front(), v)) return std::nullopt;
  return v;
}

std::vector<RankRow> BuildRankRows(const std::vector<int32_t>& userIds, const std::vector<int32_t>& scores,
                                   const std::vector<std::string>& names, const std::vector<int32_t>& ranks,
                                   const std::vector<int32_t>& points, bool previous, int64_t ownUserId) {
  std::vector<RankRow> out;
  bool separated = false;
  const size_t n = userIds.size();
  for (size_t i = 0; i < n; ++i) {
    RankRow r;
    const int32_t position = static_cast<int32_t>(i) + 1;
    // The current list is ranked by place, the previous one by the server's ranks, with 0 where a
    // rank is missing.
    r.rank = previous ? (i < ranks.size() ? ranks[i] : 0) : position;
    r.userId = userIds[i];
    r.name = i < names.size() ? names[i] : std::string();
    const int64_t score = i < scores.size() ? scores[i] : 0;
    r.strokes = StrokesOfScore(score);
    r.total = TotalOfScore(score);
    r.points = previous && i < points.size() ? points[i] : 0;
    // An ownUserId of 0 means the player is unknown, so no row is marked.
    r.own = ownUserId != 0 && r.userId == ownUserId;
    // Rows were left out where a server rank runs ahead of the row's place in the list; a tie
    // (a rank below its place) leaves nobody out and is no gap.
    if (previous && !separated && r.rank > position) {
      RankRow sep;
      sep.separator = true;
      out.push_back(sep);
      separated = true;
    }
    out.push_back(std::move(r));
  }
  if (previous && n > 0) {
    // A last rank beyond the row count also puts a separator at the end. Previous ranks 1, 2, 7
    // give 1, 2, separator, 7, separator: 7 is ahead of place 3 and of the 3 rows.
    const int32_t lastRank = n - 1 < ranks.size() ? ranks[n - 1] : 0;
    if (lastRank > static_cast<int32_t>(n)) {
      RankRow sep;
      sep.separator = true;
      out.push_back(sep);
    }
  }
  return out;
}

namespace {
// Reads three counts from column `first` on. Fewer than three columns means no medal data; an
// unreadable count keeps the row's initial value.
void ReadMedals(std::string_view csv, PointRankRow& row, size_t first) {
  const auto parts = SplitComma(csv);
  if (parts.size() <= 2) return;
  row.hasMedalCounts = true;
  for (size_t k = 0; k < 3; ++k) {
    int32_t v = 0;
    if (first + k < parts.size() && ParseInt(parts[first + k], v)) row.medals[k] = v;
  }
}
}  // namespace

std::vector<PointRankRow> BuildPointRankRows(const std::vector<int32_t>& userIds, const std::vector<int32_t>& ranks,
                                             const std::vector<int32_t>& points,
                                             const std::vector<std::string>& names,
                                             const std::vector<std::string>& medalCsv,
                                             const std::vector<std::string>& ownCsv, int64_t ownUserId,
                                             std::string (*dummyName)(int64_t)) {
  std::vector<PointRankRow> out;
  for (size_t i = 0; i < userIds.size(); ++i) {
    PointRankRow r;
    r.rank = i < ranks.size() ? ranks[i] : 0;
    r.name = i < names.size() ? names[i] : std::string();
    if (r.name.empty() && dummyName) r.name = dummyName(userIds[i]);
    r.points = i < points.size() ? points[i] : 0;
    if (i < medalCsv.size()) ReadMedals(medalCsv[i], r, 0);
    r.own = ownUserId != 0 && userIds[i] == ownUserId;
    out.push_back(std::move(r));
  }
  // The player's own row is added, after a separator, when there is exactly one line of six
  // columns; otherwise both are left out. Its columns are the name, the points and, from index 2,
  // the three medal counts.
  if (ownCsv.size() == 1) {
    const auto c = SplitComma(ownCsv.front());
    if (c.size() == 6) {
      PointRankRow sep;
      sep.separator = true;
      out.push_back(sep);
      PointRankRow me;
      me.rank = 0;
      me.name = std::string(Trim(c[0]));
      if (me.name.empty() && dummyName) me.name = dummyName(ownUserId);
      int32_t p = 0;
      if (ParseInt(c[1], p)) me.points = p;
      ReadMedals(ownCsv.front(), me, 2);
      me.own = true;
      out.push_back(std::move(me));
    }
  }
  return out;
}

std::string MedalText(const PointRankRow& row, int kind) {
  if (!row.hasMedalCounts || row.separator || kind < 0 || kind > 2) return {};
  const int32_t v = row.medals[static_cast<size_t>(kind)];
  if (v > 0) return std::to_string(v);
  // A zero is written only beside other medals: counts 2, 0, 1 show "2", "0", "1", while 0, 0, 0
  // shows three blanks.
  const bool any = row.medals[0] > 0 || row.medals[1] > 0 || row.medals[2] > 0;
  return any ? "0" : std::string();
}

// The order of the tests sets the limits: 0 to below 60 seconds is "soon", and exactly 3600 still
// falls to the minutes form as 60. 5400 seconds give 1 hour and 30 minutes.
CountdownText EndCountdown(double secondsLeft) {
  CountdownText t;
  if (secondsLeft < 0) {
    t.key = "Ended";
    t.ended = true;
  } else if (secondsLeft < 60) {
    t.key = "EndsSoon";
  } else if (secondsLeft > 3600) {
    const int64_t s = static_cast<int64_t>(std::floor(secondsLeft));
    t.key = "EndsInHM";
    t.hours = static_cast<int>((s / 3600) % 24);
    t.minutes = static_cast<int>((s / 60) % 60);
  } else {
    t.key = "EndsInM";
    t.minutes = static_cast<int>(secondsLeft / 60);
  }
  return t;
}

CountdownText StartCountdown(double secondsToStart, int threshold) {
  CountdownText t;
  // Tested first, so a threshold above 120 leaves no room for "StartsSoon". The reload result
  // carries no text key.
  if (secondsToStart < threshold) {
    t.reload = true;
  } else if (secondsToStart < 120) {
    t.key = "StartsSoon";
  } else if (secondsToStart > 3600) {
    const int64_t s = static_cast<int64_t>(std::floor(secondsToStart));
    t.key = "StartsInHM";
    t.hours = static_cast<int>((s / 3600) % 24);
    t.minutes = static_cast<int>((s / 60) % 60);
  } else {
    t.key = "StartsInM";
    t.minutes = static_cast<int>(secondsToStart / 60);
  }
  return t;
}

// The sizes fit one, two, three or four cells across the same width of 132 (2 × 66, 3 × 44, 4 ×
// 33). No balls, or more than 12, give 0.
int BallThumbCellSize(size_t balls) {
  if (balls == 1) return 132;
  if (balls >= 2 && balls <= 4) return 66;
  if (balls >= 5 && balls <= 9) return 44;
  if (balls >= 10 && balls <= 12) return 33;
  return 0;
}

// An empty list means no restriction. A selected ball that is not allowed gives way to the first
// allowed one if firstOwned is set, otherwise to ball 1, whether or not the list holds it.
int32_t BallForTournament(const std::vector<int32_t>& allowed, int32_t selected, bool firstOwned) {
  if (allowed.empty() || std::find(allowed.begin(), allowed.end(), selected) != allowed.end()) return selected;
  return firstOwned ? allowed.front() : 1;
}

}  // namespace kelvo::tournament
