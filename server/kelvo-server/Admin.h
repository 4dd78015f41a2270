#pragma once
// Operator commands on the server's database (the "admin" command line).
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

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

}  // namespace kelvo::server
