#pragma once
// MyWebRequest: the one component through which the game talks to its game server. Each
// operation builds the endpoint's ordered parameter list, appends the nonce "rand", and starts
// a request task that posts the list as a form with the signature "ck", waits for the reply
// (6 s time-out) and hands the decoded reply record — or nothing after any failure — to the
// caller's callback on the main thread. The layer never interprets replies and never retries.
//
// It lives on the application object (the application manager's `webRequest`), so its tasks
// survive scene changes; it works on any object too (tests). Transfers need the engine's HTTP
// client to be polled once per frame (engine::NetSubsystem).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/time/Task.h"
#include "game/net/WebRequestData.h"

namespace kelvo {

// Receives the reply record, or nullptr when there was none (transfer failure, time-out,
// HTTP error status, a body that is not a JSON object).
using WebRequestCallback = std::function<void(const WebRequestData* reply)>;

class MyWebRequest : public engine::Component {
 public:
  static constexpr int WWWRequestTimeOut = 6;  // seconds
  static constexpr const char* MissionVersion = "41100";
  static constexpr const char* ApplicationVersion = "1.0.0";

  MyWebRequest();

  // The signing strings (deploy settings hashHead / hashTail); never sent.
  std::string KeyForHashHead;
  std::string KeyForHashTail;
  // The application's version string sent as "versionstr".
  std::string versionString = ApplicationVersion;
  // Base URL used while no DataManager exists (tools, tests): the deploy settings' server.
  std::string fallbackAppSVURL;
  // Language number used while no DataManager exists.
  int32_t fallbackFlagLanguage = 0;

  // The component reached as the application manager's `webRequest`, or else any instance.
  static MyWebRequest* Get();

  void Awake() override;

  // ---- identity and service checks
  void GetNewUserID(WebRequestCallback callback);
  void SendLoginLog(const std::string& uid, int32_t playCnt, int32_t tickets, int32_t lvClear, int32_t stars);
  void CheckAlive(WebRequestCallback callback);
  void CheckBlack(const std::string& uid, WebRequestCallback callback);
  void GetGiftCode(const std::string& uid, WebRequestCallback callback);
  void UpdateGiftFin(const std::string& uid, WebRequestCallback callback);
  void GetLoginDaysAndUsedTickets(const std::string& uid, WebRequestCallback callback);

  // ---- rankings
  void SendScore4(const std::string& uid, int32_t score, int32_t score4, WebRequestCallback callback);
  void GetRank(const std::string& uid, WebRequestCallback callback);
  void GetRankList(const std::string& uid, int32_t limit, bool isTop100, WebRequestCallback callback);
  void EntryLBName(const std::string& uid, const std::string& lbname, WebRequestCallback callback);
  void DeleteRank4(const std::string& uid);
  void CSSendScore(const std::string& uid, int32_t course, int32_t stars, int32_t strks,
                   WebRequestCallback callback = {});
  void CSEntryRank(const std::string& uid, const std::string& lbname, int32_t score, WebRequestCallback callback);
  void CSGetRank(const std::string& uid, WebRequestCallback callback);
  void CSGetRankList(const std::string& uid, int32_t limit, bool isTop100, WebRequestCallback callback);
  void CSEntryLBName(const std::string& uid, const std::string& lbname, WebRequestCallback callback);
  void CSDeleteRank(const std::string& uid);

  // ---- tournaments
  void GetTournamentInfo(WebRequestCallback callback);
  void SendScoreTournament(const std::string& uid, int32_t keyno, int32_t strk, int32_t total, int32_t ballid,
                           int32_t cntreset, int32_t cntstart, int32_t cntredo, WebRequestCallback callback);
  void ResetScoreTournament(const std::string& uid, int32_t keyno, WebRequestCallback callback);
  void GetPrevRankTournament(const std::string& uid, int32_t keyno, WebRequestCallback callback);
  void GetGiftListTournament(const std::string& uid, WebRequestCallback callback);
  void UpdateTournamentGiftFin(const std::string& uid, const std::vector<int32_t>& keynos,
                               WebRequestCallback callback);
  void GetPointRankingTournament(const std::string& uid, int32_t s_nb, WebRequestCallback callback);
  void CheckOpenTournament(int32_t keyno, WebRequestCallback callback);
  void GetAboutPt(WebRequestCallback callback);
  void GetTmInfoAndCnt(const std::string& uid, WebRequestCallback callback);
  void SendWriteTmLog(const std::string& uid, int32_t keyno, const std::string& logjson);
  void GetPTMList(WebRequestCallback callback);
  void GetPTMHoleInfo(int32_t keyno, WebRequestCallback callback);

  // ---- tickets, logs, missions
  void SendTicketLog(const std::string& uid, int32_t kind, const std::string& tick, int32_t amountP,
                     int32_t amountF, WebRequestCallback callback);
  void SendGoldTicketLog(const std::string& uid, int32_t flag);
  void SendClearNumLog(const std::string& uid, int32_t lv, int32_t strks, int32_t gamecnt, int32_t ballid);
  void SendBestShotLog(const std::string& uid, int32_t lv, int32_t strks, int32_t gamecnt, int32_t ballid,
                       const std::vector<int32_t>& lstStrk, const std::vector<int32_t>& lstRCnt,
                       const std::vector<std::array<int32_t, 3>>& lstPos, const std::vector<int32_t>& lstPw,
                       const std::vector<int32_t>& lstDir);
  void GetMissionList(int32_t week, int32_t opnum, WebRequestCallback callback);

  // ---- helpers of the layer
  // The nonce: key "rand", a fresh random UUID in 36-character lower-case text.
  static ParamsKeyAndValue GetRandomParam();
  // MD5 (32 lower-case hex digits) of head + every value in list order + tail, as UTF-8.
  std::string HashStringForRequestParam(const std::vector<ParamsKeyAndValue>& listParams) const;
  // The request task: post, wait, decode, call back.
  engine::Task RequestToWebServer(std::string url, std::vector<ParamsKeyAndValue> listParams,
                                  WebRequestCallback callback);

  // The base URL and language as they are now (read when each request is built).
  std::string CurrentAppSVURL() const;
  int32_t CurrentFlagLanguage() const;

 private:
  // Appends "rand", forms the URL from the base URL and starts the task.
  void Send(const char* endpoint, std::vector<ParamsKeyAndValue> params, WebRequestCallback callback);
};

}  // namespace kelvo
