// DataManager: the day's missions (the catalogue request, the choice of up to three missions a
// day kept in the record under day-slot keys, the offer rule, clearing) and the achievement
// claim flags and tournament totals the achievements measure.
#include <charconv>
#include <map>

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "game/data/DataManager.h"
#include "game/net/MyWebRequest.h"
#include "game/net/WebRequestData.h"

namespace kelvo {

namespace {

// Builds the day's list of up to three missions from a catalogue reply and reports how many of
// them are cleared. RequestMissionData stores the callback and sends the request; the reply goes
// to CallbackMissionList, which parses the rows, takes the missions already stored for today and
// fills the gaps from the shuffled rest with CheckOpenMission. flagRequestedMissionData carries
// the outcome to GetMissionCountInfo: 0 is not answered yet, 1 is ready, negative is failed. The
// mission and achievement setters further down change only the record in memory and leave the
// saving to their caller.
constexpr int32_t kMissionsPerDay = 3;
constexpr int32_t kMissionUnlockLevel = 50;
constexpr int32_t kMaxFollowUpRequests = 2;

// Falls back to the key itself while no localize function is set, so the caller still gets a text.
std::string Localized(std::string_view key) {
  return DataManager::localize ? DataManager::localize(key) : std::string(key);
}

// The whole field must be one int32 number: "12" gives 12, while "12a", " 12", an empty field and
// a value out of range all give 0.
int32_t ParseField(std::string_view s) {
  int32_t v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() ? v : 0;
}

}  // namespace

MissionData DataManager::ParseMissionLine(std::string_view line) {
  std::vector<std::string_view> f;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(',', start);
    f.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // Six fields means exactly five commas, so a trailing comma makes a seventh, empty field and the
  // row is dropped. For example "12,3,51,4,0,20" becomes mid 12, week 3, lv 51, strks 4, ball 0,
  // reward 20.
  if (f.size() != 6) return {};
  MissionData m;
  m.mid = ParseField(f[0]);
  m.week = ParseField(f[1]);
  m.lv = ParseField(f[2]);
  m.strks = ParseField(f[3]);
  m.ball = ParseField(f[4]);
  m.reward = ParseField(f[5]);
  // A row that names no level, asks for no stroke or gives a negative reward cannot be played
  // as a mission; it is dropped like a row of the wrong shape.
  if (m.lv < 1 || m.lv > finalLevel || m.strks < 1 || m.reward < 0) return {};
  return m;
}

int32_t DataManager::MissionDaySlotBase(const engine::DateTime& day) {
  // Day 45 of 2025 gives (2025 * 1000 + 45) * 10 = 20250450, and that day's slots are 20250451 to
  // 20250453. The factor 10 leaves the last digit for the slot number, so neighbouring days cannot
  // share a key.
  return (day.Year() * 1000 + day.DayOfYear()) * 10;
}

std::string DataManager::GetMissionCountInfo(bool& isNeedRequest) const {
  isNeedRequest = false;
  // The text stays empty up to and including 50 open holes; 51 is the first number that shows it.
  if (GetMaxOpenHoleNumber() <= kMissionUnlockLevel) return "";
  if (flagRequestedMissionData == 0) {
    isNeedRequest = true;
    return "...";
  }
  if (flagRequestedMissionData < 0) return Localized("Error");
  int cleared = 0;
  for (const MissionData& m : lstMissionData) cleared += m.isCleared ? 1 : 0;
  return "( " + std::to_string(cleared) + "/" + std::to_string(lstMissionData.size()) + " )";
}

void DataManager::RequestMissionData(std::function<void()> callback, bool isLimitWeek, bool isReflesh) {
  // Stored before the same-day check below, and a reply runs whatever is stored when it arrives,
  // so a newer call replaces the callback of a request still under way.
  callbackRequestMissionData = std::move(callback);
  int32_t week = -1;
  if (isLimitWeek) {
    const int32_t today = engine::Clock::Today().DayOfWeek();
    // A limited request goes out once per weekday unless isReflesh is set; on this path nothing is
    // sent and the callback is not run from here.
    if (!isReflesh && today == weekNumberForMission) return;
    weekNumberForMission = today;
    week = today;
  } else {
    isRequestMissionDataNoLimitWeek = true;
  }
  const int32_t opnum = GetNumOfCompletedMissions();
  engine::Ref<DataManager> self(this);
  auto onReply = [self](const WebRequestData* reply) {
    if (DataManager* dm = self.Get()) dm->CallbackMissionList(reply);
  };
  // When set, this function takes the place of the web layer and gets the same arguments and reply
  // handler.
  if (missionListRequest) {
    missionListRequest(week, opnum, onReply);
    return;
  }
  MyWebRequest* web = MyWebRequest::Get();
  if (!web) {
    KLOG_WARN("data", "missions not requested: no request layer");
    CallbackMissionList(nullptr);
    return;
  }
  web->GetMissionList(week, opnum, onReply);
}

void DataManager::CallbackMissionList(const WebRequestData* reply) {
  if (!reply) {
    flagRequestedMissionData = -1;
    weekNumberForMission = -1;
    return;
  }
  if (reply->errcd != 0) {
    KLOG_WARN("data", "mission list failed, errcd {}", reply->errcd);
    // The negative flag makes the count text show the error, and week -1 lets the next limited
    // request pass the same-day check. The old mission list is left as it was.
    flagRequestedMissionData = -1;
    weekNumberForMission = -1;
  } else {
    lstMissionData.clear();
    hashTodayMissionIDs.clear();
    const int32_t base = MissionDaySlotBase(engine::Clock::Today());
    auto& slots = playerData.dicTodayMissionList;
    for (int32_t k = 1; k <= kMissionsPerDay; ++k)
      if (auto it = slots.find(base + k); it != slots.end()) hashTodayMissionIDs.insert(it->second);

    std::vector<MissionData> offered;
    std::map<int32_t, MissionData> byNumber;
    for (const std::string& line : reply->resultcsv) {
      offered.push_back(ParseMissionLine(line));
      // Dropped rows must stay out of the lookup, and emplace keeps the first row when a number
      // occurs twice.
      if (offered.back().mid > 0) byNumber.emplace(offered.back().mid, offered.back());
    }
    int32_t n = 0;
    for (int32_t mid : hashTodayMissionIDs) {
      auto it = byNumber.find(mid);
      if (it == byNumber.end()) continue;
      MissionData m = it->second;
      // Today's stored missions skip CheckOpenMission, so one that was cleared today stays in the
      // list and is counted as cleared.
      m.isCleared = IsMissionCleaered(mid);
      lstMissionData.push_back(m);
      ++n;
    }
    if (n < kMissionsPerDay) {
      engine::Random::Shuffle(offered);
      for (const MissionData& m : offered) {
        if (n >= kMissionsPerDay) break;
        if (!CheckOpenMission(m)) continue;
        lstMissionData.push_back(m);
        // Chosen today: a second row with the same number is not offered twice.
        hashTodayMissionIDs.insert(m.mid);
        ++n;
        // Kept in the first of today's slots that is free or names a mission the catalogue
        // no longer lists, so every later reply of the day offers the same missions.
        for (int32_t k = 1; k <= kMissionsPerDay; ++k) {
          auto it = slots.find(base + k);
          // A slot whose mission is still listed is kept. With 7 (listed) in slot 1 and 9 (no
          // longer listed) in slot 2, a new mission goes into slot 2.
          if (it != slots.end() && byNumber.contains(it->second)) continue;
          slots[base + k] = m.mid;
          break;
        }
      }
    }
    if (!lstMissionData.empty() || isRequestMissionDataNoLimitWeek) {
      flagRequestedMissionData = 1;
    } else if (++callCntForMission <= kMaxFollowUpRequests) {
      RequestMissionData(callbackRequestMissionData, false, false);
    }
  }
  isRequestMissionDataNoLimitWeek = false;
  SavePlayerData();
  if (callbackRequestMissionData) {
    // The callback may start another request that replaces the stored one.
    auto cb = callbackRequestMissionData;
    cb();
  }
}

bool DataManager::CheckOpenMission(const MissionData& m) const {
  if (m.mid <= 0) return false;
  if (hashTodayMissionIDs.contains(m.mid)) return false;
  if (IsMissionCleaered(m.mid)) return false;
  // The lookup takes the level less one, so a mission on level 12 asks for index 11 and is open
  // only if the answer is 3.
  if (m.lv < 1 || GetOpenFlagAndStars(m.lv - 1) != 3) return false;
  // A ball number of 0 or less means that the mission asks for no particular ball.
  return m.ball <= 0 || !IsLockedBallNumber(m.ball);
}

// The pointer leads into lstMissionData and goes stale when the next successful reply rebuilds
// that list.
const MissionData* DataManager::GetMissionData(int32_t number) const {
  for (const MissionData& m : lstMissionData)
    if (m.mid == number) return &m;
  return nullptr;
}

void DataManager::ClearMission() {
  if (currentMissionID <= 0) return;
  // The record and the list are both updated, so the count text is right without a new request.
  playerData.hashClearedMissionID.insert(currentMissionID);
  for (MissionData& m : lstMissionData)
    if (m.mid == currentMissionID) m.isCleared = true;
}

// ---- achievements -----------------------------------------------------------------------------

int32_t DataManager::GetAchievementFlag(int32_t number, int32_t step) const {
  // Number 12 with step 3 has key 12003. Steps must stay within 0 to 999, since step 1000 of
  // number 12 would share key 13000 with step 0 of number 13. A flag that was never set reads as
  // 0.
  auto it = playerData.dicAchievementFlags.find(number * 1000 + step);
  return it == playerData.dicAchievementFlags.end() ? 0 : it->second;
}

void DataManager::SetRecievedAchievementFlag(int32_t number, int32_t step) {
  playerData.dicAchievementFlags[number * 1000 + step] = 1;
}

// Replaces the three totals rather than adding to them, so the caller passes complete sums.
void DataManager::SetTMCntPointsMedals(int32_t cleared, int32_t points, int32_t medals) {
  playerData.tmClearedHoles = cleared;
  playerData.tmTotalPt = points;
  playerData.tmTotalMedals = medals;
}

}  // namespace kelvo
