/*
 * Shows the achievement steps as a column of cells and pays out tickets for the ones reached.
 * DoStartDialog makes the cells once and wires their buttons; Draw then fills each cell from the
 * achievement manager and sets up the scrolling. The step stored in a cell while it is drawn is
 * the one a later claim is checked against. A claim works the progress out again, flags the step,
 * adds the tickets and saves, and the cell stays locked until a delayed redraw.
 */
#include "game/dialogs/AchievementDialogController.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/SoundManager.h"
#include "game/core/AppManager.h"
#include "game/data/AchievementManager.h"
#include "game/data/DataManager.h"
#include "game/ui/UiGroup.h"
#include "game/dialogs/DialogHelpers.h"

namespace kelvo {

using namespace dialog_util;

// Can still return null when neither source is set, so callers test the result before using it.
AchievementManager* AchievementDialogController::Manager() const {
  if (achiveMng) return achiveMng;
  return services.app ? services.app->achiveMng : nullptr;
}

std::string AchievementDialogController::ProgressText(int32_t number, int32_t value, int32_t endVal,
                                                      const std::string& unit) {
  // For ladder 3, a value of MaxVal or more is replaced by dashes, and only the target keeps its
  // unit. Elsewhere both numbers carry it: value 5, target 20 and unit "m" give "5m / 20m".
  if (number == 3 && value >= AchievementManager::MaxVal) return fmt::format("--- / {}{}", endVal, unit);
  return fmt::format("{}{} / {}{}", value, unit, endVal, unit);
}

void AchievementDialogController::DoStartDialog() {
  if (buttonClose) buttonClose->onClick = [this] { OnClickClose(); };
  AchievementManager* mng = Manager();
  if (!mng || !makeCell || !contentCell) return;
  // Cells from an earlier start are kept and only their buttons are wired again below.
  if (cells_.empty()) {
    for (int32_t number : mng->GetAchievementKeys()) {
      Cell c = makeCell(contentCell);
      c.number = number;
      if (c.root) c.root->name = fmt::format("Achievement{}", number);  // scripts tap a cell by number
      cells_.push_back(c);
    }
    // One column from the top; the content is as tall as its cells.
    const float pad = 16.0f;
    // With three cells of 220 and a pad of 16 the content is 3 * 220 + 32 = 692 tall.
    contentCell->SetSizeDelta({contentCell->sizeDelta.x, cells_.size() * cellHeight + 2 * pad});
    for (size_t i = 0; i < cells_.size(); ++i) {
      auto* rt = cells_[i].root ? cells_[i].root->GetComponent<engine::RectTransform>() : nullptr;
      if (!rt) continue;
      rt->SetAnchors({0.5f, 1}, {0.5f, 1});
      rt->SetPivot({0.5f, 0.5f});
      // The anchor is the top edge and the pivot the cell's centre, hence the half cell and the
      // minus sign: at height 220 the first centre lies at -126 and the second at -346.
      rt->SetAnchoredPosition({0.0f, -(pad + (i + 0.5f) * cellHeight)});
    }
  }
  // The claim handlers hold a reference that is tested on use, and the ladder number rather than a
  // pointer to the cell, so a call after the dialog is gone does nothing.
  engine::Ref<AchievementDialogController> self(this);
  for (Cell& c : cells_) {
    if (!c.buttonClaim) continue;
    const int32_t number = c.number;
    c.buttonClaim->onClick = [self, number] {
      if (AchievementDialogController* d = self.Get()) d->OnClickClaim(number);
    };
  }
}

void AchievementDialogController::Draw() {
  for (Cell& c : cells_) DrawCell(c);
  DrawTickets();
  // The list opens at its first ladder.
  scroll_.view = rectScrollView;
  scroll_.content = contentCell;
  scroll_.Begin(nullptr);
}

void AchievementDialogController::DrawTickets() {
  if (DataManager* dm = services.data.Get()) SetText(textTickets, dm->GetNumOfTicketsFormattedString());
}

// The pointer leads into cells_, so it must not be kept across a change to that vector. Null when
// no cell has the number.
AchievementDialogController::Cell* AchievementDialogController::CellOf(int32_t number) {
  for (Cell& c : cells_)
    if (c.number == number) return &c;
  return nullptr;
}

void AchievementDialogController::DrawCell(Cell& c) {
  AchievementManager* mng = Manager();
  if (!mng) return;
  int32_t step = 0, startVal = 0, endVal = 0, reward = 0;
  std::string name, unit;
  // The call returns the progress as a rate and fills the other arguments by reference. A rate of
  // 1 or more means the step's target is reached.
  const float rate = mng->CallGetRateFunction(c.number, step, startVal, endVal, reward, name, unit);
  c.step = step;
  const auto it = mng->dicAchievementItems.find(c.number);
  // A ladder missing from the table counts as 0 steps; find does not add an entry for it.
  const int32_t steps = it == mng->dicAchievementItems.end() ? 0 : static_cast<int32_t>(it->second.targetValues.size());
  const bool complete = mng->IsCompletedAchievement(c.number, step);
  SetText(c.textName, Loc(name));
  SetText(c.textStep, FormatLocalized(Loc("Achievement_Step"), {std::to_string(step), std::to_string(steps)}));
  const int32_t value = mng->MeasuredValue(c.number);
  SetText(c.textProgress, complete ? Loc("Achievement_Complete") : ProgressText(c.number, value, endVal, unit));
  SetText(c.textReward, fmt::format("x {}", reward));
  // The rate can pass 1 when the value is beyond the target, so it is clamped for the bar. A
  // completed ladder shows a full bar whatever the rate.
  if (c.imgBar) c.imgBar->fillAmount = complete ? 1.0f : std::clamp(rate, 0.0f, 1.0f);
  const bool claimable = !complete && rate >= 1.0f;
  if (c.buttonClaim) {
    SetActive(c.buttonClaim->gameObject(), claimable);
    c.buttonClaim->interactable = claimable;
  }
  SetActive(c.objComplete, complete);
  if (c.textReward) SetActive(c.textReward->gameObject(), !complete);
  // Redrawing is what releases the lock set by a claim.
  c.locked = false;
}

void AchievementDialogController::OnClickClaim(int32_t number) {
  Cell* c = CellOf(number);
  AchievementManager* mng = Manager();
  DataManager* dm = services.data.Get();
  // A second tap while the first is handled grants nothing.
  if (!IsInputOn() || !c || c->locked || !mng || !dm) return;
  const auto it = mng->dicAchievementItems.find(number);
  // Steps count from 1 while targetValues counts from 0, so step 1 reads element 0. This check
  // keeps the index below within the vector.
  if (it == mng->dicAchievementItems.end() || c->step < 1 ||
      c->step > static_cast<int32_t>(it->second.targetValues.size()))
    return;
  if (AppManager* app = services.app.Get())
    app->LogEventUnlockAchievement(fmt::format("{}_{}", number, it->second.targetValues[size_t(c->step - 1)]));
  // Only a reached step is paid, whatever called this.
  int32_t step = 0, startVal = 0, endVal = 0, shownReward = 0;
  std::string name, unit;
  // The progress is worked out afresh, and a step that differs from the one on the cell is
  // refused, so the player is paid for the step that was shown.
  if (mng->CallGetRateFunction(number, step, startVal, endVal, shownReward, name, unit) < 1.0f || step != c->step)
    return;
  const int32_t reward = mng->GetNumOfRewards(number, c->step);
  if (reward <= 0) return;
  // Locked only once every check has passed, because the early returns above schedule no redraw
  // that would unlock the cell.
  c->locked = true;
  if (c->buttonClaim) c->buttonClaim->interactable = false;
  services.PlaySE(SEID::ButtonOn);
  // The flag and the tickets are both set before the single save, so the stored data cannot hold
  // one without the other.
  dm->SetRecievedAchievementFlag(number, c->step);
  dm->AddTicketFree(reward);
  dm->SavePlayerData();
  DrawTickets();
  KLOG_INFO("achievements", "achievement {} step {} claimed: {} tickets", number, c->step, reward);
  engine::Ref<AchievementDialogController> self(this);
  // The cell is looked up again by number when the delay ends, and nothing happens if the dialog
  // has gone by then.
  Invoke(kNextStepDelay, [self, number] {
    AchievementDialogController* d = self.Get();
    if (!d) return;
    if (Cell* cell = d->CellOf(number)) d->DrawCell(*cell);
  });
}

void AchievementDialogController::OnClickClose() {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonBack);
  HideDialog();
}

}  // namespace kelvo
