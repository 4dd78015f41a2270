/*
 * Keeps the SQL text apart from the code that runs it, with values bound by name. Ticket rows
 * start as unsent, are selected by that mark and are then marked as sent. A game row is inserted
 * with an empty result that a later update fills, while shot rows pile up per redo until the
 * superseded ones are deleted.
 */
#pragma once
// The schema of the two local databases and every statement the game runs on them.
// "pdata" holds the player record and the ticket log, "ldata" the game and shot logs.
// Named parameters begin with ":p_".

namespace kelvo::sql {

inline constexpr const char* kPlayerDb = "pdata";
inline constexpr const char* kLogDb = "ldata";

// ---- pdata --------------------------------------------------------------------------------
inline constexpr const char* kCreatePlayerTable =
    "CREATE TABLE IF NOT EXISTS T_PY (i INTEGER PRIMARY KEY, ldata TEXT);";
// ti1 and ti2 are the halves of the tick and form the key together with k; ap counts bought
// tickets, af free ones. sd is 0 until the server accepts the row, then 1.
inline constexpr const char* kCreateTicketLogTable =
    "CREATE TABLE IF NOT EXISTS T_TL (k INTEGER, ti1 INTEGER, ti2 INTEGER, ap INTEGER, af INTEGER, "
    "sd INTEGER, PRIMARY KEY (k,ti1, ti2));";

inline constexpr const char* kSelectPlayer = "SELECT ldata FROM T_PY WHERE i = :p_i;";
// REPLACE removes an existing row with the same i, so there is one record per number.
inline constexpr const char* kReplacePlayer =
    "REPLACE INTO T_PY (i, ldata) VALUES (:p_i, :p_ldata);";

// A second row with the same key is skipped without an error.
inline constexpr const char* kInsertTicketLog =
    "INSERT OR IGNORE INTO T_TL (k, ti1, ti2, ap, af, sd) VALUES (:p_k, :p_ti1, :p_ti2, :p_ap, "
    ":p_af, 0);";
inline constexpr const char* kSelectUnsentTicketLogs = "SELECT k, ti1, ti2, ap, af FROM T_TL WHERE sd = 0";
inline constexpr const char* kMarkTicketLogSent =
    "UPDATE T_TL SET sd = 1 WHERE k = :p_k AND ti1 = :p_ti1 AND ti2 = :p_ti2;";

// ---- ldata --------------------------------------------------------------------------------
inline constexpr const char* kCreateGameLogTable =
    "CREATE TABLE IF NOT EXISTS T_GmL (gcnt INTEGER PRIMARY KEY, lv INTEGER, mid INTEGER, "
    "ball INTEGER, ymd INTEGER, hms INTEGER, strks INTEGER, stars INTEGER, nrdo INTEGER);";
// No key here, so the OR IGNORE in kInsertShotLog does not drop repeated shots.
inline constexpr const char* kCreateShotLogTable =
    "CREATE TABLE IF NOT EXISTS T_StL (gcnt INTEGER, rcnt INTEGER, strk INTEGER, posx INTEGER, "
    "posy INTEGER, posz INTEGER, pw INTEGER, dir INTEGER);";

inline constexpr const char* kInsertGameLog =
    "INSERT OR IGNORE INTO T_GmL (gcnt, lv, mid, ball, ymd, hms, strks, stars, nrdo) VALUES "
    "(:p_gcnt, :p_lv, :p_mid, :p_ball, :p_ymd, :p_hms, 0, 0, 0);";
// Changes nothing, and raises no error, when the game has no row.
inline constexpr const char* kUpdateGameLogClear =
    "UPDATE T_GmL SET strks = :p_strks, stars = :p_stars, nrdo = :p_nrdo WHERE gcnt = :p_gcnt;";
inline constexpr const char* kInsertShotLog =
    "INSERT OR IGNORE INTO T_StL (gcnt, rcnt, strk, posx, posy, posz, pw, dir) VALUES (:p_gcnt, "
    ":p_rcnt, :p_strk, :p_posx, :p_posy, :p_posz, :p_pw, :p_dir);";
// Takes all shots of the game, subtracts those with the highest rcnt of their stroke, and deletes
// the rest. With stroke 1 at rcnt 0 and stroke 2 at rcnt 0 and 1, only stroke 2 at rcnt 0 goes.
inline constexpr const char* kDeleteSupersededShots =
    "DELETE FROM T_StL WHERE rowid IN (SELECT rowid FROM (SELECT rowid, gcnt, rcnt, strk FROM "
    "T_StL WHERE gcnt = :p_gcnt EXCEPT SELECT T1.rowid, T1.gcnt AS gcnt, T1.rcnt AS rcnt, T1.strk "
    "AS strk FROM (SELECT rowid, * FROM T_StL WHERE gcnt = :p_gcnt) AS T1 INNER JOIN (SELECT gcnt, "
    "MAX(rcnt) AS rcnt, strk FROM T_StL WHERE gcnt = :p_gcnt GROUP BY gcnt, strk) AS T2 ON T1.gcnt "
    "= T2.gcnt AND t1.strk = T2.strk AND T1.rcnt = T2.rcnt));";
inline constexpr const char* kSelectLatestShots =
    "SELECT * FROM T_StL AS T1 INNER JOIN (SELECT gcnt, MAX(rcnt) AS rcnt, strk FROM T_StL WHERE "
    "gcnt = :p_gcnt GROUP BY gcnt, strk) AS T2 ON T1.gcnt = T2.gcnt AND t1.strk = T2.strk AND "
    "T1.rcnt = T2.rcnt";
inline constexpr const char* kDeleteAllGameLogs = "DELETE FROM T_GmL;";
inline constexpr const char* kDeleteAllShotLogs = "DELETE FROM T_StL;";
// SQLite refuses VACUUM inside an open transaction.
inline constexpr const char* kVacuum = "VACUUM;";
inline constexpr const char* kFreePageCount = "PRAGMA freelist_count;";

}  // namespace kelvo::sql
