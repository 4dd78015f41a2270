/*
 * Stores the course of a game under its game number and reads its shots back for a report. AddGame
 * has to come first, because SetClear only updates the row it made; AddShot appends rows, and
 * DeleteSupersededShots thins them to the last try of each stroke. Every database method opens its
 * own connection for the one call and catches SqliteException itself, so a failed write loses that
 * entry and callers get no sign of it. None of them creates the tables.
 */
#include "game/data/PlayLogs.h"

#include <cmath>

#include "engine/base/Log.h"
#include "game/data/DatabaseStatements.h"
#include "game/data/SqliteDatabase.h"

namespace kelvo {

// With scale 1, 0.5 becomes 0 and 1.5 becomes 2. The scaled value must fit an int32_t: at scale
// 100000 that means magnitudes up to about 21474.
int32_t PlayLogs::Scaled(float value, double scale) {
  // nearbyint rounds in the default mode: to nearest, ties to even.
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(value) * scale));
}

void PlayLogs::AddGame(int32_t game, int32_t level, int32_t mission, int32_t ball, const engine::DateTime& now) {
  // Drops the century: a DateKey of 20240305 is stored as 240305.
  const int32_t ymd = now.DateKey() - 20000000;
  // 14:07:09 becomes 140709, while 00:05:03 becomes 503, so readers must restore leading zeros.
  const int32_t hms = now.Hour() * 10000 + now.Minute() * 100 + now.Second();
  try {
    SqliteDatabase db(sql::kLogDb, folders_);
    db.ExecuteNonQuery(sql::kInsertGameLog, {{":p_gcnt", game},
                                             {":p_lv", level},
                                             {":p_mid", mission},
                                             {":p_ball", ball},
                                             {":p_ymd", ymd},
                                             {":p_hms", hms}});
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "game log row {} not written: {}", game, e.what());
  }
}

void PlayLogs::SetClear(int32_t game, int32_t strokes, int32_t stars, int32_t redos) {
  try {
    SqliteDatabase db(sql::kLogDb, folders_);
    db.ExecuteNonQuery(sql::kUpdateGameLogClear,
                       {{":p_strks", strokes}, {":p_stars", stars}, {":p_nrdo", redos}, {":p_gcnt", game}});
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "game log row {} not updated: {}", game, e.what());
  }
}

void PlayLogs::AddShot(int32_t game, int32_t redos, int32_t stroke, float x, float y, float z, float power,
                       float direction) {
  try {
    SqliteDatabase db(sql::kLogDb, folders_);
    // Position and direction keep five decimals, power four: a power of 0.75 is stored as 7500.
    // Anyone reading the rows has to divide by the same scales.
    db.ExecuteNonQuery(sql::kInsertShotLog, {{":p_gcnt", game},
                                             {":p_rcnt", redos},
                                             {":p_strk", stroke},
                                             {":p_posx", Scaled(x, 100000.0)},
                                             {":p_posy", Scaled(y, 100000.0)},
                                             {":p_posz", Scaled(z, 100000.0)},
                                             {":p_pw", Scaled(power, 10000.0)},
                                             {":p_dir", Scaled(direction, 100000.0)}});
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "shot log row of game {} not written: {}", game, e.what());
  }
}

void PlayLogs::DeleteSupersededShots(int32_t game) {
  try {
    SqliteDatabase db(sql::kLogDb, folders_);
    const int deleted = db.ExecuteNonQuery(sql::kDeleteSupersededShots, {{":p_gcnt", game}});
    // The file is compacted when the delete left room in it, or it still holds free pages (a
    // run stopped between a delete and its compaction). A hole played without a redo deletes
    // nothing, and rewriting the whole file would then leave it as it was.
    bool compact = deleted > 0;
    if (!compact) {
      auto free = db.ExecuteQuery(sql::kFreePageCount);
      // Anything short of a clear 0 counts as free pages: no table, no row or no value all lead to
      // compaction.
      compact = !free || free->Rows.empty() || free->Rows.front().GetInt("freelist_count").value_or(1) > 0;
    }
    if (compact) db.ExecuteNonQuery(sql::kVacuum);
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "redone shots of game {} not deleted: {}", game, e.what());
  }
}

// The steps share one try block, so a failure skips those after it; the game rows may then be gone
// while the shot rows remain.
void PlayLogs::DeleteAll() {
  try {
    SqliteDatabase db(sql::kLogDb, folders_);
    db.ExecuteNonQuery(sql::kDeleteAllGameLogs);
    db.ExecuteNonQuery(sql::kDeleteAllShotLogs);
    db.ExecuteNonQuery(sql::kVacuum);
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "game and shot logs not deleted: {}", e.what());
  }
}

// The lists run in parallel: index i is the same shot in each, because a row adds one entry to all
// of them. Values stay scaled as AddShot stored them, and an absent column reads as 0. If the
// query fails, the lists come back empty.
PlayLogs::Shots PlayLogs::LatestShots(int32_t game) const {
  Shots shots;
  try {
    SqliteDatabase db(sql::kLogDb, folders_);
    auto table = db.ExecuteQuery(sql::kSelectLatestShots, {{":p_gcnt", game}});
    if (table) {
      for (const DataRow& row : table->Rows) {
        if (shots.stroke.size() == 5) break;  // at most five shots are reported
        shots.stroke.push_back(row.GetInt("strk").value_or(0));
        shots.redos.push_back(row.GetInt("rcnt").value_or(0));
        shots.position.push_back(
            {row.GetInt("posx").value_or(0), row.GetInt("posy").value_or(0), row.GetInt("posz").value_or(0)});
        shots.power.push_back(row.GetInt("pw").value_or(0));
        shots.direction.push_back(row.GetInt("dir").value_or(0));
      }
    }
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "shots of game {} not read for the report: {}", game, e.what());
  }
  return shots;
}

}  // namespace kelvo
