#pragma once
// DataManager: the data service of the base scene, and the one place the screens and the hole
// ask for the player's data. It owns the player record, the settings and counters, the play
// selection that screens set before a hole and the fixed progress tables, and it alone reads
// and writes the local databases and the preference store. Each concern's rules live in a
// class of its own, and the operations here keep their names (as thin forwarding, or as the
// class's own where the data service is one):
//   the record      DataManager.cpp (load, save, reset; PlayerDataSerializer encodes the row)
//   settings        SettingsStore (typed keys in the preference store) and
//                   DataManagerSettings.cpp (which key holds which value, the counters)
//   progress        Progress (levels, course holes, balls, scores): the data service is a
//                   Progress over its record, so its operations are the data service's own;
//                   DataManagerProgress.cpp keeps the hole label and the current limits
//   tickets         TicketEconomy (tickets, time passes, the gift wait, the starter bundle) and
//                   DataManagerTickets.cpp (the ticket log, its reports, the gold ticket, trials)
//   logs            PlayLogs (game and shot rows) with GameLog.cpp (the cup-in reports), and
//                   TournamentLog.cpp (the tournament hole's shot log)
//
// The logic works without a scene: tests and tools construct a DataManager, give it folders
// and a store with Configure(), and call LoadData() themselves.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/time/Task.h"
#include "game/base/Languages.h"
#include "game/data/DataFolders.h"
#include "game/data/MissionData.h"
#include "game/data/PlayerData.h"
#include "game/data/Progress.h"
#include "game/data/RecordRecovery.h"
#include "game/data/TournamentLog.h"

namespace engine {
class PreferenceStore;
}

namespace kelvo {

class TicketEconomy;
struct WebRequestData;


class DataManager : public engine::Component, public Progress {
 public:
  static DataManager* Instance;

  DataManager();
  ~DataManager() override;

  // Where the files are and which store to use (before Awake / LoadData). Without a store the
  // preference file in the persistent folder is opened. `defaultAppSVURL` empty: the deploy
  // settings' server address.
  struct Options {
    DataFolders folders;
    engine::PreferenceStore* store = nullptr;  // not owned; nullptr: open the file
    std::string defaultAppSVURL;
  };
  void Configure(Options options);
  const DataFolders& folders() const { return folders_; }
  engine::PreferenceStore* store() const { return store_; }

  // The preference store's files in a persistent folder.
  static std::string PreferenceFilePath(const std::string& persistentFolder);
  static std::string PreferenceKeyFilePath(const std::string& persistentFolder);
  // Folder where unreadable records are kept aside.
  static std::string RecordBackupFolder(const std::string& persistentFolder);

  void Awake() override;
  void OnDestroy() override;

  // ---- the record --------------------------------------------------------------------------
  PlayerData playerData;
  bool hasPlayerData = false;  // a record was loaded or made

  void LoadData();
  void LoadPlayerData();
  // Writes the record; false (and an error in the log) when it could not be written, in which
  // case the stored row is unchanged and the next save tries again.
  bool SavePlayerData();
  void NewPlayerData();
  void InitializeData();
  // The marker kept in the preference store while an erase is under way: a run stopped half way
  // through finishes the erase when the data is next loaded, so the data is never half erased.
  static constexpr const char* kKeyEraseInProgress = "KeyEraseInProgress";
  bool GetNowEndInitializeData() const { return isNowEndInitializeData; }
  void SetNowEndInitializeData(bool v) { isNowEndInitializeData = v; }
  // Where the last unreadable record was kept aside (empty when none in this run).
  const std::string& lastRecordBackupPath() const { return lastRecordBackupPath_; }
  // What start-up found damaged in the data folder and restored or kept aside; the title
  // tells the player once (recoveryReportShown).
  RecoveryReport recoveryReport;
  bool recoveryReportShown = false;

  void CountUpGameCnt() { ++playerData.gameCnt; }
  void GetPlayerDataForLoginLog(int32_t& ticket, int32_t& level, int32_t& stars) const;
  std::string GetPlayerName() const { return playerData.playerName; }
  void SetPlayerName(std::string name) { playerData.playerName = std::move(name); }
  // Replies of the server (nullptr: no reply). Error code 0 stores and saves.
  void CallbackUpdateLBName(const WebRequestData* reply);
  void CallbackSendScore(const WebRequestData* reply);
  void CallbackSendScore4(const WebRequestData* reply);
  void CallbackSendScoreCS(const WebRequestData* reply);
  TournamentPlayerData& GetTournamentPlayerData() { return playerData.tournamentPlayerData; }
  int32_t GetBonusGaugeValue() const { return playerData.bonusGaugeValue; }
  void SetBonusGaugeValue(int32_t v) { playerData.bonusGaugeValue = v; }
  bool IsEndTutorial() const { return playerData.isEndTutorial; }
  void SetEndTutorial() { playerData.isEndTutorial = true; }
  int32_t GetCurrentPTMPage() const { return playerData.currentPTMPage; }
  void AddCurrentPTMPage(int32_t delta) { playerData.currentPTMPage += delta; }
  int32_t GetLastSelectedPTMKeyNumber() const { return playerData.lastSelectedPTMKeyNumber; }
  void SetLastSelectedPTMKeyNumber(int32_t k) { playerData.lastSelectedPTMKeyNumber = k; }
  int32_t GetPTMStrokes(int32_t key) const;
  int32_t SetPTMStrokes(int32_t key, int32_t strokes);
  bool SetMinRankSaveLocal(int32_t rank);
  int32_t GetMinRank() const { return playerData.minRank; }
  bool SetMinRankCSSaveLocal(int32_t rank);
  int32_t GetMinRankCS() const { return playerData.minRankCS; }
  int32_t GetSentScore() const { return playerData.sentScore; }
  int32_t GetSentScore4() const { return playerData.sentScore4; }
  int32_t GetSentScoreCS() const { return playerData.sentScoreCS; }

  // Login days, 0.1 s after the record loaded: counts today when the last counted day is
  // earlier (and saves); a record that never counted asks the server for its count.
  void CheckAndSetInitialAchivementData();
  void CallbackLoginDaysAndUsedTickets(const WebRequestData* reply);
  bool AddLoginDays();
  // Today's login was looked at (counted, or the server's count asked for and answered).
  bool loginDaysChecked = false;
  int32_t GetLoginDays() const { return playerData.loginDays; }

  // ---- settings and counters (stored one key each) ----------------------------------------
  std::string AppSVURL;
  std::string UserID;
  int32_t PlayCnt = 0;
  float SEVolume = 0.7f;
  float BGMVolume = 0.7f;
  bool AdsRewardOn = true;
  int32_t BannerCount = 0;
  int32_t InsteCount = 0;
  bool HasVideoRwd = false;
  int32_t CountAdBanner = 0;
  int32_t CountAdRect = 0;
  int32_t CountAdInste = 0;
  int32_t CountAdReward = 0;
  int32_t StoreReviewYMD = 0;
  std::string PDataWP;
  bool flagNoConfirmRedo = false;
  bool flagRedoButtonHide = false;
  bool flagBGLowQuality = true;
  bool flagEnergySaving = false;
  bool flagRec = false;
  bool flagRecDisp = true;
  bool onOffShotAdjust = false;
  int32_t flagPowerRange = 0;
  int32_t SkipRwdDayYYYYMMDD = 0;
  bool NewMarkOfCourse = false;
  int32_t FlagLanguage = -1;
  int32_t NumRewardedAdsUsed = 0;
  int32_t RwdPanelShotSupportYMD = 0;
  int32_t RwdPanelUnlimited1SRYMD = 0;
  int32_t RwdPanelSSNoThanksStep = 0;
  int32_t RwdPanelULNoThanksStep = 0;
  int32_t RwdFreeTicketTimesLeft = 0;
  int32_t RwdFreeTicketResetYMD = 0;

  void SetAppSVURL(std::string url);
  void SetUserID(std::string id);
  void AddPlayCnt();
  void SetAndSaveSEVolume(float v);
  void SetAndSaveBGMVolume(float v);
  void SetAdsReward(bool on);
  void CountUpBannerCount();
  void CountUpInterstitialCount();
  void SaveHasVideoRewardFlag();
  void SetAndSaveCountAdBanner(int32_t n);
  void SetAndSaveCountAdRect(int32_t n);
  void SetAndSaveCountAdInste(int32_t n);
  void SetAndSaveCountAdReward(int32_t n);
  void SetAndSaveKeyStoreReview(int32_t day);
  void SetAndSaveKeyNoConfirmRedo(bool on);
  void SetAndSaveKeyRedoButtonHide(bool on);
  void SetAndSaveKeyBGLowQuality(bool on);
  void SetAndSaveKeyEnergySaving(bool on);
  void SetAndSaveKeyRec(bool on);
  void SetAndSaveKeyRecDisp(bool on);
  void SetAndSaveKeyOnOffShotAdjust(bool on);
  void SetAndSaveKeyFlagPowerRange(int32_t n);
  void SetAndSaveKeyNewMarkOfCourse(bool on);
  void SetAndSaveKeyLanguage(int32_t n);
  void PlusAndSaveKeyNumRewardedAdsUsed();
  // Reward-trial panels: reset (panel date = now + 12 h as YYMMDDHH, step 0) or a decline
  // (next date by CalcNextTargetYMD(step), step + 1); both values are written.
  void SetAndSaveRwdPanelShotSupportYMDandStep(bool reset);
  void SetAndSaveRwdPanelUnlimited1SRYMDandStep(bool reset);
  // Now plus 3 days, 7 days, 14 days, 1 month, 3 months, then 1 year, as YYMMDDHH.
  static int32_t CalcNextTargetYMD(int32_t step);
  // Free-ticket videos left today (refilled to 3 on a new day), and one used.
  int32_t GetFreeTicketsTimesLeft();
  void UsedRwdFreeTickets();

  void SetAndSaveKeyRewardSkipDay() {}
  bool IsRewardSkipDayOK() const { return true; }
  void CountUpRetry(int32_t level);
  int32_t GetRetryCount(int32_t level) const;
  static std::string DummyUserName(int64_t id);
  void SetFlagCannotPlayNextAction(int32_t n) { FlagCannotPlayNextAction = n; }
  bool IsAdsOn() const;
  bool IsAdsFree() const;

  // The language number of a device language tag ("it" → 0, "ja" → 1, "zh-TW" → 7, ...).
  static int32_t LanguageFromDeviceTag(std::string_view tag);

  // Every key with its type, in the order LoadData reads them (the support tool prints them).
  enum class KeyType { String, Int, Float, Bool };
  struct KeyInfo {
    const char* key;
    KeyType type;
  };
  static std::span<const KeyInfo> AllKeys();

  // ---- play selection (memory only) -----------------------------------------------------
  int32_t currentHoleNumber = 0;
  bool flagGoGame = false;
  int32_t currentMissionID = 0;
  bool isFirstGame = false;
  bool isTournament = false;
  std::string sTournamentHoleData;
  int32_t worldIndexTournamentHole = 0;
  int32_t tournamnetGameOverStrks = 0;
  std::string sTmUsableBall;
  bool isPastTM = false;
  int32_t pastTMKeyNumber = 0;
  int32_t pastTMNumber = 0;
  std::string sPastTournamentHoleData;
  int32_t worldIndexPastTournamentHole = 0;
  int32_t pastTournamnetGameOverStrks = 0;
  std::vector<int32_t> listPastTMKeyNumbers;
  bool isCourse = false;
  int32_t currentCourseNumber = 0;
  int32_t currentCourseHoleNbr = 0;
  int32_t selectedCourseNumber = 0;
  bool isCoursesDialogInGame = false;
  bool isRedoOrRetry = false;
  bool isLBForCourse = false;
  bool isOBOBCollision = false;
  bool isShownTitle = false;
  int32_t prevFlagLanguage = 0;
  bool isDebugMode = false;
  int32_t FlagCannotPlayNextAction = 0;
  std::set<std::string> hashsetTmpDeleteCacheExceptionPaths;
  std::map<int32_t, int32_t> dicCountRetryLevel;
  int32_t dailyLoginDays = 0;
  int32_t weekNumberForMission = -1;
  bool isRequestMissionDataNoLimitWeek = false;
  int32_t flagRequestedMissionData = 0;  // 0 not loaded, 1 loaded, -1 failed
  int32_t callCntForMission = 0;
  std::set<int32_t> hashTodayMissionIDs;
  std::vector<MissionData> lstMissionData;
  std::function<void()> callbackRequestMissionData;
  bool IsLogPosRecording = false;
  bool isNowEndInitializeData = false;

  // ---- fixed tables and names ---------------------------------------------------------------
  static constexpr int32_t finalLevel = 1000;
  static constexpr int32_t pastTMGameOverStrks = 15;
  static constexpr const char* pdataFilename = "pdata";
  static constexpr const char* logDataFilename = "ldata";
  static constexpr const char* CourseDataFileNameFormat = "course_{0}.txt";
  std::string DefaultAppSVURL;

  // Localised text of a key; the language layer installs the real lookup (default: the key).
  static std::function<std::string(std::string_view key)> localize;

  // ---- levels (index = level number − 1), course holes and balls: Progress's operations over
  // the record (UnlockLevel, ClearLevel, GetOpenFlagAndStars, ..., AddNewBall), plus these ------
  int32_t GetCurrentLevelPage() const { return playerData.currentLevelPage; }
  void AddCurrentLevelPage(int32_t delta) { playerData.currentLevelPage += delta; }
  void GetStarsStrokes(std::span<int32_t> limits) const;
  int32_t GetTotalStars() const { return TotalStars(); }

  // ---- course mode --------------------------------------------------------------------------
  static int32_t GetCourseKey(int32_t course, int32_t hole) { return PlayerData::GetCourseKey(course, hole); }
  int32_t GetCurrentCourseKey() const { return GetCourseKey(currentCourseNumber, currentCourseHoleNbr); }
  // The key of the current course hole for its bonus best and attempt count.
  int32_t GetKeyNoForCourseMode() const { return 500000 + GetCurrentCourseKey(); }
  void GetStarsStrokesForCourse(std::span<int32_t> limits) const;

  // ---- hole label and balls ----------------------------------------------------------------
  std::string GetPoleHoleNumberString() const;
  void SetBallNumber(int32_t ball) { playerData.selectedBallNumber = ball; }
  // The bonus key of a past tournament: its key number x 100000.
  static int64_t GetKeyNoForPastTournament(int32_t keyNumber) { return int64_t{keyNumber} * 100000; }

  // ---- tickets (DataManagerTickets.cpp) ------------------------------------------------------
  // Kinds of ticket use written to the ticket log.
  static constexpr int32_t kTicketUseRedo = 0;
  static constexpr int32_t kTicketUseReset = 1;
  void AddTicketFree(int32_t n);
  void AddTicketBuy(int32_t n);
  // Free + bought ≥ price; when true and okUse is set, spends price with UseTicket.
  bool IsEnoughTickets(int32_t price, bool okUse, int32_t kind);
  // Spends n tickets, free ones first; logs, reports and counts the use. Callers check first.
  void UseTicket(int32_t n, int32_t kind);
  std::string GetNumOfTicketsFormattedString(int32_t delta = 0) const;
  int32_t GetNumOfTickets() const { return playerData.ticketsfree + playerData.ticketsbuy; }
  int32_t GetNumOfUsedTickets() const { return playerData.usedTickets; }
  void InsertTicketLog(int32_t kind, int32_t bought, int32_t free);
  void SendTicketLog(int32_t kind, const std::string& tick, int32_t bought, int32_t free);
  void CallbackSendTicketLog(const WebRequestData* reply);
  void UpdateTicketLogSend(int32_t kind, const std::string& tick);
  // Sends every unsent row again, the i-th after 0.5 + i seconds.
  void CheckAndSendTicketLog();
  // The tick string of a log row: ti1 and ti2 with 9 digits each.
  static std::string TickStringOfRow(int32_t ti1, int32_t ti2);
  // Analytics of the currency: (name, amount, kind, spend). Empty: the application manager.
  static std::function<void(const std::string& currency, long long amount, int32_t kind, bool spend)>
      currencyEventSink;

  // ---- shot support and no-ticket time ---------------------------------------------------------
  void SetShotSupport(int32_t days);  // 0 or less: 99999 days
  void SetShotSupportMin(int32_t minutes);
  void ResetShotSupport() { playerData.ResetShotSupport(); }
  bool HaveShotSupport() const;
  bool HaveShotSupportPaid() const;  // more than 10 hours left
  engine::DateTime GetShotSupportLimitDateTime() const { return playerData.DtShotSupportTime; }
  void SetNoTicket(int32_t days);
  void SetNoTicketMin(int32_t minutes);
  void ResetNoTicket() { playerData.ResetNoTicket(); }
  bool HaveNoTicket() const;
  bool HaveNoTicketPaid() const;
  engine::DateTime GetNoTicketLimitDateTime() const { return playerData.DtNoTicketTime; }

  // ---- reward trials -----------------------------------------------------------------------------
  bool IsHitShowRwdShotSupportTrial() const;
  bool IsHitShowRwdUnlimited1SRTrial() const;
  void SetRwdShotSupportTrialWaitTime();
  void SetRwdUnlimited1SRTrialWaitTime();
  void ShowGetMsgShotSupportTrial();
  void ShowGetMsgUnlimited1SRTrial();

  // ---- ticket gift and one-time gifts ---------------------------------------------------------
  void SetGiftTime();  // later of now and the gift time, plus 20 minutes
  engine::TimeSpan GetTimeSpanGiftCanOpen() const;
  std::string TimeStringOfGiftTimeLeft(float& progress) const;
  std::string GetGiftOpenDateTimeString() const;
  bool IsReviewGiftEarned() const { return playerData.isReviewGiftEarned; }
  void SetReviewGiftEarned() { playerData.isReviewGiftEarned = true; }
  bool IsYoyakuEarned() const { return playerData.isYoyakuEarned; }
  void SetYoyakuEarned() { playerData.isYoyakuEarned = true; }
  void ResetYoyakuEarned() { playerData.isYoyakuEarned = false; }

  // ---- gold ticket ---------------------------------------------------------------------------------
  static constexpr float kGoldTicketSeconds = 1800.0f;
  void SetGoldTicket();
  bool HaveGoldTicket();
  bool IsUnusedGoldTicket() const { return playerData.flagGoldTicket == 1; }
  bool IsInUseGoldTicketAndValid() const {
    return playerData.flagGoldTicket == 2 && playerData.remainingSecGoldTicket > 0.0f;
  }
  void UseGoldTicket();
  // At start-up: continues a gold ticket that was in use, or ends it after a long absence.
  void CheckGoldTicketInUse();
  void SetGoldTicketNothing();
  std::string GetRemainingTimeDisplayGoldTicket() const;
  bool IsGoldTicketTaskRunning() const;

  // ---- starter bundle and login bonus ----------------------------------------------------------
  void SetStBundleDisplayDatetime() { playerData.SetStBundleExpireDtAndNextDt(); }
  bool IsStBundleDisplay();
  engine::TimeSpan GetTimeSpanDtStBundleExpire() const;
  bool IsShownStBundle() const { return playerData.IsShownStBundle; }
  void SetShownStBundleTrue() { playerData.IsShownStBundle = true; }
  bool IsSetLastLoginDate() const { return playerData.DtLastLoginDate != engine::DateTime(); }
  bool CheckAndSetLoginBonusDays();
  void SaveLoginBonusDateAndDays();

  // ---- missions (DataManagerMissions.cpp) -----------------------------------------------------
  // The mission button's text: "" up to 50 open levels, "..." (and isNeedRequest) before the
  // first reply, the localised "Error" after a failed one, else "( cleared/offered )".
  std::string GetMissionCountInfo(bool& isNeedRequest) const;
  std::string GetMissionCountInfo() const {
    bool unused = false;
    return GetMissionCountInfo(unused);
  }
  void RequestMissionData(std::function<void()> callback, bool isLimitWeek, bool isReflesh);
  void CallbackMissionList(const WebRequestData* reply);
  bool CheckOpenMission(const MissionData& mission) const;
  const std::vector<MissionData>& GetMissionDataList() const { return lstMissionData; }
  const MissionData* GetMissionData() const { return GetMissionData(currentMissionID); }
  const MissionData* GetMissionData(int32_t number) const;
  bool IsMissionCleaered(int32_t number) const { return playerData.hashClearedMissionID.contains(number); }
  void ClearMission();
  int32_t GetNumOfCompletedMissions() const { return static_cast<int32_t>(playerData.hashClearedMissionID.size()); }
  void SetNullCallbackRequestMissionData() { callbackRequestMissionData = nullptr; }
  // One mission from a catalogue line "mid,week,lv,strks,ball,reward"; a line of another
  // shape, or one naming no level or a negative target or reward, gives mission 0.
  static MissionData ParseMissionLine(std::string_view line);
  // Key base of a day's mission slots: (year × 1000 + day of the year) × 10; slot k adds k.
  static int32_t MissionDaySlotBase(const engine::DateTime& day);
  // Sends the catalogue request (week, opnum) with the reply going to the callback; empty:
  // the request layer. Tests put a scripted server here.
  std::function<void(int32_t week, int32_t opnum, std::function<void(const WebRequestData*)>)> missionListRequest;

  // ---- achievements -----------------------------------------------------------------------------
  int32_t GetAchievementFlag(int32_t number, int32_t step) const;
  void SetRecievedAchievementFlag(int32_t number, int32_t step);
  int32_t GetTmClearedHoles() const { return playerData.tmClearedHoles; }
  int32_t GetTmTotalPt() const { return playerData.tmTotalPt; }
  int32_t GetTmTotalMedals() const { return playerData.tmTotalMedals; }
  // The tournament totals the server counts (cleared holes, points, medals); no save.
  void SetTMCntPointsMedals(int32_t cleared, int32_t points, int32_t medals);
  void AddTmClearedHoles() { ++playerData.tmClearedHoles; }

  // ---- game and shot logs (GameLog.cpp) ------------------------------------------------------
  void InsertGameLog();
  void UpdateGameLog(int32_t strokes, int32_t stars, int32_t redos);
  void InsertShotLog(int32_t redos, int32_t stroke, float x, float y, float z, float power, float direction);
  void DeleteShotLog();
  void DeleteAllGameAndShotLog();
  void SendClearNumLog(int32_t strokes);
  void SendBestShotLog(int32_t strokes);
  // The stored integer of a logged float: value × scale, rounded half to even.
  static int32_t LogScaled(float value, double scale);

  // ---- tournament log (TournamentLog.cpp) ----------------------------------------------------
  std::unique_ptr<TournamentLogData> TmLog;
  std::vector<std::array<float, 3>> listLogBallPos;
  void ResetTournamentLogData();
  void StartTmShotLogData(int32_t stroke, float direction, float power);
  void AddBallPosLog(float x, float y, float z);
  void EndShotLogData();
  void UpdateTournamentLogData();
  // Sends the log when the best is 3 strokes or fewer; returns the JSON text written (empty
  // when there is no log).
  std::string SendTournamentLogData();
  bool LoadTmLogFromJson(const std::string& json);

 private:
  // The ticket and time-pass rules over the record, for reading (DataManagerTickets.cpp).
  const TicketEconomy ReadTickets() const;
  void LoadSettingsBeforeRecord();
  void LoadPasswordOfRecord();
  void LoadSettingsAfterRecord();
  void CreatePlayerTables();
  void CreateLogTables();
  void KeepUnreadableRecord(const std::string& text, const std::string& reason);
  void UseLoadedRecord(PlayerData record);
  bool RestoreKeptRecord(const std::optional<std::string>& unreadableRow);
  bool SalvageDamagedRecord();
  void OpenDefaultStore();
  engine::Task GoldTicketConsumeTask();
  engine::Task SendTicketLogLater(float seconds, int32_t kind, std::string tick, int32_t bought, int32_t free);

  // Store access: missing or wrongly typed keys read as the default.
  int32_t ReadInt(const char* key, int32_t def) const;
  float ReadFloat(const char* key, float def) const;
  std::string ReadString(const char* key, const std::string& def) const;
  bool ReadBool(const char* key, bool def) const;
  void WriteInt(const char* key, int32_t v);
  // The local part of an erase: the record reset and saved, the logs deleted.
  void EraseLocalData();
  void WriteFloat(const char* key, float v);
  void WriteString(const char* key, const std::string& v);
  void WriteBool(const char* key, bool v) { WriteInt(key, v ? 1 : 0); }

  DataFolders folders_;
  bool configured_ = false;
  std::unique_ptr<engine::PreferenceStore> ownedStore_;
  engine::PreferenceStore* store_ = nullptr;
  std::string lastRecordBackupPath_;
  bool pdataWasDamaged_ = false;
  std::string damagedPdataPath_;  // where this start moved a damaged pdata
  engine::TaskHandle goldTicketTask_;
  float tmLogSceneStart_ = 0.0f;
};

}  // namespace kelvo
