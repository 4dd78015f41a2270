#pragma once
// The player's progress record: everything that must survive a restart. Owned by the data
// singleton, changed in memory and written only by an explicit save. Serialised by field name
// (PlayerDataSerializer), so a record written before a field existed loads with that field
// at its empty value.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/DateTime.h"
#include "game/data/TournamentPlayerData.h"

namespace kelvo {

using engine::DateTime;

struct PlayerData {
  int32_t ticketsfree = 0;
  int32_t ticketsbuy = 0;
  std::string timeRemoveAds;    // tick count mirror of DtRemoveAdsTime
  std::string timeShotSupport;  // mirror of DtShotSupportTime
  std::vector<int32_t> listOpenFlagAndStars;  // per level index: -2 locked, -1 open, 0..3 stars
  std::vector<int32_t> listStrokes;           // per level index: best strokes, 0 none
  std::vector<bool> listBalls;                // per ball index: owned
  DateTime DtRemoveAdsTime;
  DateTime DtShotSupportTime;
  bool isEndTutorial = false;
  std::string timeGift;  // mirror of DtGiftTime
  DateTime DtGiftTime;
  bool isYoyakuEarned = false;
  int32_t currentLevelPage = 0;
  int32_t selectedBallNumber = 0;
  int32_t gameCnt = 0;
  std::set<int32_t> hashClearedMissionID;
  std::map<int32_t, int32_t> dicTodayMissionList;
  int32_t sentScore = 0;
  std::string playerName;
  std::string timeNoTicket;  // mirror of DtNoTicketTime
  DateTime DtNoTicketTime;
  DateTime DtRwdWaitShotSupportTime;
  DateTime DtRwdWaitUnlimited1SRTime;
  bool isReviewGiftEarned = false;
  TournamentPlayerData tournamentPlayerData;
  std::map<int32_t, int32_t> dicPTMStrokes;
  int32_t currentPTMPage = 0;
  int32_t lastSelectedPTMKeyNumber = 0;
  int32_t bonusGaugeValue = 0;
  // Best strokes behind the bonus gauge, by key: the level number, the course-mode key, or a
  // past tournament's key number x 100000 (64 bits: key numbers above 21474 pass 32).
  std::map<int64_t, int32_t> dicStrksForBonus;
  int32_t minRank = 0;
  int32_t loginDays = 0;
  DateTime DtLastLoginDate;
  int32_t usedTickets = 0;
  std::map<int32_t, int32_t> dicAchievementFlags;
  int32_t tmClearedHoles = 0;
  int32_t tmTotalPt = 0;
  int32_t tmTotalMedals = 0;
  DateTime DtStBundleExpire;
  DateTime DtStBundleNextDisplay;
  std::map<int32_t, int32_t> dicCourseOpenFlagStars;  // course key → -2/-1/0..3
  std::map<int32_t, int32_t> dicCourseStrokes;        // course key → best strokes
  int32_t sentScoreCS = 0;
  int32_t minRankCS = 0;
  int32_t flagGoldTicket = 0;  // 0 none, 1 owned and unused, 2 in use
  float remainingSecGoldTicket = 0.0f;
  DateTime lastDtGoldTicketConsumeTime;
  int32_t sentScore4 = 0;
  DateTime DtLastLoginBonus;
  int32_t loginBonusDayCnt = 0;
  bool IsShownStBundle = false;

  bool operator==(const PlayerData&) const = default;

  // Containers are value members and therefore never absent; records written before a
  // container existed already load with it empty. What remains is opening the starter-bundle
  // window when it is due.
  void CheckListNull();

  // Progress entries (never lowered).
  void AddOpenFlagAndStars(int index, int32_t value);
  void AddStrokes(int index, int32_t strokes);
  static int32_t GetCourseKey(int course, int hole) { return course * 100 + hole; }
  void AddCourseOpenFlagStars(int32_t key, int32_t value);
  void AddCourseStrokes(int32_t key, int32_t strokes);
  void AddNewBall(int index);

  // Timed boosts: the new end is the later of now and the current end, plus the amount; the
  // string mirror receives the new end's tick count. Reset ends them now.
  void AddDaysRemoveAds(double days);
  void ResetRemoveAds();
  void AddDaysShotSupport(double days);
  void ResetShotSupport();
  void AddDaysNoTicket(double days);
  void ResetNoTicket();
  void AddHourGift(double hours);
  void AddMinuteRwdWaitShotSupport(double minutes);
  void AddMinuteRwdWaitUnlimited1SR(double minutes);
  // Opens a new starter-bundle window when the old one and its pause are both over.
  void SetStBundleExpireDtAndNextDt();

  // The player's reset of progress; tickets, boosts, login days, achievement flags,
  // tournament data, bonus gauge and best ranks are kept.
  void InitializeData();
};

}  // namespace kelvo
