/*
 * Runs the title screen from its start to the hand-over to a scene that plays or replays a hole.
 * Start draws the labels, sends the rank and tournament requests and puts a hole behind the menu,
 * while coroutines wait for the parts that arrive later. A menu press must pass Accepts;
 * OpenDialog then loads a dialog scene, and OnDialogLoaded, OnDialogStartHidden and OnDialogHidden
 * follow it until it is unloaded. The input flag, dialogOpen_, going_ and the application's
 * current phase must change together, on the failure paths too. Callbacks that can outlive the
 * title hold a Ref and test it before use.
 */
#include "game/title/TitleController.h"

#include <charconv>

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Random.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsManager.h"
#include "game/ads/UmpManager.h"
#include "game/audio/SoundManager.h"
#include "game/base/AppManagerPorts.h"
#include "game/core/AppManager.h"
#include "game/core/Identity.h"
#include "game/data/AchievementManager.h"
#include "game/data/DataManager.h"
#include "game/i18n/LanguageManager.h"
#include "game/net/MyWebRequest.h"
#include "game/net/WebConfig.h"
#include "game/net/WebRequestData.h"
#include "game/physics/CourseBuilder.h"
#include "game/physics/HoleNumber.h"
#include "game/play/GameCamera.h"
#include "game/play/HoleSetup.h"
#include "game/play/TicketButtonArea.h"
#include "game/ui/DialogBaseController.h"
#include "game/ui/UiGroup.h"
#include "game/dialogs/DialogHelpers.h"

namespace kelvo {

using namespace dialog_util;

namespace {

void SetButtonShown(UiButton* b, bool on) {
  if (b) SetActive(b->gameObject(), on);
}

constexpr float kOverlayFadeSeconds = 0.4f;
// The promotion ribbon: its pop-in, and its bob (height and time of one way).
constexpr float kPromoPopSeconds = 0.5f;
constexpr float kPromoBob = 14.0f;
constexpr float kPromoBobSeconds = 1.2f;
// The limit itself is still locked: with level 50 as the highest open one missions stay shut, and
// with 51 they open.
constexpr int kMissionUnlockLevel = 50;

}  // namespace

// ---- dialog table -----------------------------------------------------------------------------

const char* TitleController::SceneNameOf(Dialog d) {
  switch (d) {
    case Dialog::LevelSelect: return "LevelSelect";
    case Dialog::MissionList: return "MissionList";
    case Dialog::RankList: return "RankList";
    case Dialog::Tournament: return "Tournament";
    case Dialog::PastTMSelect: return "PastTMSelect";
    case Dialog::AchievementDialog: return "AchievementDialog";
    case Dialog::CoursesDialog: return "CoursesDialog";
    case Dialog::Hint: return "Hint";
    case Dialog::Settings: return "Settings";
    case Dialog::CannotPlay: return "CannotPlay";
    case Dialog::LoginBonusDialog: return "LoginBonusDialog";
  }
  return "";
}

GamePhase TitleController::PhaseOf(Dialog d) {
  switch (d) {
    case Dialog::LevelSelect: return GamePhase::Select;
    case Dialog::MissionList: return GamePhase::MissionList;
    case Dialog::RankList: return GamePhase::RankList;
    case Dialog::Tournament: return GamePhase::TournamentDialog;
    case Dialog::PastTMSelect: return GamePhase::PastTMSelect;
    case Dialog::AchievementDialog: return GamePhase::AchievementDialog;
    case Dialog::CoursesDialog: return GamePhase::CoursesDialog;
    // Hint has no phase of its own, so OpenDialog writes the running phase back and nothing
    // changes.
    case Dialog::Hint: return AppManager::currentGamePhase;  // unchanged
    case Dialog::Settings: return GamePhase::Settings;
    case Dialog::CannotPlay: return GamePhase::CannotPlay;
    case Dialog::LoginBonusDialog: return GamePhase::LoginBonusDialog;
  }
  return GamePhase::Title;
}

// ---- hooks ------------------------------------------------------------------------------------

DataManager* TitleController::DM() const { return services.data.Get(); }
AppManager* TitleController::App() const { return services.app.Get(); }

void TitleController::Awake() {
  // Before the builder hands over the services: the one look at the running application.
  if (!AppManager::Instance) {
    // The title opened on its own has no application to run it.
    engine::Object::Destroy(this);
    return;
  }
  AppManager::currentGamePhase = GamePhase::Title;
}

void TitleController::Start() {
  DataManager* dm = DM();
  SetText(textVersion, std::string("ver. ") + MyWebRequest::ApplicationVersion);
  DrawTickets();
  SetMissionText();
  SetMissionLock();
  RequestRank();
  // Sent a moment after the rank request. Until it runs, the tournament labels keep whatever the
  // scene gave them.
  Invoke(0.1f, [this] { RequestTournamentInfo(); });
  BuildBackground();
  if (SoundManager* snd = services.sound.Get()) {
    snd->StopInGameBGM();
    snd->PlayBGMTitle();
  }
  HideTrialButtons();
  SwitchRewardButtons();  // the free-ticket banner's rule, and the gift only with rewarded videos on
  Invoke(1.1f, [this] { AfterStartDelay(); });
  // While the tournament flag is still set the title goes straight back to the tournament dialog.
  // Level select, missions and past tournaments clear the flag when they are pressed.
  if (dm && dm->isTournament) OpenDialog(Dialog::Tournament);
  StartCoroutine(AchievementButtonTask());
  // The badge starts hidden with a count of 0, so the first positive count found by
  // EvaluateAchievementBadge differs from the stored one and gets drawn.
  SetActive(objAchievementBadge, false);
  SetText(textAchievementBadge, "");
  shownBadgeCount_ = 0;
  if (canvGpTrialPanel) SetActive(canvGpTrialPanel->gameObject(), false);
  // The flag is read here and set at the end of Start. The first title of a run therefore passes
  // false and slides the message in; later titles pass true and can show it at once.
  StartCoroutine(ServerMessageTask(dm && dm->isShownTitle));
  if (AdsManager* ads = services.ads.Get()) {
    ads->LoadBanner();
    ads->LoadReward();
  }
  UpdatePrivacyButton();
  UpdateGiftButton();
  ShowDataRecoveryMessage();
  if (dm) dm->isShownTitle = true;
}

// Prefers the application's own configuration object. The port is the fallback when there is no
// application or it has no such object, and with neither set nothing is loaded.
void TitleController::ReloadWebConfig() {
  if (App() && App()->webConfig) {
    App()->LoadWebConfig();
  } else if (auto& load = AppPorts::Get().LoadWebConfig) {
    load();
  }
}

void TitleController::AfterStartDelay() {
  ReloadWebConfig();
  RewardOffers();
  ShowPromoAnime();
  if (AdsManager* ads = services.ads.Get()) {
    ads->ShowBanner();
    ads->LoadOpenAd();
  }
  if (App()) App()->SetUserPropertyRewardUsingUser(DM() ? DM()->NumRewardedAdsUsed : 0);
}

// Pops the ribbon in (0 to full size over 0.5 s, overshooting), then lets it bob gently for as
// long as the title is shown. Nothing when it is already up.
void TitleController::ShowPromoAnime() {
  if (!objPromoAnime || objPromoAnime->activeSelf()) return;
  engine::Transform* t = objPromoAnime->transform();
  // The place is read before any movement, so the bob is measured from it: the ribbon goes 14
  // units up and back, 1.2 seconds each way.
  const glm::vec3 rest = t->localPosition();
  // The scale is set to zero before the object is switched on; the other way round it could show
  // at full size before the pop begins.
  t->SetLocalScale(glm::vec3(0.0f));
  objPromoAnime->SetActive(true);
  engine::Ref<TitleController> self(this);
  Track(engine::Tweens::Scale(t, glm::vec3(1.0f), kPromoPopSeconds)
            .SetEase(engine::Ease::OutBack)
            .SetRealtime(true)
            .OnComplete([self, rest] {
              TitleController* me = self.Get();
              if (!me || !me->objPromoAnime) return;
              // This tween loops without end, so it has to go through Track: OnDestroy stops it
              // from that list.
              me->Track(engine::Tweens::MoveLocal(me->objPromoAnime->transform(), rest + glm::vec3(0, kPromoBob, 0),
                                                  kPromoBobSeconds)
                            .SetEase(engine::Ease::InOutSine)
                            .SetLoops(-1, engine::LoopType::PingPong)
                            .SetRealtime(true));
            }));
}

void TitleController::Update() {
  // The camera is empty until BackgroundWaitTask finds it and again after GoToGame clears it, so
  // the turn simply pauses at those times.
  if (GameCamera* cam = courseCamera.Get()) cam->SetRotateAngle(rotateCameraSpeed);
  // Latches once the cover has faded out and is not reset here by later fades.
  // EvaluateAchievementBadge uses it to decide whether a new badge pops in or just appears.
  if (!isEndFadeIn && App() && App()->GetAlphaFadeCanvas() <= 0.0f) isEndFadeIn = true;
  UpdateGiftButton();
  if (trialPanelOpen_) DrawHelpVideoStandIn(engine::Time::unscaledDeltaTime());
}

void TitleController::OnDestroy() {
  if (DataManager* dm = DM()) dm->SetNullCallbackRequestMissionData();
  // The play button's pulse is kept apart from the tracked tweens, so it needs its own cancel.
  idButtonPopAnime.Cancel();
  for (auto& h : tweens_) h.Cancel();
  // The scene-loaded signal does not belong to this object, so the connection must be dropped by
  // hand. At shutdown the engine may already be gone, hence the test; a connection of 0 means
  // there is none.
  if (sceneLoadedConn_ && engine::Engine::HasCurrent()) engine::SceneManager::sceneLoaded().Disconnect(sceneLoadedConn_);
  if (helpVideoDownload_ != engine::kNoRequest) engine::HttpClient::Instance().Cancel(helpVideoDownload_);
}

void TitleController::Track(engine::TweenHandle h) {
  // Finished handles are dropped on every addition, so the list holds little more than the running
  // tweens however long the title stays open.
  std::erase_if(tweens_, [](const engine::TweenHandle& t) { return !t.IsActive(); });
  tweens_.push_back(h);
}

// ---- start-up parts ---------------------------------------------------------------------------

void TitleController::DrawTickets() {
  if (ticketArea) ticketArea->UpdateNumOfTickets();
}

void TitleController::SetMissionText() {
  DataManager* dm = DM();
  if (!dm) return;
  // GetMissionCountInfo sets this when its data has to be fetched. The text it returns is drawn at
  // once either way, and the count and the icon are never shown together.
  bool isNeedRequest = false;
  const std::string text = dm->GetMissionCountInfo(isNeedRequest);
  SetText(textMission, text);
  SetActive(objMissionCount, !text.empty());
  SetActive(objMissionIcon, text.empty());
  if (!isNeedRequest) return;
  engine::Ref<TitleController> self(this);
  dm->RequestMissionData([self] {
    TitleController* t = self.Get();
    DataManager* d = t ? t->DM() : nullptr;
    if (!t || !d) return;
    // The reply redraws through the call without the request flag, so an answer cannot start
    // another request.
    const std::string now = d->GetMissionCountInfo();
    SetText(t->textMission, now);
    SetActive(t->objMissionCount, !now.empty());
    SetActive(t->objMissionIcon, now.empty());
  }, true, false);
}

void TitleController::CheckLoginBonus() {
  // An unregistered dialog scene ends the matter here; otherwise OpenDialog would log an error
  // after the wait.
  if (!DM() || !engine::SceneManager::IsRegistered(SceneNameOf(Dialog::LoginBonusDialog))) return;
  StartCoroutine(LoginBonusTask());
}

// Once today's login is counted, and when the title takes presses (not over another dialog or
// during a fade), the dialog opens if today's bonus is still to be given.
engine::Task TitleController::LoginBonusTask() {
  while (DM() && !DM()->loginDaysChecked) co_await engine::NextFrame();
  // Read again after the wait, because the loop above also ends when the data singleton has gone.
  DataManager* dm = DM();
  if (!dm || !dm->CheckAndSetLoginBonusDays() || dm->dailyLoginDays <= 0) co_return;
  while (!(Accepts() && !dialogOpen_)) co_await engine::NextFrame();
  // The wait for a free title can last many frames, through other dialogs and fades, so the data
  // and the day count are tested once more before opening.
  if (DataManager* d = DM(); d && d->dailyLoginDays > 0) OpenDialog(Dialog::LoginBonusDialog);
}

void TitleController::SetMissionLock() {
  const bool locked = AppPorts::Get().highestOpenLevel() <= kMissionUnlockLevel;
  SetActive(objMissionLock, locked);
  // The group is dimmed and also stops taking presses. The button's own flag is set as well,
  // because OnClickMissions tests that one.
  if (canvGpMissionButton) {
    canvGpMissionButton->SetAlpha(locked ? 0.6f : 1.0f);
    canvGpMissionButton->interactable = !locked;
    canvGpMissionButton->blocksRaycasts = !locked;
  }
  if (buttonMissions) buttonMissions->interactable = !locked;
}

void TitleController::RequestRank() {
  // The dashes stay whenever no rank can be shown: no user ID, an error reply, or a rank of 0 or
  // less.
  SetText(textRank, "---");
  DataManager* dm = DM();
  MyWebRequest* web = App() ? App()->webRequest : nullptr;
  if (!dm || !web || dm->UserID.empty()) return;
  engine::Ref<TitleController> self(this);
  web->GetRank(dm->UserID, [self](const WebRequestData* reply) {
    TitleController* t = self.Get();
    if (!t || !reply || reply->errcd != 0 || reply->userrank <= 0) return;
    SetText(t->textRank, FormatLocalized(Loc("RankFmt"), {std::to_string(reply->userrank)}));
    // The record is written to storage only when SetMinRankSaveLocal returns true, so an ordinary
    // reply costs no save.
    if (DataManager* d = t->DM(); d && d->SetMinRankSaveLocal(reply->userrank)) d->SavePlayerData();
  });
}

// Maps the seconds field to a text key: -1 gives "OpeningSoon", 0 gives "Open", 1 to 1799 give
// "EndingSoon", and 1800 or more give "Open" again.
std::string TitleController::TournamentStatusKey(int64_t seconds) {
  if (seconds < 0) return "OpeningSoon";
  if (seconds > 0 && seconds < 1800) return "EndingSoon";
  return "Open";
}

// Takes one line of five fields: tournament, seconds, cleared holes, points, medals. For
// "7,1200,3,45,2" the status becomes "EndingSoon" and the totals 3, 45 and 2 go to the data.
// Everything is parsed before anything is written, so a bad line returns false and leaves the
// labels and totals as they were.
bool TitleController::ApplyTournamentLine(const std::string& line) {
  std::vector<std::string> f;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(',', start);
    // Empty fields are kept, so a trailing comma counts: "7,1200,3,45,2," has six fields and is
    // refused.
    f.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (f.size() != 5) {
    KLOG_WARN("title", "tournament line '{}' has {} fields, not 5", line, f.size());
    return false;
  }
  // Accepts a number only if it uses up the whole field and fits the type of the target. "12",
  // "-3" pass; "12x", " 12", "+12" and an empty field fail.
  auto whole = [](const std::string& s, auto& out) {
    const char* b = s.data();
    auto [p, ec] = std::from_chars(b, b + s.size(), out);
    return ec == std::errc() && p == b + s.size();
  };
  int64_t seconds = 0;
  int32_t cleared = 0, points = 0, medals = 0;
  if (!whole(f[1], seconds) || !whole(f[2], cleared) || !whole(f[3], points) || !whole(f[4], medals)) {
    KLOG_WARN("title", "tournament line '{}': seconds, cleared holes, points and medals must be whole numbers", line);
    return false;
  }
  // Stays 0 without an application, and a 0 leaves the number label empty.
  int tmNumber = 0;
  std::string number = App() ? App()->GetTournamentNumber(f[0], tmNumber) : f[0];
  SetText(textTmNumber, tmNumber == 0 ? std::string() : number);
  SetText(textTmStatus, Loc(TournamentStatusKey(seconds)));
  // The server's totals replace the local ones for this run; the record is saved with them
  // whenever it is saved next.
  if (DataManager* dm = DM()) dm->SetTMCntPointsMedals(cleared, points, medals);
  return true;
}

void TitleController::RequestTournamentInfo() {
  SetText(textTmNumber, "");
  SetText(textTmStatus, Loc("Open"));
  DataManager* dm = DM();
  MyWebRequest* web = App() ? App()->webRequest : nullptr;
  if (!dm || !web || dm->UserID.empty()) return;
  engine::Ref<TitleController> self(this);
  web->GetTmInfoAndCnt(dm->UserID, [self](const WebRequestData* reply) {
    TitleController* t = self.Get();
    if (!t) return;
    if (reply && reply->errcd == 0 && !reply->resultcsv.empty()) t->ApplyTournamentLine(reply->resultcsv.front());
    // Runs after a failed reply as well, so the badge does not depend on the server; after a good
    // one it already sees the new totals.
    t->EvaluateAchievementBadge();
  });
}

void TitleController::EvaluateAchievementBadge() {
  // Achievements whose reached step has not been claimed yet.
  AchievementManager* mng = App() ? App()->achiveMng : nullptr;
  const int32_t count = mng ? mng->CheckAllAchievement() : 0;
  if (count <= 0) {
    SetActive(objAchievementBadge, false);
    // Forgetting the old count lets the same number show again later: 2, then 0, then 2 draws the
    // badge twice.
    shownBadgeCount_ = 0;
    return;
  }
  // An unchanged count returns early, so repeated checks do not replay the pop-in.
  if (count == shownBadgeCount_) return;
  shownBadgeCount_ = count;
  SetText(textAchievementBadge, std::to_string(count));
  SetActive(objAchievementBadge, true);
  if (isEndFadeIn && objAchievementBadge) {
    engine::Transform* t = objAchievementBadge->transform();
    t->SetLocalScale(glm::vec3(0.0f));
    Track(engine::Tweens::Scale(t, glm::vec3(1.0f), 0.3f).SetEase(engine::Ease::OutBack));
  }
}

// Keeps the achievements button dimmed and dead until the data reports that the last login date is
// set. It checks once a frame, also while there is no data singleton yet, and then starts the
// login bonus check, which relies on that date.
engine::Task TitleController::AchievementButtonTask() {
  if (canvGpAchievementButton) {
    canvGpAchievementButton->SetAlpha(0.5f);
    canvGpAchievementButton->interactable = false;
  }
  if (buttonAchievements) buttonAchievements->interactable = false;
  while (!(DM() && DM()->IsSetLastLoginDate())) co_await engine::NextFrame();
  if (canvGpAchievementButton) {
    canvGpAchievementButton->SetAlpha(1.0f);
    canvGpAchievementButton->interactable = true;
  }
  if (buttonAchievements) buttonAchievements->interactable = true;
  // The login day is counted now, so today's login bonus can be settled.
  CheckLoginBonus();
}

void TitleController::ShowServerMessage(bool slideIn) {
  WebConfig* wc = App() ? App()->webConfig : nullptr;
  const std::string msg = wc ? wc->GetTitleTopMsg() : std::string();
  // Shown only for a configuration that is loaded, free of errors and has a message.
  // ServerMessageTask waits for Loaded alone, so a load that ended in an error is turned away
  // here.
  const bool visible = wc && wc->Loaded && !wc->Error && !msg.empty();
  SetText(textServerMessage, msg);
  SetActive(objServerMessage, visible);
  if (!visible || !slideIn || !objServerMessage) return;
  // From 400 units above its place down to it.
  auto* rt = objServerMessage->GetComponent<engine::RectTransform>();
  if (!rt) return;
  // The resting place must be read before the panel is moved up. The tween carries the height
  // still left: at 100 the panel stands 100 units above its place, and at 0 it is exactly back.
  const glm::vec2 rest = rt->anchoredPosition;
  rt->SetAnchoredPosition(rest + glm::vec2(0.0f, 400.0f));
  engine::Ref<engine::RectTransform> ref(rt);
  Track(engine::Tweens::Value(400.0f, 0.0f, 1.0f, [ref, rest](float dy) {
          if (engine::RectTransform* r = ref.Get()) r->SetAnchoredPosition(rest + glm::vec2(0.0f, dy));
        }, this).SetEase(engine::Ease::OutQuad));
}

engine::Task TitleController::ServerMessageTask(bool shownBefore) {
  WebConfig* wc = App() ? App()->webConfig : nullptr;
  // A title shown before, with the configuration already loaded, puts the message up at once
  // without the slide.
  if (shownBefore && wc && wc->Loaded) {
    ShowServerMessage(false);
    co_return;
  }
  SetActive(objServerMessage, false);
  while (true) {
    // Looked up afresh every half second, because the configuration object may not exist yet when
    // the task starts. There is no time limit: the panel stays hidden until something is loaded.
    wc = App() ? App()->webConfig : nullptr;
    if (wc && wc->Loaded) break;
    co_await engine::Seconds{0.5f};
  }
  ShowServerMessage(true);
}

void TitleController::UpdatePrivacyButton() {
  UmpManager* ump = App() ? App()->UmpMng : nullptr;
  SetButtonShown(buttonPrivacy, ump && ump->IsDisplayConsentButton());
}

// ---- background: a random opened level in its world ------------------------------------------

void TitleController::BuildBackground() {
  DataManager* dm = DM();
  CourseBuilder* builder = courseBuilder.Get();
  if (!dm || !builder) return;
  int level = 0;
  if (AppManager::IsWorldSceneExist("")) {
    // Back from a hole: its world is still loaded; the level just played is shown in it again
    // (a world without its course would leave the view with no camera).
    AppManager::SetActiveWorldScene();
    // A hole number of 0 or less is no numbered level, so a random opened one is drawn instead.
    level = dm->currentHoleNumber > 0 ? dm->currentHoleNumber : dm->GetRandomLevelOpened();
    builder->RegisterSubDataReaders();
    builder->LoadCourse(level);
  } else {
    level = dm->GetRandomLevelOpened();
    const std::string world = AppManager::WorldSceneNameForLevel(level, dm->flagEnergySaving);
    auto op = engine::SceneManager::LoadSceneAsync(world, engine::LoadSceneMode::Additive);
    // A world that cannot be loaded is only logged: the course is still loaded below, so the title
    // gets its hole and camera without the scenery around it.
    if (!op) {
      KLOG_WARN("title", "world scene '{}' is not available", world);
    } else {
      // The world can be made the active scene only once it has loaded, so this waits for the end
      // of the load.
      op->completed = [world] {
        engine::SceneManager::SetActiveScene(engine::SceneManager::GetSceneByName(world));
      };
    }
    // As in the branch above, the readers are registered before LoadCourse.
    builder->RegisterSubDataReaders();
    builder->LoadCourse(level);
  }
  KLOG_INFO("title", "background: level {}", level);
  backgroundTask_ = StartCoroutine(BackgroundWaitTask());
}

engine::Task TitleController::BackgroundWaitTask() {
  bool holeNumberSet = false;
  while (true) {
    // Fetched again each frame because the builder may disappear during the wait, which ends the
    // task. The camera and the sign may turn up in different frames, and each is left alone once
    // it has been dealt with.
    CourseBuilder* builder = courseBuilder.Get();
    if (!builder) co_return;
    if (!courseCamera) courseCamera = hole_setup::FindCourseCamera(builder);
    if (!holeNumberSet) {
      if (HoleNumber* sign = hole_setup::FindHoleNumberSign(builder)) {
        // A hole number of 0 on the builder means the text comes from the data singleton instead.
        const std::string text = builder->holeNumber != 0 ? std::to_string(builder->holeNumber)
                                                          : (DM() ? DM()->GetPoleHoleNumberString() : "");
        sign->SetHoleNumberText(text);
        holeNumberSet = true;
      }
    }
    if (courseCamera && holeNumberSet) break;
    co_await engine::NextFrame();
  }
  if (CourseBuilder* builder = courseBuilder.Get())
    for (engine::Transform* child : builder->transform()->children())
      if (child->gameObject()->name.rfind("TreasureBox", 0) == 0) child->gameObject()->SetActive(false);
  // The direction of the camera's turn is drawn at random for each title; Update passes the value
  // on every frame.
  rotateCameraSpeed = engine::Random::Bool() ? 1.5f : -1.5f;
  if (DM() && DM()->GetOpenFlagAndStars(0) < 0) StartPlayButtonPulse();
  // Once the world scene around the hole has loaded too, the next frame draws the whole title
  // (its screen, the hole and its world), under the scene change's fade from black.
  while (!engine::SceneManager::LoadingSceneNames().empty()) co_await engine::NextFrame();
  co_await engine::NextFrame();
  KLOG_INFO("app", "title complete");  // start-up timing reads this line
}

void TitleController::StartPlayButtonPulse() {
  if (!buttonPlay) return;
  engine::Transform* t = buttonPlay->transform();
  engine::Ref<TitleController> self(this);
  // Two ping-pong loops make one beat: up to 1.14 in 0.34 seconds and back down. The method then
  // calls itself again after 1.5 seconds, and with the tween's own delay the button rests about 3
  // seconds between beats. The handle is replaced at each stage, so OnDestroy can stop whichever
  // is waiting.
  idButtonPopAnime = engine::Tweens::Scale(t, glm::vec3(1.14f), 0.34f)
                         .SetDelay(1.5f)
                         .SetLoops(2, engine::LoopType::PingPong)
                         .SetRealtime(true)
                         .OnComplete([self] {
                           TitleController* me = self.Get();
                           if (!me) return;
                           me->idButtonPopAnime = engine::Tweens::DelayedCall(1.5f, [self] {
                             if (TitleController* m = self.Get()) m->StartPlayButtonPulse();
                           }, me).SetRealtime(true);
                         });
}

// ---- input and dialogs ------------------------------------------------------------------------

void TitleController::SetInputOn(bool on) {
  // The flag covers calls that do not come through the raycaster, such as the shop opened from
  // OnCannotPlayClosed; the raycaster stops the presses themselves.
  inputOn_ = on;
  if (graphicRaycaster) graphicRaycaster->SetEnabled(on);
}

// A true result also proves that the application exists, and the click handlers behind this test
// use App() without checking it again.
bool TitleController::Accepts() const {
  // Nothing reacts while the screen is covered, a dialog is open or a scene change is under way.
  return inputOn_ && !going_ && !trialPanelOpen_ && App() && App()->GetAlphaFadeCanvas() <= 0.0f;
}

void TitleController::PlayButtonSE(bool back) {
  if (SoundManager* snd = services.sound.Get()) snd->PlaySE(back ? SEID::ButtonBack : SEID::ButtonOn);
}

void TitleController::FadeOverlays(bool show) {
  for (UiGroup* g : canvGpOverlays) {
    if (!g) continue;
    engine::Ref<UiGroup> ref(g);
    // Each fade begins at the group's present opacity, so turning round halfway, say at 0.4, does
    // not make it jump.
    const float from = g->alpha();
    // A group must be active to be seen fading in. After fading out it stays active at zero
    // opacity.
    if (show) SetActive(g->gameObject(), true);
    Track(engine::Tweens::Value(from, show ? 1.0f : 0.0f, kOverlayFadeSeconds, [ref](float a) {
                        if (UiGroup* gg = ref.Get()) gg->SetAlpha(a);
                      }, this).SetRealtime(true));
  }
}

void TitleController::OpenDialog(Dialog d) {
  const std::string name = SceneNameOf(d);
  if (!engine::SceneManager::IsRegistered(name)) {
    // Every title dialog registers its scene at start-up; a missing one is a broken build.
    KLOG_ERROR("title", "cannot open the dialog '{}': its scene is not registered", name);
    return;
  }
  // Input goes off before the load begins, so a second press cannot open another dialog in the
  // meantime.
  SetInputOn(false);
  dialogOpen_ = true;
  openDialogScene_ = name;
  AppManager::currentGamePhase = PhaseOf(d);
  engine::SceneManager::sceneLoaded().Disconnect(sceneLoadedConn_);
  engine::Ref<TitleController> self(this);
  // Connected before the load is requested, so its end cannot be missed. The signal reports other
  // scenes too, such as the background's world, hence the comparison by name.
  sceneLoadedConn_ = engine::SceneManager::sceneLoaded().Connect([self, d, name](engine::Scene* s) {
    if (!s || s->name() != name) return;
    if (TitleController* t = self.Get()) t->OnDialogLoaded(d, s);
  });
  if (!engine::SceneManager::LoadSceneAsync(name, engine::LoadSceneMode::Additive)) {
    KLOG_ERROR("title", "cannot load '{}'", name);
    // Undoes everything set above; with input left off the title would accept no more presses.
    engine::SceneManager::sceneLoaded().Disconnect(sceneLoadedConn_);
    sceneLoadedConn_ = 0;
    dialogOpen_ = false;
    SetInputOn(true);
    AppManager::currentGamePhase = GamePhase::Title;
  }
}

void TitleController::OnDialogLoaded(Dialog d, engine::Scene* scene) {
  // The connection serves a single load, and the next OpenDialog makes its own.
  engine::SceneManager::sceneLoaded().Disconnect(sceneLoadedConn_);
  sceneLoadedConn_ = 0;
  DialogBaseController* dlg = DialogBaseController::FindIn(scene);
  if (!dlg) {
    KLOG_ERROR("title", "the scene '{}' has no dialog", scene->name());
    engine::SceneManager::UnloadSceneAsync(scene->name());
    dialogOpen_ = false;
    SetInputOn(true);
    AppManager::currentGamePhase = GamePhase::Title;
    return;
  }
  engine::Ref<TitleController> self(this);
  dlg->ShowDialog([] {},
                  [self, d] {
                    if (TitleController* t = self.Get()) t->OnDialogStartHidden(d);
                  },
                  [self, d] {
                    if (TitleController* t = self.Get()) t->OnDialogHidden(d);
                  });
  // The menu fades only after the dialog has been found, so the failure above leaves it fully
  // visible.
  FadeOverlays(false);
}

void TitleController::OnDialogStartHidden(Dialog d) {
  FadeOverlays(true);
  DataManager* dm = DM();
  // Kept for OnDialogHidden, so that both halves of the closing act on the same answer.
  flagGoGameAtStartHidden_ = AppPorts::Get().flagGoGame();
  gateRefused_ = false;
  const bool startsPlay = d == Dialog::LevelSelect || d == Dialog::MissionList || d == Dialog::Tournament ||
                          d == Dialog::PastTMSelect || d == Dialog::CoursesDialog;
  if (d == Dialog::MissionList && !flagGoGameAtStartHidden_) SetMissionText();
  if (!startsPlay || !flagGoGameAtStartHidden_) return;
  if (!IsPlayAllowed()) {
    // The refusal is only noted here. OnDialogHidden shows the notice, once this dialog has
    // finished closing.
    gateRefused_ = true;
    return;
  }
  if (dm) {
    // Clears what an earlier choice may have left behind: a mission ID survives only the mission
    // list, and the course flag ends up true only for the courses dialog.
    if (d != Dialog::MissionList) dm->currentMissionID = 0;
    if (d == Dialog::CoursesDialog) dm->isPastTM = false;
    dm->isCourse = d == Dialog::CoursesDialog;
  }
  // The scene change starts while the dialog is still closing; OnDialogHidden unloads the dialog
  // afterwards.
  GoToGame();
}

void TitleController::OnDialogHidden(Dialog d) {
  DataManager* dm = DM();
  if (d == Dialog::CannotPlay) {
    engine::SceneManager::UnloadSceneAsync(SceneNameOf(d));
    // Cleared before OnCannotPlayClosed, which may lead straight on to the shop or the consent
    // form.
    dialogOpen_ = false;
    OnCannotPlayClosed();
    return;
  }
  if (flagGoGameAtStartHidden_) {
    // Left set, the flag would make the next dialog that closes start a game.
    AppPorts::Get().SetFlagGoGame(false);
    // When play was allowed nothing is switched back on: GoToGame has taken over and input must
    // stay off until the scene changes.
    if (gateRefused_) {
      SetInputOn(true);
      AppManager::currentGamePhase = GamePhase::Title;
      if (d == Dialog::CoursesDialog && dm) dm->selectedCourseNumber = 0;
      ShowCannotPlay();
    }
  } else {
    SetInputOn(true);
    AppManager::currentGamePhase = GamePhase::Title;
    if (d == Dialog::Settings) {
      // Settings can change what the menu shows, so its parts are drawn again. A changed language
      // also fetches the rank and tournament texts anew, because they were put together in the old
      // one.
      if (dm && dm->GetNowEndInitializeData()) {
        SetMissionLock();
        RequestRank();
      }
      DrawTickets();
      SwitchRewardButtons();
      if (dm && dm->prevFlagLanguage != dm->FlagLanguage) {
        dm->prevFlagLanguage = dm->FlagLanguage;
        RequestRank();
        RequestTournamentInfo();
      }
      UpdatePrivacyButton();
    }
    if (d == Dialog::AchievementDialog) EvaluateAchievementBadge();
    if (d == Dialog::LoginBonusDialog) {
      DrawTickets();
      EvaluateAchievementBadge();
    }
  }
  flagGoGameAtStartHidden_ = false;
  gateRefused_ = false;
  dialogOpen_ = false;
  engine::SceneManager::UnloadSceneAsync(SceneNameOf(d));
}

// ---- the menu ---------------------------------------------------------------------------------

void TitleController::ResetPlaySelection() {
  DataManager* dm = DM();
  if (!dm) return;
  // The course flag is not touched here; OnDialogStartHidden or PlayWithoutLevelSelect sets it
  // when play really starts.
  dm->currentMissionID = 0;
  dm->isTournament = false;
  dm->isPastTM = false;
  dm->sTmUsableBall.clear();
}

void TitleController::OnClickLevelSelect() {
  if (!Accepts()) return;
  PlayButtonSE();
  ResetPlaySelection();
  if (AdsManager* ads = services.ads.Get()) ads->LoadOpenAd();
  if (engine::SceneManager::IsRegistered(SceneNameOf(Dialog::LevelSelect))) {
    OpenDialog(Dialog::LevelSelect);
    return;
  }
  PlayWithoutLevelSelect();
}

// Without the level-select dialog the button plays the highest open level straight away.
void TitleController::PlayWithoutLevelSelect() {
  AppManager* app = App();
  if (!engine::SceneManager::IsRegistered("Game")) {
    app->ShowCommonMessageDialog(app->GetLocalizedStr("Msg_CannotStartLevel"));
    return;
  }
  // At least level 1 is played, even if the highest open level is reported as 0.
  const int level = std::max(1, AppPorts::Get().highestOpenLevel());
  AppPorts::Get().SetCurrentLevel(level);
  if (DataManager* dm = DM()) dm->isCourse = false;
  if (!IsPlayAllowed()) {
    ShowCannotPlay();
    return;
  }
  // Logged after the gate, so a refused start is not counted as a level start.
  app->LogEventLevelStart(level);
  KLOG_INFO("title", "playing level {}", level);
  GoToGame();
}

void TitleController::OnClickMissions() {
  if (!Accepts() || (buttonMissions && !buttonMissions->interactable)) return;
  PlayButtonSE();
  ResetPlaySelection();
  OpenDialog(Dialog::MissionList);
}

void TitleController::OnClickRanking() {
  if (!Accepts()) return;
  PlayButtonSE();
  if (DM()) DM()->isLBForCourse = false;
  OpenDialog(Dialog::RankList);
}

void TitleController::OnClickTournament() {
  if (!Accepts()) return;
  PlayButtonSE();
  if (DM()) DM()->isPastTM = false;
  if (AdsManager* ads = services.ads.Get()) ads->LoadOpenAd();
  if (Identity* id = Identity::Get()) id->CheckBlack();
  OpenDialog(Dialog::Tournament);
}

void TitleController::OnClickPastTM() {
  if (!Accepts()) return;
  PlayButtonSE();
  if (DataManager* dm = DM()) {
    dm->currentMissionID = 0;
    dm->isTournament = false;
    dm->sTmUsableBall.clear();
  }
  OpenDialog(Dialog::PastTMSelect);
}

void TitleController::OnClickAchievements() {
  if (!Accepts() || (buttonAchievements && !buttonAchievements->interactable)) return;
  PlayButtonSE();
  OpenDialog(Dialog::AchievementDialog);
}

void TitleController::OnClickCourses() {
  if (!Accepts()) return;
  PlayButtonSE();
  if (DataManager* dm = DM()) {
    dm->isCoursesDialogInGame = false;
    dm->SetAndSaveKeyNewMarkOfCourse(false);
  }
  OpenDialog(Dialog::CoursesDialog);
}

void TitleController::OnClickHint() {
  if (!Accepts()) return;
  PlayButtonSE();
  services.HideBanner();
  OpenDialog(Dialog::Hint);
}

void TitleController::OnClickSettings() {
  if (!Accepts()) return;
  PlayButtonSE();
  DataManager* dm = DM();
  // With a tournament log to replay and the viewer scene present, this button opens the replay
  // instead of the settings. A log that cannot be read leaves the player on the title with input
  // still on.
  if (!strTmLog.empty() && dm && engine::SceneManager::IsRegistered("GameViewer")) {
    if (!dm->LoadTmLogFromJson(strTmLog)) {
      KLOG_ERROR("title", "the tournament log to replay cannot be read");
      return;
    }
    dm->currentHoleNumber = 0;
    dm->isTournament = true;
    if (dm->TmLog) {
      dm->sTournamentHoleData = dm->TmLog->courseData;
      dm->worldIndexTournamentHole = dm->TmLog->worldIndex;
    }
    dm->currentMissionID = 0;
    dm->isCourse = false;
    if (CourseBuilder* b = courseBuilder.Get()) b->gameObject()->SetActive(false);
    // Set before the scene change is asked for, so Accepts refuses any further press.
    going_ = true;
    App()->MoveScene("GameViewer", "Title", true, {}, false, {});
    return;
  }
  // Remembered so that OnDialogHidden can tell whether the language was changed in the dialog.
  if (dm) dm->prevFlagLanguage = dm->FlagLanguage;
  OpenDialog(Dialog::Settings);
}

void TitleController::OnClickShop() {
  if (!Accepts()) return;
  PlayButtonSE();
  services.HideBanner();
  AppManager* app = App();
  AppManager::currentGamePhase = GamePhase::Shop;
  SetInputOn(false);
  engine::Ref<TitleController> self(this);
  // The shop is run by the application and not through OpenDialog, so dialogOpen_ stays false;
  // input switched off is what blocks the menu. The callbacks let the shop control input and the
  // menu's fade, and the last one restores the phase and redraws the tickets and reward buttons.
  app->ShowShopDialog(
      [self](bool on) {
        if (TitleController* t = self.Get()) t->SetInputOn(on);
      },
      [self](bool show) {
        if (TitleController* t = self.Get()) t->FadeOverlays(show);
      },
      [self] {
        TitleController* t = self.Get();
        if (!t) return;
        AppManager::currentGamePhase = GamePhase::Title;
        t->DrawTickets();
        t->SwitchRewardButtons();
      });
}

void TitleController::OnClickFreeTicketBanner() { OnClickShop(); }

void TitleController::OnClickPrivacy() {
  if (!Accepts()) return;
  PlayButtonSE();
  ShowConsentFormAgain();
}

// ---- play gate and handing over ---------------------------------------------------------------

bool TitleController::IsPlayAllowed() const {
  UmpManager* ump = App() ? App()->UmpMng : nullptr;
  // Without a consent manager there is nothing to ask, so play is allowed. Without data the
  // manager is told that ads are off.
  if (!ump) return true;
  return ump->IsPlayAllowed(DM() && DM()->IsAdsOn());
}

void TitleController::GoToGame() {
  // Never set back in this class: from here on the title refuses presses until it is replaced.
  going_ = true;
  SetInputOn(false);
  if (CourseBuilder* b = courseBuilder.Get()) b->gameObject()->SetActive(false);
  // The course has just been switched off, so Update must stop turning its camera.
  courseCamera = nullptr;
  App()->MoveScene("Game", "Title", true, {}, false, {});
  if (SoundManager* snd = services.sound.Get()) snd->StopBGMTitle();
}

void TitleController::ShowCannotPlay() {
  services.HideBanner();
  if (engine::SceneManager::IsRegistered(SceneNameOf(Dialog::CannotPlay))) {
    OpenDialog(Dialog::CannotPlay);
    return;
  }
  // Without its scene the dialog's choice is asked in the message box: close, or the form.
  AppManager* app = App();
  AppManager::currentGamePhase = GamePhase::CannotPlay;
  SetInputOn(false);
  engine::Ref<TitleController> self(this);
  // The data reference is held separately from the title, so the choice can be stored even if the
  // title has gone. OnCannotPlayClosed then reads it the same way as after the real dialog: 0 for
  // close, 2 for the consent form.
  auto close = [self, data = services.data](int32_t action) {
    if (DataManager* dm = data.Get()) dm->SetFlagCannotPlayNextAction(action);
    if (TitleController* t = self.Get()) t->OnCannotPlayClosed();
  };
  app->ShowCommonMessageDialog(app->GetLocalizedStr("Msg_CannotPlayConsent"), app->GetLocalizedStr("Close"), false,
                               [close] { close(0); }, app->GetLocalizedStr("Title_CannotPlay"),
                               app->GetLocalizedStr("Title_ConsentButton"), true, [close] { close(2); });
}

void TitleController::OnCannotPlayClosed() {
  // Has to come first: OnClickShop below goes through Accepts and would do nothing with input off.
  SetInputOn(true);
  AppManager::currentGamePhase = GamePhase::Title;
  DataManager* dm = DM();
  // Copied before it is cleared, so one choice is carried out once. 1 opens the shop, 2 the
  // consent form, and anything else stays on the title.
  const int32_t next = dm ? dm->FlagCannotPlayNextAction : 0;
  if (dm) dm->SetFlagCannotPlayNextAction(0);
  if (next == 1) {
    OnClickShop();
  } else if (next == 2) {
    ShowConsentFormAgain();
  }
}

void TitleController::AddConsentFinished(std::function<void()> then) {
  UmpManager* ump = App() ? App()->UmpMng : nullptr;
  if (!ump) return;
  engine::Ref<TitleController> self(this);
  // The manager holds a single callback, so the one already there is wrapped and runs first. The
  // new step is skipped if the title has gone by then.
  auto previous = ump->callbackConsentFormEnd;
  ump->SetCallbackConsentFormEnd([previous, self, then = std::move(then)] {
    if (previous) previous();
    if (self.Get()) then();
  });
}

void TitleController::ShowConsentFormAgain() {
  UmpManager* ump = App() ? App()->UmpMng : nullptr;
  if (!ump) return;
  engine::Ref<TitleController> self(this);
  // Registered before ShowForm, so the callback is in place however soon the form ends.
  AddConsentFinished([self, services = services] {
    UmpManager* u = services.app ? services.app->UmpMng : nullptr;
    AdsManager* ads = services.ads.Get();
    if (u && ads && u->CanRequestAds()) {
      ads->InitializeAdSDKs();
      // Consent is withheld in one case out of four: when GDPR applies and ads may not be shown.
      // Outside GDPR it is set whatever CanShowAds says.
      if (!(u->IsGDPR() && !u->CanShowAds())) ads->SetIsConsent(true);
    }
    // Runs whether or not ads were started, because the answer may change whether the privacy
    // button is needed.
    if (TitleController* t = self.Get()) t->UpdatePrivacyButton();
  });
  ump->ShowForm();
}

}  // namespace kelvo
