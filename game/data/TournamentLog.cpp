// The tournament hole log: its JSON form and the data singleton's operations that fill it
// while a tournament hole is played.
#include "game/data/TournamentLog.h"

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/time/Time.h"
#include "game/data/DataManager.h"
#include "game/net/MyWebRequest.h"

namespace kelvo {

namespace {

using Json = nlohmann::ordered_json;

// Packs the time of day into one decimal number: 09:05:07 becomes 90507, without a leading zero.
int32_t HmsOf(const engine::DateTime& t) { return t.Hour() * 10000 + t.Minute() * 100 + t.Second(); }

// Copies one JSON member into a field and leaves the field as it was when the key is absent, null
// or of the wrong kind, which is how missing keys keep their defaults. Integers go through long
// long, so a fractional number such as 3.7 is cut to 3.
template <class T>
void Read(const Json& j, const char* key, T& out) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  if constexpr (std::is_same_v<T, std::string>) {
    if (it->is_string()) out = it->template get<std::string>();
  } else if constexpr (std::is_same_v<T, float>) {
    if (it->is_number()) out = static_cast<float>(it->template get<double>());
  } else {
    if (it->is_number()) out = static_cast<T>(it->template get<long long>());
  }
}

}  // namespace

// ordered_json keeps the keys in the order they are assigned, so the order of these lines is the
// order in the text. The key names must match those in FromJson exactly, including the spelling of
// bestTotaltrokes, or a value would silently fall back to its default when read.
std::string TournamentLogData::ToJson() const {
  Json j;
  j["userID"] = userID;
  j["keyTournamentNumber"] = keyTournamentNumber;
  j["tournamentNumber"] = tournamentNumber;
  j["bestStrokes"] = bestStrokes;
  j["bestTotaltrokes"] = bestTotaltrokes;
  j["cntReset"] = cntReset;
  j["cntStartGame"] = cntStartGame;
  j["cntRedo"] = cntRedo;
  j["ballID"] = ballID;
  j["sceneStartYmd"] = sceneStartYmd;
  j["sceneStartHms"] = sceneStartHms;
  j["cupinYmd"] = cupinYmd;
  j["cupinHms"] = cupinHms;
  j["ecoMode"] = ecoMode;
  j["worldIndex"] = worldIndex;
  j["courseData"] = courseData;
  Json shots = Json::array();
  for (const TmShotLogData& s : listShotLog) {
    Json e;
    e["strokeNumber"] = s.strokeNumber;
    // A float widened to double prints as the shortest double that reads back to it, so the
    // single-precision value survives the round trip.
    e["shotDirection"] = static_cast<double>(s.shotDirection);
    e["shotPower"] = static_cast<double>(s.shotPower);
    e["timeAtShot"] = static_cast<double>(s.timeAtShot);
    e["timeAtStop"] = static_cast<double>(s.timeAtStop);
    Json path = Json::array();
    for (const auto& p : s.listBallPos) {
      Json pos;
      pos["x"] = static_cast<double>(p[0]);
      pos["y"] = static_cast<double>(p[1]);
      pos["z"] = static_cast<double>(p[2]);
      path.push_back(std::move(pos));
    }
    e["listBallPos"] = std::move(path);
    shots.push_back(std::move(e));
  }
  // Moved in last, once every stroke is built; a hole without strokes still writes an empty array,
  // not null.
  j["listShotLog"] = std::move(shots);
  return j.dump();
}

// Only text that is not a JSON object makes the whole read fail. Inside it, a bad member keeps its
// default and a stroke or position that is not an object is dropped, so the rest of the log stays
// usable.
std::optional<TournamentLogData> TournamentLogData::FromJson(std::string_view text) {
  // The false argument turns parse exceptions off; malformed text then gives a discarded value,
  // which the next line tests.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  TournamentLogData d;
  Read(j, "userID", d.userID);
  Read(j, "keyTournamentNumber", d.keyTournamentNumber);
  Read(j, "tournamentNumber", d.tournamentNumber);
  Read(j, "bestStrokes", d.bestStrokes);
  Read(j, "bestTotaltrokes", d.bestTotaltrokes);
  Read(j, "cntReset", d.cntReset);
  Read(j, "cntStartGame", d.cntStartGame);
  Read(j, "cntRedo", d.cntRedo);
  Read(j, "ballID", d.ballID);
  Read(j, "sceneStartYmd", d.sceneStartYmd);
  Read(j, "sceneStartHms", d.sceneStartHms);
  Read(j, "cupinYmd", d.cupinYmd);
  Read(j, "cupinHms", d.cupinHms);
  Read(j, "ecoMode", d.ecoMode);
  Read(j, "worldIndex", d.worldIndex);
  Read(j, "courseData", d.courseData);
  auto shots = j.find("listShotLog");
  if (shots != j.end() && shots->is_array()) {
    for (const Json& e : *shots) {
      if (!e.is_object()) continue;
      TmShotLogData s;
      Read(e, "strokeNumber", s.strokeNumber);
      Read(e, "shotDirection", s.shotDirection);
      Read(e, "shotPower", s.shotPower);
      Read(e, "timeAtShot", s.timeAtShot);
      Read(e, "timeAtStop", s.timeAtStop);
      auto path = e.find("listBallPos");
      if (path != e.end() && path->is_array()) {
        for (const Json& p : *path) {
          if (!p.is_object()) continue;
          // A position lacking a coordinate is still added, with 0 for that axis, so the path
          // keeps its number of points.
          std::array<float, 3> v{0.0f, 0.0f, 0.0f};
          Read(p, "x", v[0]);
          Read(p, "y", v[1]);
          Read(p, "z", v[2]);
          s.listBallPos.push_back(v);
        }
      }
      d.listShotLog.push_back(std::move(s));
    }
  }
  return d;
}

// ---- the data singleton's operations ------------------------------------------------------------

void DataManager::ResetTournamentLogData() {
  // The log object is reused from hole to hole, so everything below must overwrite or clear what
  // the last hole left, including the strokes and the cup-in time.
  if (!TmLog) TmLog = std::make_unique<TournamentLogData>();
  TournamentLogData& log = *TmLog;
  const TournamentPlayerData& tp = playerData.tournamentPlayerData;
  log.userID = UserID;
  log.keyTournamentNumber = tp.keyTournamentNumber;
  log.tournamentNumber = tp.tournamentNumber;
  log.bestStrokes = tp.bestStrokes;
  log.bestTotaltrokes = tp.bestTotaltrokes;
  log.cntReset = tp.cntReset;
  log.cntStartGame = tp.cntStartGame;
  log.cntRedo = tp.cntRedo;
  log.ballID = tp.ballID;
  log.cupinYmd = 0;
  log.cupinHms = 0;
  // Two clocks are read here: the calendar time goes into the log as the scene's start, while the
  // engine time at the end is the zero point for the stroke times.
  const engine::DateTime now = engine::Clock::Now();
  log.sceneStartYmd = now.DateKey();
  log.sceneStartHms = HmsOf(now);
  log.ecoMode = flagEnergySaving ? 1 : 0;
  log.worldIndex = worldIndexTournamentHole;
  log.courseData = sTournamentHoleData;
  log.listShotLog.clear();
  // timeAtShot and timeAtStop are differences from this value, so the reset has to come before the
  // first stroke of the hole.
  tmLogSceneStart_ = engine::Time::time();
}

// Opens the entry for a stroke and starts a new path; EndShotLogData completes it. Does nothing
// until ResetTournamentLogData or LoadTmLogFromJson has made a log.
void DataManager::StartTmShotLogData(int32_t stroke, float direction, float power) {
  if (!TmLog) return;
  auto& list = TmLog->listShotLog;
  // A redone stroke replaces its earlier entry.
  if (stroke >= 1 && static_cast<size_t>(stroke - 1) < list.size()) list.erase(list.begin() + (stroke - 1));
  TmShotLogData e;
  e.strokeNumber = stroke;
  e.shotDirection = direction;
  e.shotPower = power;
  e.timeAtShot = engine::Time::time() - tmLogSceneStart_;
  e.timeAtStop = 0.0f;
  list.push_back(std::move(e));
  // Emptied here and not when a stroke ends, so positions added between two strokes do not get
  // into the next path.
  listLogBallPos.clear();
  IsLogPosRecording = true;
}

// Appends without looking at IsLogPosRecording or TmLog; the points reach the log when
// EndShotLogData copies them.
void DataManager::AddBallPosLog(float x, float y, float z) { listLogBallPos.push_back({x, y, z}); }

void DataManager::EndShotLogData() {
  if (!TmLog) return;
  // Cleared before the check for an empty list, so recording ends even when there is no stroke to
  // complete.
  IsLogPosRecording = false;
  if (TmLog->listShotLog.empty()) return;
  // StartTmShotLogData puts the stroke being played at the end, even a redone one, so the last
  // entry is the one to complete.
  TmShotLogData& last = TmLog->listShotLog.back();
  last.timeAtStop = engine::Time::time() - tmLogSceneStart_;
  // A copy: the buffer keeps its points until the next stroke starts, and ending the same stroke
  // again writes the longer path and later stop time over the earlier ones.
  last.listBallPos = listLogBallPos;
}

// Takes the results and counters from the player record again, since they can change after the
// reset at the start of the hole, and stamps the current time as the cup-in time. The identity,
// course and start fields stay as they were.
void DataManager::UpdateTournamentLogData() {
  if (!TmLog) return;
  const TournamentPlayerData& tp = playerData.tournamentPlayerData;
  TmLog->bestStrokes = tp.bestStrokes;
  TmLog->bestTotaltrokes = tp.bestTotaltrokes;
  TmLog->ballID = tp.ballID;
  TmLog->cntReset = tp.cntReset;
  TmLog->cntStartGame = tp.cntStartGame;
  TmLog->cntRedo = tp.cntRedo;
  const engine::DateTime now = engine::Clock::Now();
  TmLog->cupinYmd = now.DateKey();
  TmLog->cupinHms = HmsOf(now);
}

// Returns the JSON whether or not it was sent; an empty string means there was no log.
std::string DataManager::SendTournamentLogData() {
  if (!TmLog) return {};
  // Must come before ToJson and the stroke check below, as both use the refreshed values.
  UpdateTournamentLogData();
  std::string json = TmLog->ToJson();
  size_t positions = 0;
  for (const TmShotLogData& shot : TmLog->listShotLog) positions += shot.listBallPos.size();
  KLOG_INFO("data", "tournament log: {} strokes, {} ball positions, {} bytes", TmLog->listShotLog.size(), positions,
            json.size());
  // Logs with a best of 3 strokes or fewer are sent; with 4 the text is built and returned but no
  // request is made.
  if (TmLog->bestStrokes <= 3) {
    if (MyWebRequest* web = MyWebRequest::Get()) {
      web->SendWriteTmLog(UserID, TmLog->keyTournamentNumber, json);
    } else {
      KLOG_WARN("data", "tournament log not sent: no request layer");
    }
  }
  return json;
}

bool DataManager::LoadTmLogFromJson(const std::string& json) {
  auto log = TournamentLogData::FromJson(json);
  if (!log) {
    KLOG_ERROR("data", "tournament log JSON could not be read ({} characters)", json.size());
    return false;
  }
  // Replaced only after a successful read, so text that cannot be read leaves the current log in
  // place.
  TmLog = std::make_unique<TournamentLogData>(std::move(*log));
  return true;
}

}  // namespace kelvo
