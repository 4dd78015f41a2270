// DataManager: the game and shot log of the hole being played (PlayLogs writes the rows) and
// the two reports made from it at a level's cup-in: a new best clear and a remarkably short
// clear with its shots.
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "game/data/DataManager.h"
#include "game/data/PlayLogs.h"
#include "game/net/MyWebRequest.h"

namespace kelvo {

int32_t DataManager::LogScaled(float value, double scale) { return PlayLogs::Scaled(value, scale); }

void DataManager::InsertGameLog() {
  CountUpGameCnt();
  PlayLogs(folders_).AddGame(playerData.gameCnt, currentHoleNumber, currentMissionID, playerData.selectedBallNumber,
                             engine::Clock::Now());
}

void DataManager::UpdateGameLog(int32_t strokes, int32_t stars, int32_t redos) {
  PlayLogs(folders_).SetClear(playerData.gameCnt, strokes, stars, redos);
}

void DataManager::InsertShotLog(int32_t redos, int32_t stroke, float x, float y, float z, float power,
                                float direction) {
  PlayLogs(folders_).AddShot(playerData.gameCnt, redos, stroke, x, y, z, power, direction);
}

void DataManager::DeleteShotLog() { PlayLogs(folders_).DeleteSupersededShots(playerData.gameCnt); }

void DataManager::DeleteAllGameAndShotLog() { PlayLogs(folders_).DeleteAll(); }

void DataManager::SendClearNumLog(int32_t strokes) {
  MyWebRequest* web = MyWebRequest::Get();
  if (!web) {
    KLOG_WARN("data", "clear report not sent: no request layer");
    return;
  }
  web->SendClearNumLog(UserID, currentHoleNumber, strokes, playerData.gameCnt, playerData.selectedBallNumber);
}

void DataManager::SendBestShotLog(int32_t strokes) {
  const PlayLogs::Shots shots = PlayLogs(folders_).LatestShots(playerData.gameCnt);
  MyWebRequest* web = MyWebRequest::Get();
  if (!web) {
    KLOG_WARN("data", "best-shot report not sent: no request layer");
    return;
  }
  web->SendBestShotLog(UserID, currentHoleNumber, strokes, playerData.gameCnt, playerData.selectedBallNumber,
                       shots.stroke, shots.redos, shots.position, shots.power, shots.direction);
}

}  // namespace kelvo
