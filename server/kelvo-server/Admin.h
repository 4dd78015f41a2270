#pragma once
// Operator commands on the server's database (the "admin" command line).
#include <cstdint>
#include <string>

namespace kelvo::server {

class Database;

// Sets a user's pending gift; a negative value is a forfeit. Returns false for an unknown user.
bool AdminSetGift(Database& db, std::int64_t uid, const std::string& code, std::int64_t value);
// Sets (non-empty) or clears (empty) a user's block notice.
bool AdminSetBlock(Database& db, std::int64_t uid, const std::string& message);
// One line describing a user, empty for an unknown one.
std::string AdminDescribeUser(Database& db, std::int64_t uid);

}  // namespace kelvo::server
