#pragma once
// The rules of the player's tournament record and the reading of the tournament replies:
// entering, a clear that may be a new best, a reset, which tournament is "the previous one",
// the score form of the server's lists (best strokes × 100000 + total strokes), the 8-column
// information row, the 4-column gift rows, the countdown texts and the allowed-ball grid.
// Everything here is plain data in, plain data out, so the screen, the hole and the tests
// share one copy of each rule.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/DateTime.h"
#include "game/data/TournamentPlayerData.h"

namespace kelvo::tournament {

inline constexpr int32_t kScoreBase = 100000;

// ---- the record ------------------------------------------------------------------------------

// Entering the tournament `key`: nothing when the record already belongs to it (false).
// Otherwise the old tournament becomes the previous one and the record starts fresh, with
// the best at game-over strokes + 1 (not cleared) and nothing to send.
bool Enter(TournamentPlayerData& r, int32_t key, int32_t number, int32_t gameOverStrokes,
           const engine::DateTime& now);

// Whether the record's best is a real clear (not the game-over + 1 start value).
inline bool IsCleared(const TournamentPlayerData& r, int32_t gameOverStrokes) {
  return r.bestStrokes <= gameOverStrokes;
}

struct ClearResult {
  bool newBest = false;
  bool firstClear = false;  // the first clear since entry or the last reset
};
// A cup-in with `strokes`: a new best lowers the best, keeps the total at this moment and the
// ball. The caller clears flagSendOK when it sends.
ClearResult RecordClear(TournamentPlayerData& r, int32_t strokes, int32_t gameOverStrokes, int32_t ball);

// A reset accepted by the server: back to the entered state for the same tournament.
void ApplyReset(TournamentPlayerData& r, int32_t key, int32_t gameOverStrokes);
// A reset is offered for the record of the current tournament, cleared with fewer strokes than
// the game-over count, while resets are left.
bool ResetAllowed(const TournamentPlayerData& r, int32_t currentKey, int32_t gameOverStrokes, int32_t resetLimit);

// The tournament whose result the previous-result panel asks for, and its display number.
int32_t PreviousKey(const TournamentPlayerData& r, int32_t currentKey);
int32_t PreviousNumber(const TournamentPlayerData& r, int32_t currentKey);
// The message of a previous result that is not there (errcd 81 with the key number k).
std::string PrevResultMissingKey(int32_t currentKey, int32_t k);

// ---- the score form of the lists ---------------------------------------------------------------

inline int32_t StrokesOfScore(int64_t score) { return static_cast<int32_t>(score / kScoreBase); }
inline int32_t TotalOfScore(int64_t score) { return static_cast<int32_t>(score % kScoreBase); }
// "{0} ({1})": best strokes and the total strokes up to it.
std::string ScoreText(int64_t score);
std::string ScoreText(int32_t strokes, int32_t total);
// A count with thousands separators ("#,0").
std::string Thousands(int64_t n);

// ---- replies -----------------------------------------------------------------------------------

// The first row of the information reply, exactly 8 comma-separated columns.
struct InfoRow {
  int32_t keyno = 0;
  std::string number;    // display number, as text
  std::string holeData;  // empty while the tournament has not started
  int32_t worldIndex = 0;
  int32_t gameOverStrk = 0;
  int32_t resetTicketNum = 0;
  int32_t resetLimitTimes = 0;
  int64_t dateDiff = 0;  // seconds to the start (no hole data) or to the end
};
// Nothing when the row does not have exactly 8 columns or a number column is not a number.
std::optional<InfoRow> ParseInfoRow(std::string_view row);

struct GiftRow {
  int32_t keyno = 0;
  std::string number;
  int32_t place = 0;
  int32_t tickets = 0;
};
// The gift rows of four columns; rows of another shape are left out.
std::vector<GiftRow> ParseGiftRows(const std::vector<std::string>& rows);

// The past-tournament hole row: key number (not read), number, course line, world index.
struct PastHoleRow {
  int32_t number = 0;
  std::string holeData;
  int32_t worldIndex = 0;
};
// Nothing when the row has fewer than four columns, no course line or a number that is not one.
std::optional<PastHoleRow> ParsePastHoleRow(std::string_view row);

// Splits a comma-separated list of integers; parts that are not numbers are left out.
std::vector<int32_t> ParseIntList(std::string_view csv);
// The first column of a past-tournament list row as a key number (nothing when not a number).
std::optional<int32_t> FirstColumnInt(std::string_view row);

// One row of the previous result or the current ranking.
struct RankRow {
  int32_t rank = 0;  // shown; 0 or less shows "---"
  int32_t userId = 0;
  std::string name;
  int32_t strokes = 0;
  int32_t total = 0;
  int32_t points = 0;
  bool own = false;
  bool separator = false;
};
// Rows of a ranking reply. Current ranking: ranks 1, 2, 3... in list order and no separator.
// Previous result: the server's ranks and points, with one separator before the first row whose
// rank is beyond its position (rows left out above it) and one after the last when that row's
// rank is beyond its position. Tied ranks (below their position) leave nothing out.
std::vector<RankRow> BuildRankRows(const std::vector<int32_t>& userIds, const std::vector<int32_t>& scores,
                                   const std::vector<std::string>& names, const std::vector<int32_t>& ranks,
                                   const std::vector<int32_t>& points, bool previous, int64_t ownUserId);

// One row of the season point ranking.
struct PointRankRow {
  int32_t rank = 0;
  std::string name;
  int32_t points = 0;
  std::array<int32_t, 3> medals{0, 0, 0};
  bool hasMedalCounts = false;
  bool own = false;
  bool separator = false;
};
// The list rows, then (when `resultcsv` holds one row of six columns) a separator and the
// player's own row with rank "---". Names left empty take DummyUserName of the user id.
std::vector<PointRankRow> BuildPointRankRows(const std::vector<int32_t>& userIds, const std::vector<int32_t>& ranks,
                                             const std::vector<int32_t>& points,
                                             const std::vector<std::string>& names,
                                             const std::vector<std::string>& medalCsv,
                                             const std::vector<std::string>& ownCsv, int64_t ownUserId,
                                             std::string (*dummyName)(int64_t));
// A medal count as a row shows it: the value when above 0, "0" when the row has another medal,
// nothing otherwise.
std::string MedalText(const PointRankRow& row, int kind);

// ---- countdowns ----------------------------------------------------------------------------------

struct CountdownText {
  std::string key;  // localised format key
  int hours = -1;   // "{0}" of the HM formats (whole days dropped)
  int minutes = -1;
  bool ended = false;   // end countdown: the tournament is over
  bool reload = false;  // start countdown: the tournament has started, reload the information
};
// End countdown for L seconds left.
CountdownText EndCountdown(double secondsLeft);
// Start countdown for T seconds to the start; `threshold` is the check's random value in
// -30..-1.
CountdownText StartCountdown(double secondsToStart, int threshold);

// The thumbnail cell size of the allowed-ball panel; 0 when no grid is built (over twelve).
int BallThumbCellSize(size_t balls);
// The ball a tournament hole starts with: the selected one when allowed, else the first
// allowed ball, or ball 1 when the player does not own that one.
int32_t BallForTournament(const std::vector<int32_t>& allowed, int32_t selected, bool firstOwned);

}  // namespace kelvo::tournament
