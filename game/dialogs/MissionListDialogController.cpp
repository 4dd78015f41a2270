/*
 * Shows the data manager's missions in the scene's cells and turns a press into the mission to
 * play. Draw works from the manager's request state (0 waiting, 1 answered, negative failed) and
 * its list, so a reply only has to call Draw again. While the dialog is open, its own reply
 * callback stands in for the opener's, and OnDestroy puts the opener's back.
 */
#include "game/dialogs/MissionListDialogController.h"

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/ads/AdsManager.h"
#include "game/audio/SoundManager.h"
#include "game/base/AppManagerPorts.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/dialogs/BallSelectDialogController.h"
#include "game/ui/UiGroup.h"
#include "game/dialogs/DialogHelpers.h"

namespace kelvo {

using namespace dialog_util;

// Tests for a difference and not for a later day, since weekday numbers start over each week.
bool MissionListDialogController::IsRefreshShown(int32_t weekNumberForMission, int32_t today) {
  return weekNumberForMission != today;
}

void MissionListDialogController::DoStartDialog() {
  AppPorts::Get().SetFlagGoGame(false);
  if (DataManager* dm = services.data.Get()) dm->flagGoGame = false;
  if (buttonRefresh) buttonRefresh->onClick = [this] { OnClickRefresh(); };
  if (buttonClose) buttonClose->onClick = [this] { OnClickClose(); };
  if (DataManager* dm = services.data.Get()) {
    // The opener's callback must be saved first, because ReplyCallback copies openerCallback_ into
    // the function it returns.
    openerCallback_ = dm->callbackRequestMissionData;
    dm->callbackRequestMissionData = ReplyCallback();
  }
}

// A reply that arrives while the dialog is open redraws it and still reaches the opener (the
// title's mission count).
std::function<void()> MissionListDialogController::ReplyCallback() {
  // The opener's callback is captured by value and the dialog by checked reference. A reply that
  // arrives after the dialog is gone therefore still reaches the opener and only skips the redraw.
  engine::Ref<MissionListDialogController> self(this);
  auto opener = openerCallback_;
  return [self, opener] {
    if (opener) opener();
    if (MissionListDialogController* d = self.Get()) d->Draw();
  };
}

void MissionListDialogController::Draw() {
  DataManager* dm = services.data.Get();
  if (!dm) return;
  const auto& list = dm->GetMissionDataList();
  engine::Ref<MissionListDialogController> self(this);
  for (size_t i = 0; i < cells.size(); ++i) {
    Cell& c = cells[i];
    // The list alone is not enough: during a refresh the state is 0, so the cells stay hidden even
    // if the list still holds missions.
    const bool shown = i < list.size() && dm->flagRequestedMissionData == 1;
    SetActive(c.root, shown);
    if (!shown) {
      c.mid = 0;
      continue;
    }
    const MissionData& m = list[i];
    c.mid = m.mid;
    if (c.root) c.root->name = fmt::format("Mission{}", i + 1);  // scripts tap a cell by its place
    SetText(c.textNumber, fmt::format("#{}", m.mid));
    SetText(c.textLevel, FormatLocalized(Loc("Lv_X"), {std::to_string(m.lv)}));
    SetText(c.textStrokes, FormatLocalized(Loc("MissionList_Strokes"), {std::to_string(m.strks)}));
    SetText(c.textBall, m.ball > 0 ? FormatLocalized(Loc("MissionList_Ball"), {std::to_string(m.ball)})
                                   : Loc("MissionList_AnyBall"));
    SetText(c.textReward, fmt::format("x {}", m.reward));
    std::shared_ptr<engine::Sprite> thumb;
    // The picture stays empty when no ball is prescribed, and also when the lookup finds none for
    // a prescribed ball. In both cases the any-ball text takes its place.
    if (m.ball > 0 && spriteAtlasBallThumbs) thumb = spriteAtlasBallThumbs(BallSelectDialogController::ThumbName(m.ball));
    if (c.imgBall) {
      SetActive(c.imgBall->gameObject(), thumb != nullptr);
      if (thumb) c.imgBall->SetSprite(thumb);
    }
    if (c.textAnyBall) SetActive(c.textAnyBall->gameObject(), thumb == nullptr);
    // A cleared mission cannot be played again for its reward.
    SetActive(c.objCleared, m.isCleared);
    if (c.buttonPlay) {
      SetActive(c.buttonPlay->gameObject(), !m.isCleared);
      // The handler keeps the ID and not the reference m, because a later reply may change the
      // list. OnClickMission looks the mission up again by that ID.
      const int32_t mid = m.mid;
      c.buttonPlay->onClick = [self, mid] {
        if (MissionListDialogController* d = self.Get()) d->OnClickMission(mid);
      };
    }
  }
  std::string notice;
  // The request state is tested before the list, so an empty list counts as "no missions" only
  // once a request has been answered.
  if (dm->flagRequestedMissionData == 0) {
    notice = "...";
  } else if (dm->flagRequestedMissionData < 0) {
    notice = Loc("MissionList_Error");
  } else if (list.empty()) {
    notice = Loc("MissionList_None");
  } else if (list.size() < NumOfCells) {
    notice = Loc("MissionList_Few");
  }
  SetText(textNotice, notice);
  if (textNotice) SetActive(textNotice->gameObject(), !notice.empty());
  SetText(textCount, dm->flagRequestedMissionData == 1 ? dm->GetMissionCountInfo() : std::string());
  if (buttonRefresh)
    SetActive(buttonRefresh->gameObject(),
              IsRefreshShown(dm->weekNumberForMission, engine::Clock::Today().DayOfWeek()));
}

void MissionListDialogController::OnClickMission(int32_t mid) {
  DataManager* dm = services.data.Get();
  if (!IsInputOn() || !dm) return;
  const MissionData* m = dm->GetMissionData(mid);
  // Checked again at the press, since the mission may have gone or been cleared after its cell was
  // drawn.
  if (!m || m->isCleared) return;
  services.PlaySE(SEID::ButtonOn);
  dm->currentMissionID = m->mid;
  // A prescribed ball that is still locked is not selected: the player's present ball stays, and
  // the mission is chosen all the same.
  if (m->ball > 0 && !dm->IsLockedBallNumber(m->ball)) {
    dm->SetBallNumber(m->ball);
    dm->SavePlayerData();
  }
  dm->currentHoleNumber = m->lv;
  // The other mode flags are cleared, so that none left from earlier play stays set beside the
  // mission ID.
  dm->isCourse = false;
  dm->isTournament = false;
  dm->isPastTM = false;
  dm->flagGoGame = true;
  AppPorts::Get().SetFlagGoGame(true);
  AppPorts::Get().SetCurrentLevel(m->lv);
  services.LogEventLevelStart(m->lv);
  KLOG_INFO("missions", "mission {} chosen: level {} in {} strokes", m->mid, m->lv, m->strks);
  HideDialog();
}

void MissionListDialogController::OnClickRefresh() {
  DataManager* dm = services.data.Get();
  if (!IsInputOn() || !dm) return;
  services.PlaySE(SEID::ButtonOn);
  // Set before the request, so an answer that arrives during the call is not overwritten. If none
  // has come by then, the Draw below hides the cells and shows "...".
  dm->flagRequestedMissionData = 0;
  dm->RequestMissionData(ReplyCallback(), true, true);
  Draw();
}

void MissionListDialogController::OnClickClose() {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonBack);
  HideDialog();
}

void MissionListDialogController::OnDestroy() {
  // The opener gets its own callback back (the title keeps counting; none in the hole).
  if (DataManager* dm = services.data.Get()) dm->callbackRequestMissionData = openerCallback_;
  DialogBaseController::OnDestroy();
}

}  // namespace kelvo
