/*
 * Builds one page of level buttons from the player's record, scrolls to the current level and
 * turns a press into the level to play. DoStartDialog clears the go flags and the old buttons, and
 * Draw then builds the page through BuildPage. The page number lives in the data manager, so a
 * page turn must store it there before it draws. A chosen level is written to both the data
 * manager and AppPorts, and their go flags are set and cleared together.
 */
#include "game/dialogs/LevelSelectDialogController.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/ads/AdsManager.h"
#include "game/audio/SoundManager.h"
#include "game/base/AppManagerPorts.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/dialogs/LevelSelectCellButton.h"
#include "game/ui/UiGroup.h"
#include "game/dialogs/DialogHelpers.h"

namespace kelvo {

using namespace dialog_util;

std::string LevelSelectDialogController::RangeText(int32_t from, int32_t to) { return fmt::format("{0} - {1}", from, to); }

// A maximum of zero or less takes the first branch, which keeps the division below from dividing
// by zero. 150 of 300 stars gives "150 (50.0%)", and 300 of 300 gives "300 (100%)".
std::string LevelSelectDialogController::StarsText(int32_t stars, int32_t maxStars) {
  if (maxStars <= 0 || stars >= maxStars) return fmt::format("{0} ({1}%)", stars, "100");
  return fmt::format("{0} ({1:.1f}%)", stars, static_cast<double>(stars) / maxStars * 100.0);
}

// The last four decimal digits go behind the point: 1231234 becomes "123.1234".
std::string LevelSelectDialogController::TotalScoreText(int32_t t) {
  if (t == 0) return "0";
  return fmt::format("{0}.{1}", t / 10000, t % 10000);
}

void LevelSelectDialogController::DoStartDialog() {
  DataManager* dm = services.data.Get();
  isShown = false;
  // Index 0 is level 1. A negative entry there switches on the pulse of its button.
  isLv1Popup = dm && dm->GetOpenFlagAndStars(0) < 0;
  // Rounds up, so a started page counts in full: 200 levels make 2 pages and 201 make 3.
  maxPage = (DataManager::finalLevel - 1) / NumOfLevelsInPage + 1;
  AppPorts::Get().SetFlagGoGame(false);
  if (dm) dm->flagGoGame = false;
  // Comes before the buttons are destroyed, because it sets the scale of the level 1 button back
  // through lvCellLv1.
  StopPulse();
  for (LevelSelectCellButton* c : cells_) engine::GameObject::Destroy(c->gameObject());
  cells_.clear();
  lvCellLv1 = nullptr;
  SetActive(objPrevButton, false);
  SetActive(objNextButton, false);
  for (UiText* t : {textTotalScore, textLevelRange, textStarsInPage, textStrokesInPage}) SetText(t, "---");
  if (buttonPrev) buttonPrev->onClick = [this] { OnClickPrevButton(); };
  if (buttonNext) buttonNext->onClick = [this] { OnClickNextButton(); };
  if (buttonClose) buttonClose->onClick = [this] { OnClickClose(); };
}

void LevelSelectDialogController::Draw() { BuildPage(); }

void LevelSelectDialogController::BuildPage() {
  DataManager* dm = services.data.Get();
  if (!dm) {
    KLOG_ERROR("levelselect", "no player data to show");
    return;
  }
  constexpr int32_t n = NumOfLevelsInPage;
  const int32_t finalLevel = DataManager::finalLevel;
  // The clamp below needs an upper bound of at least 0, so a page count not yet worked out is
  // filled in here.
  if (maxPage <= 0) maxPage = (finalLevel - 1) / n + 1;
  // A saved page outside the levels (an old or damaged record) shows the nearest real page.
  const int32_t saved = dm->GetCurrentLevelPage();
  const int32_t p = std::clamp(saved, 0, maxPage - 1);
  // The data manager takes a step and not a page number: a saved page 7 with 3 pages gives p = 2
  // and a step of -5. The page totals further down are asked for by page size alone, so the stored
  // page has to be right before them.
  if (p != saved) dm->AddCurrentLevelPage(p - saved);
  const int32_t f = p * n;
  // The level to scroll to: hole number 0 means that none is current, and the highest open level
  // stands in.
  const int32_t c = dm->currentHoleNumber != 0 ? dm->currentHoleNumber : dm->GetMaxOpenHoleNumber();

  // The buttons hold a checked reference instead of this, so a press that comes after the dialog
  // is gone does nothing.
  engine::Ref<LevelSelectDialogController> self(this);
  auto onClick = [self](int32_t hole) {
    if (LevelSelectDialogController* d = self.Get()) d->OnClickLevelCellButton(hole);
  };
  auto fill = [&](LevelSelectCellButton* cell, int32_t level) {
    // One number carries both lock state and stars: -2 is locked, any other negative value is open
    // with no stars, and from 0 up it is the star count. Levels count from 1 but entries from 0,
    // hence level - 1.
    const int32_t entry = dm->GetOpenFlagAndStars(level - 1);
    cell->gameObject()->name = fmt::format("Level{}", level);  // scripts tap a level by its name
    cell->SetValues(level, std::max(0, entry), dm->GetStrokes(level - 1), entry == -2, onClick);
  };
  // A full set of 100 buttons is refilled in place. With 250 levels, the page that starts at f =
  // 200 keeps indices 0 to 49 active and hides the rest. A page built short has fewer than 100
  // buttons, so the next draw takes the other branch and builds anew.
  if (static_cast<int32_t>(cells_.size()) == n) {
    for (int32_t i = 0; i < n; ++i) {
      cells_[i]->gameObject()->SetActive(f + i < finalLevel);
      fill(cells_[i], f + i + 1);
    }
  } else {
    for (LevelSelectCellButton* cell : cells_) engine::GameObject::Destroy(cell->gameObject());
    cells_.clear();
    if (makeCell && contentCell) {
      for (int32_t level = f + 1; level <= std::min(finalLevel, f + n); ++level) {
        LevelSelectCellButton* cell = makeCell(contentCell);
        if (!cell) break;
        cells_.push_back(cell);
        fill(cell, level);
      }
    }
  }
  LayOut();

  LevelSelectCellButton* target = CellOf(c);
  // When the current level is on another page, the scroll begins at the first button.
  if (!target && !cells_.empty()) target = cells_.front();
  scroll_.view = rectScrollView;
  scroll_.content = contentCell;
  scroll_.snapNearTop = true;
  scroll_.Begin(target ? target->gameObject()->GetComponent<engine::RectTransform>() : nullptr);

  LevelSelectCellButton* lv1 = CellOf(1);
  // Refilled buttons change their level, so the first one may now show level 101. The pulse has to
  // stop before lvCellLv1 moves on, or the old button would keep its enlarged scale.
  if (lv1 != lvCellLv1) StopPulse();
  lvCellLv1 = lv1;
  if (lvCellLv1 && isLv1Popup) {
    StartPulse();
  } else {
    StopPulse();
  }

  // For p = 1 the neighbours read "1 - 100" and "201 - 300", the latter cut at the final level.
  // The constants 99, 101 and 200 hold only for pages of 100 levels and must change with
  // NumOfLevelsInPage. On the first page this text is meaningless, but its button is hidden.
  SetText(textPrevPageRange, RangeText(p * n - 99, p * n));
  SetText(textNextPageRange, RangeText(p * n + 101, std::min(finalLevel, p * n + 200)));
  SetActive(objPrevButton, p > 0);
  SetActive(objNextButton, p < maxPage - 1);

  SetText(textLevelRange, RangeText(f + 1, std::min(finalLevel, f + n)));
  const int32_t stars = dm->GetTotalStarsInPage(n);
  // The last page may be short: with 250 levels and p = 2 it can give 750 - 600 = 150 stars
  // instead of 300.
  const int32_t maxStars = p == maxPage - 1 ? finalLevel * MaxStarsOneLevel - p * n * MaxStarsOneLevel
                                            : n * MaxStarsOneLevel;
  SetText(textStarsInPage, StarsText(stars, maxStars));
  SetText(textStrokesInPage, std::to_string(dm->GetTotalStrokesInPage(n)));
  SetText(textTotalScore, TotalScoreText(dm->GetTotalScore4()));
}

// Rows of `columns` buttons from the top of the content; the content is as tall as its rows.
void LevelSelectDialogController::LayOut() {
  if (!contentCell) return;
  int32_t shown = 0;
  for (LevelSelectCellButton* cell : cells_)
    if (cell->gameObject()->activeSelf()) ++shown;
  // Rounds up to whole rows: 7 active buttons in 5 columns need (7 + 4) / 5 = 2 rows.
  const int32_t rows = (shown + columns - 1) / std::max(1, columns);
  const float padding = cellSize.y * 0.15f;
  contentCell->SetSizeDelta({contentCell->sizeDelta.x, rows * cellSize.y + 2 * padding});
  const float width = contentCell->rect().width;
  const float left = (width - columns * cellSize.x) * 0.5f;
  // Counts active buttons only, so hidden ones take no place in the grid.
  int32_t i = 0;
  for (LevelSelectCellButton* cell : cells_) {
    auto* rt = cell->gameObject()->GetComponent<engine::RectTransform>();
    if (!rt || !cell->gameObject()->activeSelf()) continue;
    const int32_t row = i / columns, col = i % columns;
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0.5f, 0.5f});
    // The anchor is the content's top left corner, so y runs negative downwards. With a cell
    // height of 200 the padding is 30, and the first row's centre lies at -130.
    rt->SetAnchoredPosition({left + (col + 0.5f) * cellSize.x, -(padding + (row + 0.5f) * cellSize.y)});
    ++i;
  }
}

// Hidden buttons still carry numbers beyond the final level, which is why a match must also be
// active.
LevelSelectCellButton* LevelSelectDialogController::CellOf(int32_t holeNumber) const {
  for (LevelSelectCellButton* cell : cells_)
    if (cell->holeNumber == holeNumber && cell->gameObject()->activeSelf()) return cell;
  return nullptr;
}

void LevelSelectDialogController::Update() { scroll_.Tick(isShown); }

void LevelSelectDialogController::DoDialogShown() {
  isShown = true;
  services.ShowBanner();
}

void LevelSelectDialogController::StartPulse() {
  idButtonPopAnime.Cancel();
  if (!lvCellLv1) return;
  engine::Transform* t = lvCellLv1->transform();
  t->SetLocalScale(glm::vec3(1.0f));
  engine::Ref<LevelSelectDialogController> self(this);
  // The button grows to 1.1 and returns, then a delayed call starts the next round. Both steps are
  // kept in idButtonPopAnime, so one Cancel ends the cycle at whichever step it has reached.
  idButtonPopAnime = engine::Tweens::Scale(t, glm::vec3(1.1f), 0.3f)
                         .SetDelay(0.8f)
                         .SetLoops(2, engine::LoopType::PingPong)
                         .SetRealtime(true)
                         .OnComplete([self] {
                           LevelSelectDialogController* d = self.Get();
                           if (!d) return;
                           d->idButtonPopAnime = engine::Tweens::DelayedCall(1.0f, [self] {
                                                   if (LevelSelectDialogController* dd = self.Get()) dd->StartPulse();
                                                 }, d).SetRealtime(true);
                         });
}

void LevelSelectDialogController::StopPulse() {
  idButtonPopAnime.Cancel();
  idButtonPopAnime = {};
  if (lvCellLv1) lvCellLv1->transform()->SetLocalScale(glm::vec3(1.0f));
}

// The lock is not checked here: the button's own OnClick has already refused locked levels, and a
// direct caller has to do the same.
void LevelSelectDialogController::OnClickLevelCellButton(int32_t holeNumber) {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonOn);
  if (DataManager* dm = services.data.Get()) {
    dm->flagGoGame = true;
    dm->currentHoleNumber = holeNumber;
    dm->currentMissionID = 0;  // a level picked here is never played as a mission
  }
  AppPorts::Get().SetFlagGoGame(true);
  AppPorts::Get().SetCurrentLevel(holeNumber);
  services.LogEventLevelStart(holeNumber);
  KLOG_INFO("levelselect", "level {} chosen", holeNumber);
  HideDialog();
}

void LevelSelectDialogController::ChangePage(int32_t delta) {
  DataManager* dm = services.data.Get();
  if (!IsInputOn() || !dm) return;
  const int32_t p = dm->GetCurrentLevelPage() + delta;
  // A step past either end returns before anything is stored or saved.
  if (p < 0 || p > maxPage - 1) return;
  dm->AddCurrentLevelPage(delta);
  dm->SavePlayerData();
  Draw();
  services.PlaySE(SEID::Ti);
}

void LevelSelectDialogController::OnClickPrevButton() { ChangePage(-1); }
void LevelSelectDialogController::OnClickNextButton() { ChangePage(+1); }

void LevelSelectDialogController::OnClickClose() {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonBack);
  HideDialog();
}

void LevelSelectDialogController::OnDestroy() {
  // Cancels without StopPulse, whose scale reset would touch the level 1 button during teardown.
  idButtonPopAnime.Cancel();
  DialogBaseController::OnDestroy();
}

}  // namespace kelvo
