/*
 * Fills a grid with one cell per ball, lets the player pick one and saves the pick at once.
 * DoStartDialog throws away the old cells, so the next Draw builds new ones, sets their state from
 * the player data and the tournament's ball list, places them and hands the selected one to the
 * scrolling. A press travels from the cell through its callback to OnClickBallCellButton, which
 * stores the number and closes the dialog. cellbtnSelected points to one of the cells and must be
 * cleared whenever they are destroyed.
 */
#include "game/dialogs/BallSelectDialogController.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/ads/AdsManager.h"
#include "game/audio/SoundManager.h"
#include "game/data/DataManager.h"
#include "game/dialogs/BallSelectCellButton.h"
#include "game/ui/UiGroup.h"
#include "game/dialogs/DialogHelpers.h"

namespace kelvo {

using namespace dialog_util;

std::string BallSelectDialogController::ThumbName(int32_t ballNumber) { return fmt::format("ball_th_{:02}", ballNumber); }

// Reads a comma-separated list, dropping spaces around items, repeats and whatever is not entirely
// a number: "1, 3,x,,3" gives 1 and 3.
std::set<int32_t> BallSelectDialogController::ParseUsableBalls(const std::string& list) {
  std::set<int32_t> balls;
  size_t start = 0;
  // The start may equal the size, which gives one last empty item after a trailing comma or for an
  // empty list; it is dropped below.
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string_view item(list.data() + start, end - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    int32_t n = 0;
    auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
    // The whole item has to be consumed, so "7a" is left out instead of being read as 7.
    if (!item.empty() && ec == std::errc() && p == item.data() + item.size()) balls.insert(n);
    start = end + 1;
  }
  return balls;
}

// A full set reads "100 %" without a decimal, and other counts get one: 13 of 40 balls would read
// "32.5 %".
std::string BallSelectDialogController::RateText(int32_t owned) {
  if (owned >= NumOfBalls) return "100 %";
  return fmt::format("{:.1f} %", static_cast<double>(owned) / NumOfBalls * 100.0);
}

void BallSelectDialogController::DoStartDialog() {
  isShown = false;
  for (BallSelectCellButton* c : cells_) engine::GameObject::Destroy(c->gameObject());
  cells_.clear();
  cellbtnSelected = nullptr;
  if (buttonClose) buttonClose->onClick = [this] { OnClickClose(); };
}

void BallSelectDialogController::Draw() {
  DataManager* dm = services.data.Get();
  if (!dm) {
    KLOG_ERROR("ballselect", "no player data to show");
    return;
  }
  const int32_t selected = dm->GetSelectedBallNumber();
  // An empty list means no restriction. A list with text but no readable number still restricts,
  // and then no ball is allowed.
  const bool restricted = !dm->sTmUsableBall.empty();
  const std::set<int32_t> allowed = ParseUsableBalls(dm->sTmUsableBall);
  // Cells are built only when their count is wrong, so a second Draw on a full grid reuses them
  // and just sets their values.
  if (static_cast<int32_t>(cells_.size()) != NumOfBalls) {
    for (BallSelectCellButton* c : cells_) engine::GameObject::Destroy(c->gameObject());
    cells_.clear();
    if (makeCell && contentCell)
      for (int32_t b = 1; b <= NumOfBalls; ++b)
        if (BallSelectCellButton* c = makeCell(contentCell)) cells_.push_back(c);
  }
  engine::Ref<BallSelectDialogController> self(this);
  auto onClick = [self](int32_t ball) {
    if (BallSelectDialogController* d = self.Get()) d->OnClickBallCellButton(ball);
  };
  int32_t owned = 0;
  cellbtnSelected = nullptr;
  for (size_t i = 0; i < cells_.size(); ++i) {
    // Ball numbers start at 1 and follow the cell's position in the grid.
    const int32_t b = static_cast<int32_t>(i) + 1;
    const bool locked = dm->IsLockedBallNumber(b);
    cells_[i]->gameObject()->name = fmt::format("Ball{:02}", b);  // scripts tap a ball by its name
    if (!locked) ++owned;
    auto thumb = spriteAtlasBallThumbs ? spriteAtlasBallThumbs(ThumbName(b)) : nullptr;
    cells_[i]->SetValues(b, std::move(thumb), locked, b == selected, restricted && !allowed.contains(b), onClick);
    if (b == selected) cellbtnSelected = cells_[i];
  }
  // The loop above counted only balls that have a cell. When the grid is incomplete, the owned
  // balls are counted again from the player data so that the rate stays right.
  if (cells_.size() != static_cast<size_t>(NumOfBalls)) {
    owned = 0;
    for (int32_t b = 1; b <= NumOfBalls; ++b)
      if (!dm->IsLockedBallNumber(b)) ++owned;
  }
  if (textCorrectionRate) textCorrectionRate->SetText(RateText(owned));
  LayOut();
  // Without a selected cell the first one is the target, and with no cells at all the scrolling
  // starts with null.
  BallSelectCellButton* target = cellbtnSelected ? cellbtnSelected : (cells_.empty() ? nullptr : cells_.front());
  scroll_.view = rectScrollView;
  scroll_.content = contentCell;
  scroll_.Begin(target ? target->gameObject()->GetComponent<engine::RectTransform>() : nullptr);
}

void BallSelectDialogController::LayOut() {
  if (!contentCell) return;
  const int32_t n = static_cast<int32_t>(cells_.size());
  // Rounds up so that a part-filled last row gets its height: 10 cells in 4 columns make (10 + 3)
  // / 4 = 3 rows.
  const int32_t rows = (n + columns - 1) / std::max(1, columns);
  const float padding = cellSize.y * 0.1f;
  contentCell->SetSizeDelta({contentCell->sizeDelta.x, rows * cellSize.y + 2 * padding});
  // Half of the width left over by the columns, which centres the grid.
  const float left = (contentCell->rect().width - columns * cellSize.x) * 0.5f;
  for (int32_t i = 0; i < n; ++i) {
    auto* rt = cells_[i]->gameObject()->GetComponent<engine::RectTransform>();
    if (!rt) continue;
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0.5f, 0.5f});
    // Measured from the top left corner to the cell's centre. With 4 columns, index 5 is column 1,
    // row 1, so its centre is 1.5 cells right of left and 1.5 cells below the padding.
    rt->SetAnchoredPosition({left + (i % columns + 0.5f) * cellSize.x, -(padding + (i / columns + 0.5f) * cellSize.y)});
  }
}

void BallSelectDialogController::Update() { scroll_.Tick(isShown); }

void BallSelectDialogController::DoDialogShown() {
  isShown = true;
  services.ShowBanner();
}

void BallSelectDialogController::OnClickBallCellButton(int32_t ballNumber) {
  DataManager* dm = services.data.Get();
  if (!IsInputOn() || !dm) return;
  services.PlaySE(SEID::ButtonOn);
  // The pressed cell has already framed itself, so only the earlier one needs its frame removed;
  // pressing the same ball again skips this.
  if (cellbtnSelected && cellbtnSelected->ballNumber != ballNumber) cellbtnSelected->Unselect();
  for (BallSelectCellButton* c : cells_)
    if (c->ballNumber == ballNumber) cellbtnSelected = c;
  // The number is set before the save so that the stored data includes the new choice.
  dm->SetBallNumber(ballNumber);
  dm->SavePlayerData();
  KLOG_INFO("ballselect", "ball {} chosen", ballNumber);
  HideDialog();
}

void BallSelectDialogController::OnClickClose() {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonBack);
  HideDialog();
}

}  // namespace kelvo
