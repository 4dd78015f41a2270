// TitleController: the rewarded-video offers of the title — the free-ticket banner, the ticket
// gift, and the trial offers of shot support and no-ticket time with their panel.
#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsManager.h"
#include "game/audio/CacheFileManager.h"
#include "game/audio/SoundManager.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/net/WebConfig.h"
#include "game/play/TicketButtonArea.h"
#include "game/title/TitleController.h"
#include "game/ui/CommonWidgets.h"
#include "game/ui/UiGroup.h"
#include "game/dialogs/DialogHelpers.h"

namespace kelvo {

using namespace dialog_util;

namespace {

constexpr int32_t kGiftTickets = 3;
constexpr int kGiftVideoRetries = 2;  // one more try after 1 s, and another 1 s after that
constexpr float kHelpVideoTimeoutSeconds = 30.0f;

// A hit rate above 1 keeps a candidate with a chance of one in `rate`.
bool PassesHitRate(int32_t rate) { return rate <= 1 || engine::Random::Range(0, rate) == 0; }

}  // namespace

// ---- free-ticket banner -----------------------------------------------------------------------

bool TitleController::IsFreeTicketBannerShown() const {
  DataManager* dm = DM();
  // More than 4 means that at least 5 levels must be open: with 4 the banner stays hidden even if
  // videos remain. Without a data manager the answer is false, so SwitchRewardButtons hides the
  // banner.
  return dm && dm->GetMaxOpenHoleNumber() > 4 && dm->AdsRewardOn && dm->GetFreeTicketsTimesLeft() > 0;
}

// Trial buttons are only ever hidden here, when rewarded videos are off or there is no data
// manager. Turning videos on does not bring them back; that takes RewardOffers or the end of
// CloseTrialPanel.
void TitleController::SwitchRewardButtons() {
  DataManager* dm = DM();
  const bool rewardOn = dm && dm->AdsRewardOn;
  if (buttonFreeTicket) SetActive(buttonFreeTicket->gameObject(), IsFreeTicketBannerShown());
  if (buttonTicketGift) SetActive(buttonTicketGift->gameObject(), rewardOn);
  if (!rewardOn) HideTrialButtons();
}

// ---- ticket gift ------------------------------------------------------------------------------

void TitleController::UpdateGiftButton() {
  DataManager* dm = DM();
  if (!dm || !buttonTicketGift) return;
  float progress = 0.0f;
  // The call returns the text and also fills progress, which drives everything below. At 0.5 the
  // time text shows over a half-filled ring; once the value passes 0.99999, the ready mark takes
  // the place of the text.
  const std::string left = dm->TimeStringOfGiftTimeLeft(progress);
  // The threshold sits just under 1 so that float rounding in the progress cannot keep a finished
  // wait from counting as ready.
  const bool ready = progress > 0.99999f;
  SetText(textGiftTime, left);
  if (textGiftTime) SetActive(textGiftTime->gameObject(), !ready);
  SetActive(objGiftReady, ready);
  if (imgGiftProgress) imgGiftProgress->fillAmount = std::clamp(progress, 0.0f, 1.0f);
}

// The pushed flag blocks further presses from here until the video ends or turns out not to be
// available. Each exit of PlayGiftVideo that does not schedule a retry or start a video must
// therefore clear it, or the gift button would stay dead.
void TitleController::OnClickTicketGift() {
  if (isPushedTicketRewardButton || !Accepts()) return;
  DataManager* dm = DM();
  AppManager* app = App();
  if (!dm || !app) return;
  PlayButtonSE();
  ReloadWebConfig();
  // A remaining wait of 1 ms or more only shows the opening time. Anything shorter, including zero
  // or a negative span, counts as open and goes on to the video.
  if (dm->GetTimeSpanGiftCanOpen() >= engine::TimeSpan::FromMilliseconds(1)) {
    app->ShowCommonMessageDialog(dm->GetGiftOpenDateTimeString());
  } else {
    isPushedTicketRewardButton = true;
    PlayGiftVideo(0);
  }
  if (AdsManager* ads = services.ads.Get()) ads->LoadOpenAd();
}

// Attempts are numbered from 0. With no video ready, the checks fall at about 0, 1 and 2 seconds;
// the third one (attempt 2) gives up, frees the button and tells the player. The pushed flag stays
// set between the checks.
void TitleController::PlayGiftVideo(int attempt) {
  AdsManager* ads = services.ads.Get();
  if (!ads) {
    isPushedTicketRewardButton = false;
    return;
  }
  if (!ads->IsRewardAdsReady()) {
    if (attempt < kGiftVideoRetries) {
      Invoke(1.0f, [this, attempt] { PlayGiftVideo(attempt + 1); }, true);
      return;
    }
    isPushedTicketRewardButton = false;
    ads->ShowNotReadyVideoMessage();
    return;
  }
  // The video can outlast the title scene, so the callback holds a Ref and looks the controller up
  // again instead of using this.
  engine::Ref<TitleController> self(this);
  if (!ads->ShowReward([self](bool rewarded) {
        if (TitleController* t = self.Get()) t->OnGiftVideoEnded(rewarded);
      })) {
    isPushedTicketRewardButton = false;
    ads->ShowNotReadyVideoMessage();
  }
}

// The flag is cleared before the reward check, so a video that ended without a reward leaves the
// gift ready to be pressed again: SetGiftTime is not called, and no tickets are added.
void TitleController::OnGiftVideoEnded(bool rewarded) {
  isPushedTicketRewardButton = false;
  DataManager* dm = DM();
  if (!rewarded || !dm) return;
  dm->AddTicketFree(kGiftTickets);
  dm->SetGiftTime();
  dm->PlusAndSaveKeyNumRewardedAdsUsed();
  // Saving comes after the tickets, the gift time and the used-video count have changed, so that
  // the three go into the same save.
  dm->SavePlayerData();
  if (ticketArea) ticketArea->PlayGainAnimation();
  // This has to follow SetGiftTime, otherwise the button would be redrawn from the old gift time.
  UpdateGiftButton();
}

// ---- trial offers -----------------------------------------------------------------------------

void TitleController::RewardOffers() {
  DataManager* dm = DM();
  AdsManager* ads = services.ads.Get();
  if (!dm || !ads || !dm->AdsRewardOn || cntShowRewardTry >= kMaxRewardTries || trialPanelOpen_) return;
  // Each pass that gets this far uses up one of the 6 tries, including those that only find no
  // video ready. If none ever loads, the polling stops after the sixth look, about 5 seconds after
  // the first.
  ++cntShowRewardTry;
  if (!ads->IsRewardAdsReady()) {
    // The video may still be loading: look again a little later.
    Invoke(1.0f, [this] { RewardOffers(); }, true);
    return;
  }
  WebConfig* wc = App() ? App()->webConfig : nullptr;
  // Both the data manager and the hit rate must agree. Without a web config the rate is 0, which
  // PassesHitRate lets through, so the data manager alone decides.
  bool ss = dm->IsHitShowRwdShotSupportTrial() && PassesHitRate(wc ? wc->GetRewardShotSupportHitRate() : 0);
  bool ul = dm->IsHitShowRwdUnlimited1SRTrial() && PassesHitRate(wc ? wc->GetRewardUnlimited1SRHitRate() : 0);
  KLOG_DEBUG("title", "trial offer: shot support {}, no-ticket time {}", ss, ul);
  if (!ss && !ul) return;
  // Only one offer is made at a time. When both candidates pass, a coin flip drops one, so ss
  // alone tells below which of the two is left.
  if (ss && ul) {
    if (engine::Random::Bool()) {
      ul = false;
    } else {
      ss = false;
    }
  }
  isTrialShotSupport = ss;
  const int32_t panelDate = ss ? dm->RwdPanelShotSupportYMD : dm->RwdPanelUnlimited1SRYMD;
  const bool panelDue = engine::Clock::Now().Key8Hour() >= panelDate;
  // The panel opens by itself only when its date has come and nothing else has the player's
  // attention: input on, no dialog, no change to the game under way. In other cases the offer
  // waits quietly on its button.
  if (panelDue && inputOn_ && !dialogOpen_ && !going_) {
    OpenTrialPanel(ss);
  } else {
    ShowTrialButton(ss);
  }
}

void TitleController::HideTrialButtons() {
  if (buttonTrialShotSupport) SetActive(buttonTrialShotSupport->gameObject(), false);
  if (buttonTrialUnlimited) SetActive(buttonTrialUnlimited->gameObject(), false);
}

void TitleController::ShowTrialButton(bool shotSupport) {
  // Hiding both first keeps the two offers from standing side by side.
  HideTrialButtons();
  UiButton* b = shotSupport ? buttonTrialShotSupport : buttonTrialUnlimited;
  if (!b) return;
  SetActive(b->gameObject(), true);
  engine::Transform* t = b->transform();
  // The button is active from the start but has no size; the tween makes it visible, and OutBack
  // carries it slightly past full size before it settles.
  t->SetLocalScale(glm::vec3(0.0f));
  Track(engine::Tweens::Scale(t, glm::vec3(1.0f), 1.0f).SetEase(engine::Ease::OutBack).SetRealtime(true));
}

void TitleController::OnClickTrialButton(bool shotSupport) {
  if (!Accepts()) return;
  PlayButtonSE();
  OpenTrialPanel(shotSupport);
}

// Opens the panel for one offer. It counts as open at once, which stops RewardOffers, but its
// buttons are ignored until the frame has finished growing: 0.1 s delay plus 0.5 s, so about 0.6 s
// after the call.
void TitleController::OpenTrialPanel(bool shotSupport) {
  if (!canvGpTrialPanel || !rectTrialFrame) return;
  HideTrialButtons();
  trialPanelOpen_ = true;
  trialPanelReady_ = false;
  // This must be set before DrawHelpVideoStandIn below, which reads it to choose the picture, and
  // the Watch and No Thanks handlers later read it to know which offer was answered.
  trialPanelShotSupport_ = shotSupport;
  isTrialShotSupport = shotSupport;
  helpVideoTime_ = 0.0f;
  AppManager* app = App();
  auto loc = [app](const char* key) { return app ? app->GetLocalizedStr(key) : std::string(key); };
  SetText(textTrialTitle, loc(shotSupport ? "Title_TrialShotSupport" : "Title_TrialUnlimited"));
  SetText(textTrialBody, loc(shotSupport ? "Title_TrialShotSupportBody" : "Title_TrialUnlimitedBody"));
  DrawHelpVideoStandIn(0.0f);

  engine::GameObject* panel = canvGpTrialPanel->gameObject();
  SetActive(panel, true);
  canvGpTrialPanel->SetAlpha(0.0f);
  engine::Ref<UiGroup> group(canvGpTrialPanel);
  Track(engine::Tweens::Value(0.0f, 1.0f, 0.25f, [group](float a) {
                      if (UiGroup* g = group.Get()) g->SetAlpha(a);
                    }, this).SetRealtime(true));
  // The frame scales around its pivot, so a centred pivot makes it grow from the middle.
  // CloseTrialPanel moves the pivot, which is why it is set again on each opening.
  if (auto* rt = rectTrialFrame->GetComponent<engine::RectTransform>()) SetPivotKeepPosition(rt, {0.5f, 0.5f});
  engine::Transform* frame = rectTrialFrame->transform();
  frame->SetLocalScale(glm::vec3(0.0f));
  engine::Ref<TitleController> self(this);
  Track(engine::Tweens::Scale(frame, glm::vec3(1.0f), 0.5f)
                        .SetDelay(0.1f)
                        .SetEase(engine::Ease::OutBack)
                        .SetRealtime(true)
                        .OnComplete([self] {
                          if (TitleController* t = self.Get()) t->trialPanelReady_ = true;
                        }));
  PrepareHelpVideo(shotSupport);
}

void TitleController::OnClickTrialWatch() {
  DataManager* dm = DM();
  AdsManager* ads = services.ads.Get();
  // CloseTrialPanel clears the ready flag straight away, so a second press while the panel is
  // fading out ends here.
  if (!trialPanelReady_ || !dm || !ads) return;
  PlayButtonSE();
  // A copy is kept because the video's callback runs later, when the member may already describe
  // another offer.
  const bool ss = trialPanelShotSupport_;
  if (ss) {
    dm->SetAndSaveRwdPanelShotSupportYMDandStep(true);
  } else {
    dm->SetAndSaveRwdPanelUnlimited1SRYMDandStep(true);
  }
  // Closing with true keeps the fade's end from bringing the offer's button back; if no video
  // starts, the branch below does that itself.
  CloseTrialPanel(true);
  engine::Ref<TitleController> self(this);
  if (!ads->ShowReward([self, ss](bool rewarded) {
        if (TitleController* t = self.Get()) t->OnTrialVideoEnded(ss, rewarded);
      })) {
    // No network could show it: the offer stays on its button.
    ads->ShowNotReadyVideoMessage();
    ShowTrialButton(ss);
  }
}

// The trial's wait time is set whether or not the player earned the reward, so breaking off a
// video also counts as using the offer. The boost itself and the used-video count depend on the
// reward.
void TitleController::OnTrialVideoEnded(bool shotSupport, bool rewarded) {
  DataManager* dm = DM();
  if (!dm) return;
  if (shotSupport) {
    dm->SetRwdShotSupportTrialWaitTime();
  } else {
    dm->SetRwdUnlimited1SRTrialWaitTime();
  }
  if (rewarded) {
    if (shotSupport) {
      dm->SetShotSupportMin(30);
    } else {
      dm->SetNoTicketMin(30);
    }
    dm->PlusAndSaveKeyNumRewardedAdsUsed();
    // The message comes half a second later. The lambda copies the data handle and resolves it
    // when it runs, so the message is skipped if the data manager is gone by then.
    Invoke(0.5f, [shotSupport, data = services.data] {
      if (DataManager* d = data.Get()) {
        if (shotSupport) {
          d->ShowGetMsgShotSupportTrial();
        } else {
          d->ShowGetMsgUnlimited1SRTrial();
        }
      }
    }, true);
  }
  // Outside the reward branch on purpose: the wait time set above has to be saved in both cases.
  dm->SavePlayerData();
}

// Declining passes false to the same date-and-step call that Watch makes with true, and closes
// with false, so the offer returns as a button once the panel has faded.
void TitleController::OnClickTrialNoThanks() {
  DataManager* dm = DM();
  if (!trialPanelReady_ || !dm) return;
  PlayButtonSE(true);
  if (trialPanelShotSupport_) {
    dm->SetAndSaveRwdPanelShotSupportYMDandStep(false);
  } else {
    dm->SetAndSaveRwdPanelUnlimited1SRYMDandStep(false);
  }
  CloseTrialPanel(false);
}

// Shrinks the frame over 0.35 s while the group waits 0.2 s and then fades for 0.2 s. The panel is
// switched off and stops counting as open only at the end of the fade, about 0.4 s in, after the
// shrinking is done.
void TitleController::CloseTrialPanel(bool watched) {
  if (!canvGpTrialPanel || !rectTrialFrame) return;
  trialPanelReady_ = false;
  // With the pivot up and to the right of the centre, the frame shrinks towards that point instead
  // of its middle.
  if (auto* rt = rectTrialFrame->GetComponent<engine::RectTransform>()) SetPivotKeepPosition(rt, {0.78f, 0.6f});
  Track(engine::Tweens::Scale(rectTrialFrame->transform(), glm::vec3(0.0f), 0.35f).SetRealtime(true));
  engine::Ref<UiGroup> group(canvGpTrialPanel);
  engine::Ref<TitleController> self(this);
  const bool ss = trialPanelShotSupport_;
  Track(engine::Tweens::Value(1.0f, 0.0f, 0.2f, [group](float a) {
                      if (UiGroup* g = group.Get()) g->SetAlpha(a);
                    }, this)
                        .SetDelay(0.2f)
                        .SetRealtime(true)
                        .OnComplete([self, watched, ss] {
                          TitleController* t = self.Get();
                          if (!t) return;
                          SetActive(t->canvGpTrialPanel->gameObject(), false);
                          t->trialPanelOpen_ = false;
                          // After Watch the video's outcome decides what follows. After No Thanks
                          // the button grows back with a 0.2 s delay and 0.3 s of scaling, so it
                          // is at full size about 0.9 s after the press.
                          if (watched) return;
                          UiButton* b = ss ? t->buttonTrialShotSupport : t->buttonTrialUnlimited;
                          if (!b) return;
                          SetActive(b->gameObject(), true);
                          b->transform()->SetLocalScale(glm::vec3(0.0f));
                          t->Track(engine::Tweens::Scale(b->transform(), glm::vec3(1.0f), 0.3f)
                                                   .SetDelay(0.2f)
                                                   .SetEase(engine::Ease::OutBack)
                                                   .SetRealtime(true));
                        }));
}

// ---- help video -------------------------------------------------------------------------------

std::string TitleController::HelpVideoFileName(bool shotSupport) {
  // The same name serves the cache and the download address, so the files on the server must be
  // called exactly this.
  return shotSupport ? "rewardPanel_ShotSupport.mp4" : "rewardPanel_Unlimited1SR.mp4";
}

std::string TitleController::HelpVideoCachePath(bool shotSupport) {
  return CacheFileManager(CacheHelpVideosFolder).PathOf(HelpVideoFileName(shotSupport)).string();
}

std::string TitleController::HelpVideoURL(const std::string& appServerURL, bool shotSupport) {
  std::string url = appServerURL;
  // A slash is added only where one is lacking: "base" and "base/" both give "base/videoHelp/"
  // plus the file name. An empty base stays empty, giving a relative path with no leading slash.
  if (!url.empty() && url.back() != '/') url += '/';
  return url + URLHelpVideoDir + "/" + HelpVideoFileName(shotSupport);
}

void TitleController::PrepareHelpVideo(bool shotSupport) {
  CacheFileManager cache(CacheHelpVideosFolder);
  const std::string file = HelpVideoFileName(shotSupport);
  if (cache.Exists(file)) {
    // A cached video is reported before this method returns, so onHelpVideoReady has to be set
    // before the panel opens to hear of it.
    if (onHelpVideoReady) onHelpVideoReady(true);
    return;
  }
  if (helpVideoDownload_ != engine::kNoRequest) return;  // one download at a time
  DataManager* dm = DM();
  const std::string url = HelpVideoURL(dm ? dm->AppSVURL : std::string(), shotSupport);
  const auto path = cache.PathOf(file);
  const auto part = cache.DownloadPathOf(file);
  // The error_code form of remove does not throw, and a file that is not there is no error, so the
  // usual case of no leftover passes quietly.
  std::error_code ec;
  std::filesystem::remove(part, ec);  // left over from a run that ended mid-download
  KLOG_INFO("title", "downloading {}", url);
  engine::Ref<TitleController> self(this);
  helpVideoDownload_ = engine::HttpClient::Instance().Download(
      url, part.string(), std::chrono::milliseconds(static_cast<long>(kHelpVideoTimeoutSeconds * 1000.0f)),
      [self, url, path, part](const engine::HttpResponse& r) {
        // The controller may be gone when the download ends. The file is still moved or deleted,
        // which is why the address and both paths are captured by value; only the steps that need
        // the controller check t.
        TitleController* t = self.Get();
        if (t) t->helpVideoDownload_ = engine::kNoRequest;
        std::error_code e;
        bool ok = r.ok();
        if (!ok) {
          KLOG_ERROR("title", "download of {} failed: status {} {}{}", url, r.status, r.error,
                     r.timedOut ? " (timed out)" : "");
        } else {
          // The cache check above looks for the final name alone, so the file gets that name only
          // after a complete download.
          std::filesystem::rename(part, path, e);
          if (e) {
            KLOG_ERROR("title", "cannot move {} to {}: {}", part.string(), path.string(), e.message());
            ok = false;
          }
        }
        // Covers a failed download and a failed move alike, so neither leaves a partial file
        // behind.
        if (!ok) std::filesystem::remove(part, e);
        // Runs last, with the download id already reset and the file in its final state, so the
        // handler may call PrepareHelpVideo again.
        if (t && t->onHelpVideoReady) t->onHelpVideoReady(ok);
      });
}

// The desktop has no video player: the panel shows a short looping picture of the boost
// instead — the aim guide leading the ball to the cup, or a missed first shot taken back.
void TitleController::DrawHelpVideoStandIn(float dt) {
  if (!objHelpVideoArea) return;
  // The argument is the time passed since the last drawing, added to a running total.
  // OpenTrialPanel resets the total and passes 0 to draw the first picture.
  helpVideoTime_ += dt;
  engine::Transform* area = objHelpVideoArea->transform();
  engine::Transform* ball = area->Find("Ball");
  engine::Transform* aim = area->Find("Aim");
  engine::Transform* rewind = area->Find("Rewind");
  if (!ball) return;
  const glm::vec3 tee{-260.0f, -90.0f, 0.0f}, cup{250.0f, 70.0f, 0.0f}, miss{300.0f, -40.0f, 0.0f};
  // Starts fast and slows down like a rolling ball: half of the time (0.5) already gives 0.75 of
  // the way.
  auto ease = [](float p) { return 1.0f - (1.0f - p) * (1.0f - p); };
  const bool ss = trialPanelShotSupport_;
  const float cycle = 3.2f;
  // The picture repeats every 3.2 s; a total of 7.0 s, for example, is drawn as 0.6 s into the
  // third round.
  const float t = std::fmod(helpVideoTime_, cycle);
  glm::vec3 pos = tee;
  bool rewinding = false;
  if (ss) {
    // The ball rests on the tee until 0.6 s, rolls for 1.8 s and stays in the cup until the cycle
    // ends. At 1.5 s, p is 0.5 and the eased value 0.75, which puts it at x = -260 + 0.75 * 510 =
    // 122.5 and y = 30.
    if (t > 0.6f && t < 2.4f) pos = glm::mix(tee, cup, ease((t - 0.6f) / 1.8f));
    if (t >= 2.4f) pos = cup;
  } else {
    // Four stages: the miss until 1.1 s, the way back until 1.6 s, the second shot until 2.8 s,
    // then rest in the cup. The way back is not eased, so it moves evenly: at 1.35 s the ball is
    // exactly halfway, at x = 20, y = -65.
    if (t < 1.1f) {
      pos = glm::mix(tee, miss, ease(t / 1.1f));
    } else if (t < 1.6f) {
      pos = glm::mix(miss, tee, (t - 1.1f) / 0.5f);
      rewinding = true;
    } else if (t < 2.8f) {
      pos = glm::mix(tee, cup, ease((t - 1.6f) / 1.2f));
    } else {
      pos = cup;
    }
  }
  if (auto* rt = ball->gameObject()->GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition({pos.x, pos.y});
  // The guide belongs to the shot-support picture only and disappears when the ball reaches the
  // cup.
  if (aim) aim->gameObject()->SetActive(ss && t < 2.4f);
  // The rewind sign appears 0.1 s before the ball starts back and stays 0.2 s after it has
  // returned, so it can be seen longer than the half-second move.
  if (rewind) rewind->gameObject()->SetActive(!ss && (rewinding || (t >= 1.0f && t < 1.8f)));
}

}  // namespace kelvo
