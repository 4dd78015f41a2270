#pragma once
// TournamentDialogController: the tournament screen (scene "Tournament", over the title). It
// shows the current tournament — number, time left or time to the start, entries, the
// ranking with the player's row, the season, the allowed balls, the player's own best — and
// starts the hole, resets the player's result for tickets, shows the previous tournament's
// result, the season point ranking and the point rules, and collects ticket gifts. The rules
// behind each step are in TournamentRules; the requests in MyWebRequest.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/platform/DateTime.h"
#include "engine/time/Task.h"
#include "engine/tween/Tween.h"
#include "game/data/TournamentRules.h"
#include "game/core/GameServices.h"
#include "game/ui/DialogBaseController.h"

namespace engine {
class Image;
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace kelvo {

class DataManager;
class GiftCell;
class SeasonNumberButton;
class TournamentPointRankRow;
class TournamentRankRow;
class UiButton;
class UiGroup;
class UiText;
struct WebRequestData;

class TournamentDialogController : public DialogBaseController {
 public:
  GameServices services;  // the game\'s services, given when the dialog is opened
  // ---- state filled from the information reply
  int32_t keyno = 0;
  std::string tmNumber;
  std::string holeDataStr;
  int32_t worldIndex = 0;
  int32_t gameOverStrk = 0;
  int32_t resetTicketNum = 0;
  int32_t resetLimitTimes = 0;
  int64_t dateDiff = 0;
  std::string msgTournamentInfo;
  int32_t s_nb = 0;
  std::string sTmUsableBall;
  std::vector<int32_t> ballNumbers;
  engine::DateTime dateTimeTournamentStart;
  engine::DateTime dateTimeTournamentEnd;
  std::vector<tournament::GiftRow> listGift;
  std::vector<GiftCell*> listCellGift;
  bool isDispPointRankingMedalsSeason = false;
  bool isShown = false;
  bool infoLoaded = false;  // a good information reply is shown

  // ---- scene references
  UiButton* buttonClose = nullptr;
  UiText* textTmNumber = nullptr;
  UiText* textDate = nullptr;
  UiText* textEntries = nullptr;
  engine::GameObject* objEntriesArea = nullptr;
  UiText* textSeasonNumber = nullptr;
  UiText* textSeasonRange = nullptr;
  UiText* textConnecting = nullptr;
  UiText* textError = nullptr;
  engine::GameObject* objLoadingCover = nullptr;
  UiText* textListLimit = nullptr;
  engine::RectTransform* contentRank = nullptr;
  engine::ScrollRect* scrollRank = nullptr;
  UiText* textMyBest = nullptr;
  UiText* textMyBestTotal = nullptr;
  UiText* textMyTotal = nullptr;
  UiButton* buttonTry = nullptr;
  UiButton* buttonReset = nullptr;
  UiText* textReset = nullptr;
  UiButton* buttonPrev = nullptr;
  UiButton* buttonSeason = nullptr;
  UiButton* buttonAboutPt = nullptr;
  UiButton* buttonInfo = nullptr;
  UiButton* buttonGift = nullptr;
  UiText* textTickets = nullptr;          // the ticket area
  engine::GameObject* objTicketArea = nullptr;
  // Allowed balls.
  engine::GameObject* objBallsArea = nullptr;
  engine::RectTransform* contentBalls = nullptr;
  std::function<engine::Image*(engine::RectTransform* parent, int32_t ball, float size)> makeBallThumb;
  // Information panel.
  engine::GameObject* objInfoPanel = nullptr;
  UiText* textInfo = nullptr;
  UiButton* buttonInfoClose = nullptr;
  // Reset confirmation.
  engine::GameObject* objConfirm = nullptr;
  engine::GameObject* objConfirmDialog = nullptr;
  UiText* textConfirmMsg = nullptr;
  UiText* textConfirmTickets = nullptr;
  UiButton* buttonConfirmYes = nullptr;
  UiButton* buttonConfirmNo = nullptr;
  std::vector<engine::GameObject*> hideObjNoTickets;
  // Previous result.
  engine::GameObject* objPrevPanel = nullptr;
  UiText* textPrevNumber = nullptr;
  UiText* textPrevEntries = nullptr;
  UiText* textPrevMessage = nullptr;
  engine::RectTransform* contentPrev = nullptr;
  engine::ScrollRect* scrollPrev = nullptr;
  UiButton* buttonPrevClose = nullptr;
  // Point rules.
  engine::GameObject* objAboutPtPanel = nullptr;
  UiText* textAboutPt = nullptr;
  UiButton* buttonAboutPtClose = nullptr;
  // Gifts.
  engine::GameObject* objGiftList = nullptr;
  engine::RectTransform* contentGift = nullptr;
  UiText* textGiftTotal = nullptr;
  engine::GameObject* objGiftLock = nullptr;
  engine::GameObject* objGiftError = nullptr;
  UiButton* buttonGiftAll = nullptr;
  UiButton* buttonGiftClose = nullptr;
  // Season results.
  engine::GameObject* objSeasonPanel = nullptr;
  engine::RectTransform* contentSeasonButtons = nullptr;
  engine::ScrollRect* scrollSeasonButtons = nullptr;
  engine::RectTransform* contentSeasonRows = nullptr;
  engine::ScrollRect* scrollSeasonRows = nullptr;
  engine::GameObject* objPointsHeader = nullptr;
  engine::GameObject* objMedalHeader = nullptr;
  UiButton* buttonPtsOrMedals = nullptr;
  UiText* textPtsOrMedals = nullptr;
  UiButton* buttonSeasonClose = nullptr;
  // Objects the panels hide while they are open (and show again when they close).
  std::vector<engine::GameObject*> hideAtPrev, hideAtGift, hideAtSeason;
  // Row and cell templates.
  std::function<TournamentRankRow*(engine::RectTransform* content)> makeRankRow;
  std::function<TournamentPointRankRow*(engine::RectTransform* content)> makePointRow;
  std::function<GiftCell*(engine::RectTransform* content)> makeGiftCell;
  std::function<SeasonNumberButton*(engine::RectTransform* content)> makeSeasonButton;
  float rowHeight = 96.0f;
  float seasonButtonWidth = 150.0f;
  float giftCellHeight = 130.0f;

  // ---- entry points
  void DoStartDialog() override;
  void DoDialogShown() override;
  void OnClickTry();
  void OnClickReset();
  void OnClickConfirmYes();
  void OnClickConfirmNo();
  void OnClickGetPrevRankList();
  void OnClickClosePrevRankList();
  void OnClickAboutPt();
  void OnClickInfo();
  void OnClickCloseInfo();
  void OnClickGiftButton();
  void OnClickGiftReceiveAll();
  void OnClickGiftCell(GiftCell* cell);
  void OnClickCloseGiftList();
  void OnClickSeasonResult();
  void OnClickSeasonNumber(int32_t season);
  void OnClickPtsOrMedals();
  void OnClickCloseSeasonResult();
  void OnClickClose();

  // Replies (public so that tests can hand in their own).
  void CallbackGetTournamentInfo(const WebRequestData* reply);
  // The previous result's reply; `currentKey` is the key number of the tournament shown.
  void CallbackGetPrevRank(const WebRequestData* reply, int32_t currentKey);
  void OnSeasonReply(const WebRequestData* reply);
  // The gift collection's reply: all the listed gifts (`total` tickets), or the one named by `val`.
  void CallbackGiftFinAll(const WebRequestData* reply, int32_t total);
  void CallbackGiftFinOne(const WebRequestData* reply);

  // What the screen shows, for tests and scripts.
  const std::vector<TournamentRankRow*>& rankRows() const { return rankRows_; }
  const std::vector<TournamentRankRow*>& prevRows() const { return prevRows_; }
  const std::vector<TournamentPointRankRow*>& pointRows() const { return pointRows_; }
  const std::vector<SeasonNumberButton*>& seasonButtons() const { return seasonButtons_; }
  int ballThumbCount() const { return ballThumbs_; }
  bool giftCheckDone() const { return giftCheckDone_; }

  void Update() override;
  void OnDestroy() override;

 private:
  void Open();
  void CheckGiftExist();
  void ShowError(bool on);
  void SetRankList(const WebRequestData& reply, bool previous);
  void SetMyData();
  void SetResetButton();
  void LayOutButtonRow();
  void SetBalls();
  void StartHole();
  void ShowConfirm(bool show);
  void ShowTickets(int delta = 0, bool pulse = false);
  void ApplyReset(const WebRequestData* reply);
  void RequestSeason(int32_t season);
  void ApplyPointsOrMedals();
  void CloseGiftList();
  void CollectedGifts(int32_t tickets);
  void LayOutGiftCells();
  bool Blocked();
  void HideRemembering(const std::vector<engine::GameObject*>& objects, std::map<engine::GameObject*, bool>& memory);
  void Restore(std::map<engine::GameObject*, bool>& memory);
  void ScrollTo(engine::ScrollRect* view, engine::RectTransform* content, int index, int count);
  engine::Task EndCountdown();
  engine::Task StartCountdown();
  void StopCountdowns();
  std::string Loc(const std::string& key) const;
  std::string Number(const std::string& s) const;
  std::string Number(int32_t n) const { return Number(std::to_string(n)); }
  DataManager* DM() const;

  std::vector<TournamentRankRow*> rankRows_, prevRows_;
  std::vector<TournamentPointRankRow*> pointRows_;
  std::vector<SeasonNumberButton*> seasonButtons_;
  std::vector<engine::GameObject*> ballObjects_;
  int ballThumbs_ = 0;
  std::map<engine::GameObject*, bool> visibleAtPrev_, visibleAtGift_, visibleAtSeason_;
  engine::TaskHandle endTask_, startTask_;
  engine::TweenHandle giftTween_, confirmTween_, ticketTween_;
  std::vector<engine::TweenHandle> tweens_;
  bool confirmInput_ = false;
  bool giftCheckDone_ = false;
  bool giftBusy_ = false;
  int32_t seasonShown_ = 0;
};

}  // namespace kelvo
