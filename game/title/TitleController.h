#pragma once
// TitleController: the title scene ("Title"), the hub of the game. Behind the menu it shows a
// slowly circling view of a random opened level in that level's world; in front, the ticket
// counter, rank, tournament status, the server message and the menu. Each menu button opens
// its dialog scene on top (when that scene exists in this build); a dialog that made the player
// pick something to play hands over to "Game" through the play gate. The title also hosts the
// rewarded-video offers: the free-ticket banner, the ticket gift and the boost trials.
//
// Definitions by concern: TitleController.cpp (wake-up, start, background, menu, dialogs, play
// gate, consent), TitleControllerRewards.cpp (free-ticket banner, ticket gift, trial offers,
// trial panel, help-video cache).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/net/HttpClient.h"
#include "engine/time/Task.h"
#include "engine/tween/Tween.h"
#include "game/base/GamePhase.h"
#include "game/core/GameServices.h"

namespace engine {
class Image;
class Scene;
}  // namespace engine

namespace kelvo {

class CourseBuilder;
struct RecoveryReport;
class GameCamera;
class TicketButtonArea;
class UiButton;
class UiGroup;
class UiRaycaster;
class UiText;

class TitleController : public engine::Component {
 public:
  GameServices services;  // the game's services, given by the title scene's builder
  // ---- behaviour ------------------------------------------------------------------------------
  engine::Ref<CourseBuilder> courseBuilder;
  engine::Ref<GameCamera> courseCamera;
  float rotateCameraSpeed = 0.0f;
  bool isEndFadeIn = false;
  int32_t cntShowRewardTry = 0;
  bool isTrialShotSupport = false;
  bool isPushedTicketRewardButton = false;
  engine::TweenHandle idButtonPopAnime;
  static constexpr const char* CacheHelpVideosFolder = "HelpVideoCache";
  static constexpr const char* URLHelpVideoDir = "videoHelp";
  static constexpr int32_t kMaxRewardTries = 6;
  std::string strTmLog;  // development: a tournament log the settings button replays instead

  // ---- widgets (wired by the scene builder; any may stay null) -------------------------------
  UiRaycaster* graphicRaycaster = nullptr;     // the title's input
  std::vector<UiGroup*> canvGpOverlays;        // faded out while a dialog is open
  UiText* textVersion = nullptr;
  TicketButtonArea* ticketArea = nullptr;
  UiText* textMission = nullptr;
  engine::GameObject* objMissionCount = nullptr;  // holds textMission; hidden while it is empty
  engine::GameObject* objMissionIcon = nullptr;   // the tile's icon, in the count's place while it is empty
  UiGroup* canvGpMissionButton = nullptr;
  engine::GameObject* objMissionLock = nullptr;
  UiText* textRank = nullptr;
  UiText* textTmNumber = nullptr;
  UiText* textTmStatus = nullptr;
  engine::GameObject* objAchievementBadge = nullptr;
  UiText* textAchievementBadge = nullptr;
  UiGroup* canvGpAchievementButton = nullptr;
  engine::GameObject* objServerMessage = nullptr;
  // The promotion ribbon: hidden until shortly after the start, then popped in and bobbing.
  engine::GameObject* objPromoAnime = nullptr;
  UiText* textServerMessage = nullptr;

  UiButton* buttonPlay = nullptr;  // level select
  UiButton* buttonMissions = nullptr;
  UiButton* buttonRanking = nullptr;
  UiButton* buttonTournament = nullptr;
  UiButton* buttonPastTM = nullptr;
  UiButton* buttonAchievements = nullptr;
  UiButton* buttonCourses = nullptr;
  UiButton* buttonHint = nullptr;
  UiButton* buttonSettings = nullptr;
  UiButton* buttonShop = nullptr;
  UiButton* buttonPrivacy = nullptr;  // the consent form, where consent rules apply

  UiButton* buttonFreeTicket = nullptr;  // the free-ticket banner
  UiButton* buttonTicketGift = nullptr;
  UiText* textGiftTime = nullptr;
  engine::Image* imgGiftProgress = nullptr;       // a ring filled by the progress of the wait
  engine::GameObject* objGiftReady = nullptr;     // shown while the gift can be opened

  UiButton* buttonTrialShotSupport = nullptr;
  UiButton* buttonTrialUnlimited = nullptr;
  UiGroup* canvGpTrialPanel = nullptr;
  engine::GameObject* rectTrialFrame = nullptr;
  UiText* textTrialTitle = nullptr;
  UiText* textTrialBody = nullptr;
  UiButton* buttonTrialWatch = nullptr;
  UiButton* buttonTrialNoThanks = nullptr;
  engine::GameObject* objHelpVideoArea = nullptr;  // the help video's place in the panel

  // ---- the dialogs the title opens ----------------------------------------------------------------
  enum class Dialog {
    LevelSelect,
    MissionList,
    RankList,
    Tournament,
    PastTMSelect,
    AchievementDialog,
    CoursesDialog,
    Hint,
    Settings,
    CannotPlay,
    LoginBonusDialog,
  };
  static const char* SceneNameOf(Dialog d);
  static GamePhase PhaseOf(Dialog d);

  // ---- hooks ---------------------------------------------------------------------------------------
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // ---- menu ----------------------------------------------------------------------------------------
  void OnClickLevelSelect();  // the Play button
  void OnClickMissions();
  void OnClickRanking();
  void OnClickTournament();
  void OnClickPastTM();
  void OnClickAchievements();
  void OnClickCourses();
  void OnClickHint();
  void OnClickSettings();
  void OnClickShop();
  void OnClickFreeTicketBanner();
  void OnClickPrivacy();

  // The title takes input (no dialog open, no scene change under way).
  bool IsInputOn() const { return inputOn_; }
  void SetInputOn(bool on);

  // Playing is refused when advertisements are on for the player, consent rules apply and
  // advertisements may not be shown.
  bool IsPlayAllowed() const;
  // Hands over to "Game" (the play selection is already in the data manager).
  void GoToGame();
  // The cannot-play dialog (or, without its scene, the same choice as a message).
  void ShowCannotPlay();
  void OnCannotPlayClosed();
  // Shows the consent form again; when it ends, the advertising networks learn the answer.
  void ShowConsentFormAgain();

  // ---- start-up parts (also called by tests) --------------------------------------------------------
  void DrawTickets();
  void SetMissionLock();
  // The mission count from the data manager; requests the day's missions when it has none yet.
  void SetMissionText();
  // Opens the login-bonus dialog when today's bonus has not been given (from 5 total stars).
  void CheckLoginBonus();
  void RequestRank();
  void RequestTournamentInfo();
  // Applies a tournament-info line "number,seconds,cleared,points,medals": the number and status
  // texts, and the cleared holes, points and medals as the player's tournament totals; false
  // (texts and totals left as they were) when it does not have exactly five fields or a count is
  // not a whole number.
  bool ApplyTournamentLine(const std::string& line);
  static std::string TournamentStatusKey(int64_t secondsToChange);
  void EvaluateAchievementBadge();
  void ShowServerMessage(bool slideIn);
  void UpdatePrivacyButton();

  // ---- rewards (TitleControllerRewards.cpp) ----------------------------------------------------------
  // The free-ticket banner shows when more than 4 levels are open, rewarded videos are on and
  // free-ticket videos remain today.
  bool IsFreeTicketBannerShown() const;
  void SwitchRewardButtons();
  void OnClickTicketGift();
  void UpdateGiftButton();
  // Tells the player once what start-up restored or kept aside from a damaged data folder
  // (nothing when the folder was whole). The text: one paragraph per thing that happened.
  void ShowDataRecoveryMessage();
  static std::string DataRecoveryMessageText(const RecoveryReport& report,
                                             const std::function<std::string(std::string_view)>& localize);

  // One attempt at a trial offer (rewarded videos on, a video ready, at most 6 per visit).
  void RewardOffers();
  void ShowTrialButton(bool shotSupport);
  void HideTrialButtons();
  void OnClickTrialButton(bool shotSupport);
  void OpenTrialPanel(bool shotSupport);
  void OnClickTrialWatch();
  void OnClickTrialNoThanks();
  bool isTrialPanelOpen() const { return trialPanelOpen_; }
  bool trialPanelButtonsReady() const { return trialPanelReady_; }

  // The help video of a trial: cached in the cache folder "HelpVideoCache", downloaded from the
  // game server's base address joined with "videoHelp" when missing. The download goes to a
  // temporary name and is moved into place only when complete; a failed one is deleted.
  static std::string HelpVideoFileName(bool shotSupport);
  static std::string HelpVideoCachePath(bool shotSupport);
  static std::string HelpVideoURL(const std::string& appServerURL, bool shotSupport);
  void PrepareHelpVideo(bool shotSupport);
  // Called with true when the video is in the cache (already or after a download).
  std::function<void(bool ok)> onHelpVideoReady;

 private:
  DataManager* DM() const;
  AppManager* App() const;
  void OpenDialog(Dialog d);
  void OnDialogLoaded(Dialog d, engine::Scene* scene);
  void OnDialogStartHidden(Dialog d);
  void OnDialogHidden(Dialog d);
  void FadeOverlays(bool show);
  void PlayButtonSE(bool back = false);
  bool Accepts() const;  // a press is handled now
  void ResetPlaySelection();
  void PlayWithoutLevelSelect();
  void BuildBackground();
  engine::Task BackgroundWaitTask();
  void StartPlayButtonPulse();
  engine::Task AchievementButtonTask();
  engine::Task LoginBonusTask();
  engine::Task ServerMessageTask(bool shownBefore);
  void AfterStartDelay();
  void ShowPromoAnime();
  // Keeps the handle of a running tween (cancelled on destruction); finished ones are dropped.
  void Track(engine::TweenHandle h);
  void ReloadWebConfig();
  void AddConsentFinished(std::function<void()> then);

  // rewards
  void PlayGiftVideo(int attempt);
  void OnGiftVideoEnded(bool rewarded);
  void CloseTrialPanel(bool watched);
  void OnTrialVideoEnded(bool shotSupport, bool rewarded);
  void DrawHelpVideoStandIn(float t);

  bool inputOn_ = true;
  bool going_ = false;
  bool dialogOpen_ = false;
  bool flagGoGameAtStartHidden_ = false;
  bool gateRefused_ = false;
  int sceneLoadedConn_ = 0;
  std::string openDialogScene_;
  bool trialPanelOpen_ = false;
  bool trialPanelReady_ = false;
  bool trialPanelShotSupport_ = false;
  int32_t shownBadgeCount_ = 0;
  float helpVideoTime_ = 0.0f;
  engine::RequestId helpVideoDownload_ = engine::kNoRequest;
  std::vector<engine::TweenHandle> tweens_;
  engine::TaskHandle backgroundTask_;
};

}  // namespace kelvo
