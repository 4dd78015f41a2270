#pragma once
// The tournament schedule: tournaments made from real holes (a level's line from the shipped
// course files, or a course in its JSON form encoded with the deploy settings' password),
// the default schedule of a fresh server, the operator's create / end / list / log commands,
// and the end of a tournament: places, points, medals and ticket gifts (rules in the README).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::server {

class Database;
struct ServerOptions;

struct TournamentPlan {
  int level = 0;           // a numbered level's hole (1..1000), or
  std::string courseFile;  // a course in its JSON form
  std::optional<int> world;  // default: the level's world, 0 for a course file
  int gameover = 10;       // the stroke count at which the hole is lost
  int resetTickets = 3;
  int resetLimit = 3;
  std::optional<std::int64_t> start;  // unix seconds; default now
  std::int64_t seconds = 7 * 24 * 3600;
  std::string number;     // display number; default the key number
  std::string usableBall;  // comma-separated ball numbers, empty: any
};

// The course line of level n from <contentDir>/course_K.txt; empty when it is not there.
std::string LevelHoleLine(const std::string& contentDir, int level);
// Builds the tournament's hole; throws std::runtime_error with a reason for a bad plan.
struct TournamentHole {
  std::string line;
  int world = 0;
  std::string source;  // "level 19", "course example.json"
};
TournamentHole MakeTournamentHole(const ServerOptions& opt, const TournamentPlan& plan);

// Creates a tournament; returns its key number. Throws std::runtime_error for a bad plan.
std::int64_t CreateTournament(Database& db, const ServerOptions& opt, const TournamentPlan& plan, std::int64_t now);
// Ends a tournament now (when it is still running or not started) and works out its result.
// False for an unknown key.
bool EndTournament(Database& db, std::int64_t keyno, std::int64_t now);
// One line per tournament, newest first.
std::vector<std::string> ListTournaments(Database& db, std::int64_t now);
// The stored play logs of a tournament (of one user when uid is not 0), best first: JSON texts.
std::vector<std::string> TournamentLogs(Database& db, std::int64_t keyno, std::int64_t uid);

// The places, points, medals and gifts of an ended tournament (once).
void FinalizeTournament(Database& db, std::int64_t keyno);
// Points, medal (1 gold, 2 silver, 3 bronze, 0 none) and gift tickets of a final place.
struct Award {
  int points, medal, tickets;
};
Award AwardFor(std::int64_t place);

// A server that has never had a tournament gets its default schedule: two ended tournaments
// (levels 11 and 12, so that past holes can be picked) and one running now (level 19). The
// levels are holes whose solved shots ship in content/proofs. Nothing when it had one.
void EnsureDefaultSchedule(Database& db, const ServerOptions& opt, std::int64_t now);

}  // namespace kelvo::server
