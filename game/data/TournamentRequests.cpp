/*
 * Sends requests through MyWebRequest and writes their replies into the DataManager from
 * callbacks. Since a callback can run after the game has moved on, each one holds an engine::Ref
 * instead of the plain reference, and compares the tournament key it was sent with against the
 * current one before changing anything.
 */
#include "game/data/TournamentRequests.h"

#include "engine/base/Log.h"
#include "game/data/DataManager.h"
#include "game/data/TournamentRules.h"
#include "game/net/MyWebRequest.h"
#include "game/net/WebRequestData.h"

namespace kelvo::tournament {

bool SendScore(DataManager& dm, std::function<void(const WebRequestData* reply)> done) {
  MyWebRequest* web = MyWebRequest::Get();
  if (!web || dm.UserID.empty()) {
    KLOG_WARN("tournament", "best not sent: {}", web ? "no user id" : "no request layer");
    return false;
  }
  const TournamentPlayerData& r = dm.GetTournamentPlayerData();
  // Copied by value for the callback: the record can change before the reply comes, and these
  // three identify the best that was sent.
  const int32_t key = r.keyTournamentNumber;
  const int32_t best = r.bestStrokes;
  const int32_t total = r.bestTotaltrokes;
  engine::Ref<DataManager> self(&dm);
  web->SendScoreTournament(dm.UserID, key, best, total, r.ballID, r.cntReset, r.cntStartGame, r.cntRedo,
                           [self, key, best, total, done](const WebRequestData* reply) {
                             DataManager* d = self.Get();
                             if (d && reply && reply->errcd == 0) {
                               TournamentPlayerData& rec = d->GetTournamentPlayerData();
                               // Only the best that was sent is confirmed: a better one made
                               // while this request was under way is still to be sent.
                               if (rec.keyTournamentNumber == key && rec.bestStrokes == best &&
                                   rec.bestTotaltrokes == total) {
                                 rec.flagSendOK = true;
                                 d->SavePlayerData();
                               }
                             }
                             if (!reply) KLOG_WARN("tournament", "best {} of tournament {}: no reply", best, key);
                             // Called for failed and missing replies too, and even when the data
                             // manager is gone.
                             if (done) done(reply);
                           });
  return true;
}

void RequsetAndSetPastTMHoleInfo(DataManager& dm, int32_t key) {
  dm.isPastTM = true;
  dm.pastTournamnetGameOverStrks = DataManager::pastTMGameOverStrks;
  // Set before the request goes out, because the callback recognises its own reply by it.
  dm.pastTMKeyNumber = key;
  // Emptied at once, so the hole of an earlier key is not taken for this one while the reply is
  // pending or when no request can be made.
  dm.sPastTournamentHoleData.clear();
  MyWebRequest* web = MyWebRequest::Get();
  if (!web) {
    KLOG_WARN("tournament", "past tournament {}: no request layer", key);
    return;
  }
  engine::Ref<DataManager> self(&dm);
  web->GetPTMHoleInfo(key, [self, key](const WebRequestData* reply) {
    DataManager* d = self.Get();
    // If key 40 is asked for and then key 41, the late reply for 40 stops here and cannot
    // overwrite the hole of 41.
    if (!d || d->pastTMKeyNumber != key) return;  // another hole was asked for meanwhile
    d->sPastTournamentHoleData.clear();
    if (!reply || reply->errcd != 0 || reply->resultcsv.empty()) {
      KLOG_WARN("tournament", "past tournament {}: no hole ({})", key, reply ? reply->errcd : -1);
      return;
    }
    // Parsed as a whole before any field is set, so an unreadable row leaves number and world
    // index as they were.
    const auto hole = ParsePastHoleRow(reply->resultcsv.front());
    if (!hole) {
      KLOG_WARN("tournament", "past tournament {}: the hole row '{}' cannot be read", key, reply->resultcsv.front());
      return;
    }
    d->pastTMNumber = hole->number;
    d->worldIndexPastTournamentHole = hole->worldIndex;
    d->sPastTournamentHoleData = hole->holeData;
  });
}

}  // namespace kelvo::tournament
