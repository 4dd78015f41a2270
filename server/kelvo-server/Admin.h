#pragma once
// Operator commands on the server's database (the "admin" command line).
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace kelvo::server {

class Database;

// Sets a user's pending gift; a negative value is a forfeit. Returns false for an unknown user.
bool AdminSetGift(Database& db, std::int64_t uid, const std::string& code, std::int64_t value);
// Sets (non-empty) or clears (empty) a user's block notice.
bool AdminSetBlock(Database& db, std::int64_t uid, const std::string& message);
// Adds `count` generated players with names and scores on both boards (the same players and
// scores for the same seed), so a fresh server shows a real-looking ranking. Returns the first
// and last new user id.
std::pair<std::int64_t, std::int64_t> AdminSeedBoard(Database& db, int count, std::uint64_t seed, std::int64_t now);
// One line describing a user, empty for an unknown one.
std::string AdminDescribeUser(Database& db, std::int64_t uid);

// Writes every table (but the migration record) as JSON lines: a header with the schema
// version, then per table its columns and its rows (values as text, or null). Progress and
// counts go to `progress`. Returns the number of rows.
std::int64_t AdminExport(Database& db, std::ostream& out, std::ostream& progress);
// Reads such a file into a database that holds no users yet (a new server), in one
// transaction: each table's rows replace what is there (the starting missions). Throws
// std::runtime_error with the reason, leaving the database as it was.
std::int64_t AdminImport(Database& db, std::istream& in, std::ostream& progress);
// The mission catalogue. A mission asks for level `lv` in at most `strks` strokes (with ball
// `ball`, 0 for any) on day `week` (0 Sunday .. 6 Saturday, -1 any day) for `reward` tickets.
struct MissionRow {
  std::int64_t mid = 0, week = -1, lv = 0, strks = 0, ball = 0, reward = 0;
};
// Why the row cannot be offered (empty when it can): number, day, level, strokes, ball, reward.
std::string MissionRowProblem(const MissionRow& m);
// Adds a mission; false with `why` for a bad row or a number already in use.
bool AdminAddMission(Database& db, const MissionRow& m, std::string* why);
// Removes a mission; false when there is none with that number.
bool AdminRemoveMission(Database& db, std::int64_t mid);
// The catalogue by number.
std::vector<MissionRow> AdminListMissions(Database& db);
// "mid=3 week=-1 level=12 strokes=2 ball=0 reward=1"
std::string DescribeMission(const MissionRow& m);

}  // namespace kelvo::server
