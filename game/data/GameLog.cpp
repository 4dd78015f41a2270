// The game and shot log of levels and course holes ("ldata": T_GmL and T_StL) and the two
// reports made from it at a level's cup-in: a new best clear and a remarkably short clear
// with its shots. Database errors are logged and play goes on.
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "game/data/DataManager.h"
#include "game/data/DatabaseStatements.h"
#include "game/data/SqliteDatabase.h"
#include "game/net/MyWebRequest.h"

namespace kelvo {

int32_t DataManager::LogScaled(float value, double scale) {
  // nearbyint rounds in the default mode: to nearest, ties to even.
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(value) * scale));
}

void DataManager::InsertGameLog() {
  CountUpGameCnt();
  const engine::DateTime now = engine::Clock::Now();
  const int32_t ymd = now.DateKey() - 20000000;
  const int32_t hms = now.Hour() * 10000 + now.Minute() * 100 + now.Second();
  try {
    SqliteDatabase db(sql::kLogDb, folders_.persistent, folders_.shipped);
    db.ExecuteNonQuery(sql::kInsertGameLog, {{":p_gcnt", playerData.gameCnt},
                                             {":p_lv", currentHoleNumber},
                                             {":p_mid", currentMissionID},
                                             {":p_ball", playerData.selectedBallNumber},
                                             {":p_ymd", ymd},
                                             {":p_hms", hms}});
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "game log row {} not written: {}", playerData.gameCnt, e.what());
  }
}

void DataManager::UpdateGameLog(int32_t strokes, int32_t stars, int32_t redos) {
  try {
    SqliteDatabase db(sql::kLogDb, folders_.persistent, folders_.shipped);
    db.ExecuteNonQuery(sql::kUpdateGameLogClear, {{":p_strks", strokes},
                                                  {":p_stars", stars},
                                                  {":p_nrdo", redos},
                                                  {":p_gcnt", playerData.gameCnt}});
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "game log row {} not updated: {}", playerData.gameCnt, e.what());
  }
}

void DataManager::InsertShotLog(int32_t redos, int32_t stroke, float x, float y, float z, float power,
                                float direction) {
  try {
    SqliteDatabase db(sql::kLogDb, folders_.persistent, folders_.shipped);
    db.ExecuteNonQuery(sql::kInsertShotLog, {{":p_gcnt", playerData.gameCnt},
                                             {":p_rcnt", redos},
                                             {":p_strk", stroke},
                                             {":p_posx", LogScaled(x, 100000.0)},
                                             {":p_posy", LogScaled(y, 100000.0)},
                                             {":p_posz", LogScaled(z, 100000.0)},
                                             {":p_pw", LogScaled(power, 10000.0)},
                                             {":p_dir", LogScaled(direction, 100000.0)}});
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "shot log row of game {} not written: {}", playerData.gameCnt, e.what());
  }
}

void DataManager::DeleteShotLog() {
  try {
    SqliteDatabase db(sql::kLogDb, folders_.persistent, folders_.shipped);
    db.ExecuteNonQuery(sql::kDeleteSupersededShots, {{":p_gcnt", playerData.gameCnt}});
    db.ExecuteNonQuery(sql::kVacuum);
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "redone shots of game {} not deleted: {}", playerData.gameCnt, e.what());
  }
}

void DataManager::DeleteAllGameAndShotLog() {
  try {
    SqliteDatabase db(sql::kLogDb, folders_.persistent, folders_.shipped);
    db.ExecuteNonQuery(sql::kDeleteAllGameLogs);
    db.ExecuteNonQuery(sql::kDeleteAllShotLogs);
    db.ExecuteNonQuery(sql::kVacuum);
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "game and shot logs not deleted: {}", e.what());
  }
}

void DataManager::SendClearNumLog(int32_t strokes) {
  MyWebRequest* web = MyWebRequest::Get();
  if (!web) {
    KLOG_WARN("data", "clear report not sent: no request layer");
    return;
  }
  web->SendClearNumLog(UserID, currentHoleNumber, strokes, playerData.gameCnt, playerData.selectedBallNumber);
}

void DataManager::SendBestShotLog(int32_t strokes) {
  std::vector<int32_t> strk, rcnt, pw, dir;
  std::vector<std::array<int32_t, 3>> pos;
  try {
    SqliteDatabase db(sql::kLogDb, folders_.persistent, folders_.shipped);
    auto table = db.ExecuteQuery(sql::kSelectLatestShots, {{":p_gcnt", playerData.gameCnt}});
    if (table) {
      for (const DataRow& row : table->Rows) {
        if (strk.size() == 5) break;  // at most five shots are reported
        strk.push_back(row.GetInt("strk").value_or(0));
        rcnt.push_back(row.GetInt("rcnt").value_or(0));
        pos.push_back({row.GetInt("posx").value_or(0), row.GetInt("posy").value_or(0),
                       row.GetInt("posz").value_or(0)});
        pw.push_back(row.GetInt("pw").value_or(0));
        dir.push_back(row.GetInt("dir").value_or(0));
      }
    }
  } catch (const SqliteException& e) {
    KLOG_ERROR("data", "shots of game {} not read for the report: {}", playerData.gameCnt, e.what());
  }
  MyWebRequest* web = MyWebRequest::Get();
  if (!web) {
    KLOG_WARN("data", "best-shot report not sent: no request layer");
    return;
  }
  web->SendBestShotLog(UserID, currentHoleNumber, strokes, playerData.gameCnt, playerData.selectedBallNumber, strk,
                       rcnt, pos, pw, dir);
}

}  // namespace kelvo
