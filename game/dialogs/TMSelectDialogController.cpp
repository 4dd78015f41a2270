/*
 * Shows the past tournaments page by page and starts the one the player picks. DoStartDialog puts
 * up the connecting cover and asks the server for the list; the reply fills listPastTMKeyNumbers
 * in the DataManager, and Draw builds the cells of the saved page from it. Changing the page moves
 * that saved number and draws again. Picking a cell requests its hole and starts WaitHoleTask,
 * which watches the DataManager until the hole data is there or time runs out. While choosing_ is
 * set, further picks, page changes and closing are ignored.
 */
#include "game/dialogs/TMSelectDialogController.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/ads/AdsManager.h"
#include "game/audio/SoundManager.h"
#include "game/base/AppManagerPorts.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/data/TournamentRequests.h"
#include "game/data/TournamentRules.h"
#include "game/dialogs/DialogWidgetOps.h"
#include "game/dialogs/TournamentDialogController.h"
#include "game/net/MyWebRequest.h"
#include "game/net/WebRequestData.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

using namespace dialog_util;

// The click reports the key, not the number shown: a cell numbered 12 with key 57 passes 57. A
// best of 0 means no result and is shown as a dash.
void PastTMSelectCellButton::SetValues(int32_t n, int32_t key, int32_t bestStrokes, std::function<void(int32_t)> click) {
  number = n;
  keyNumber = key;
  callbackOnClick = std::move(click);
  SetText(textNumber, std::to_string(n));
  SetText(textBest, bestStrokes == 0 ? "-" : std::to_string(bestStrokes));
  if (button) button->onClick = [this] {
    if (callbackOnClick) callbackOnClick(keyNumber);
  };
}

std::string TMSelectDialogController::RangeText(int32_t from, int32_t to) { return fmt::format("{0} - {1}", from, to); }

void TMSelectDialogController::DoStartDialog() {
  if (buttonPrev) buttonPrev->onClick = [this] { OnClickPrevButton(); };
  if (buttonNext) buttonNext->onClick = [this] { OnClickNextButton(); };
  if (buttonClose) buttonClose->onClick = [this] { OnClickClose(); };
  DataManager* dm = services.data.Get();
  // Both go-game flags are cleared on opening, so leaving without a choice keeps them false;
  // WaitHoleTask sets them once a hole has arrived.
  if (dm) dm->flagGoGame = false;
  AppPorts::Get().SetFlagGoGame(false);
  for (PastTMSelectCellButton* c : cells_) engine::GameObject::Destroy(c->gameObject());
  cells_.clear();
  SetActive(objPrevButton, false);
  SetActive(objNextButton, false);
  SetText(textRange, "---");
  SetActive(objConnectingCover, true);
  Show(textConnecting, true);
  Show(textError, false);
  if (dm) dm->listPastTMKeyNumbers.clear();
  MyWebRequest* web = MyWebRequest::Get();
  if (!web) {
    CallbackGetPTMList(nullptr);
    return;
  }
  // The reply may come after the dialog is destroyed, so the lambda holds a Ref and checks it
  // before the call.
  engine::Ref<TMSelectDialogController> self(this);
  web->GetPTMList([self](const WebRequestData* reply) {
    if (TMSelectDialogController* d = self.Get()) d->CallbackGetPTMList(reply);
  });
}

void TMSelectDialogController::DoDialogShown() {
  isShown = true;
  services.ShowBanner();
}

// Takes the key from the first column of each row and skips rows without one. On a failed or null
// reply the cover goes up again under the error text, and nothing is drawn.
void TMSelectDialogController::CallbackGetPTMList(const WebRequestData* reply) {
  SetActive(objConnectingCover, false);
  Show(textConnecting, false);
  DataManager* dm = services.data.Get();
  if (!reply || reply->errcd != 0 || !dm) {
    SetActive(objConnectingCover, true);
    Show(textError, true);
    ShowUpdateAppMessageFor(reply, *this, services);
    return;
  }
  for (const std::string& row : reply->resultcsv)
    if (auto key = tournament::FirstColumnInt(row)) dm->listPastTMKeyNumbers.push_back(*key);
  const int32_t count = static_cast<int32_t>(dm->listPastTMKeyNumbers.size());
  // Rounds up to whole pages: 200 keys give 199 / 100 + 1 = 2, and 201 keys give 3.
  maxPage = (count - 1) / NumOfLevelsInPage + 1;
  if (count <= 0) maxPage = 1;
  Draw();
}

void TMSelectDialogController::Draw() {
  DataManager* dm = services.data.Get();
  if (!dm || dm->listPastTMKeyNumbers.empty()) return;
  const auto& keys = dm->listPastTMKeyNumbers;
  const int32_t count = static_cast<int32_t>(keys.size());
  // A saved page past the list (it got shorter) shows the last page.
  const int32_t saved = dm->GetCurrentPTMPage();
  const int32_t p = std::clamp(saved, 0, maxPage - 1);
  // The saved page is changed by a difference, not set: a saved 7 in a list of 3 pages becomes 2
  // by adding -5.
  if (p != saved) dm->AddCurrentPTMPage(p - saved);
  for (PastTMSelectCellButton* c : cells_) engine::GameObject::Destroy(c->gameObject());
  cells_.clear();
  engine::Ref<TMSelectDialogController> self(this);
  auto click = [self](int32_t key) {
    if (TMSelectDialogController* d = self.Get()) d->OnClickCell(key);
  };
  PastTMSelectCellButton* target = nullptr;
  const int32_t from = p * NumOfLevelsInPage, to = std::min(count, from + NumOfLevelsInPage);
  for (int32_t i = from; i < to && makeCell && contentCell; ++i) {
    PastTMSelectCellButton* cell = makeCell(contentCell);
    if (!cell) break;
    cell->gameObject()->name = fmt::format("PastTM{}", i + 1);
    cell->SetValues(i + 1, keys[static_cast<size_t>(i)], dm->GetPTMStrokes(keys[static_cast<size_t>(i)]), click);
    if (keys[static_cast<size_t>(i)] == dm->GetLastSelectedPTMKeyNumber()) target = cell;
    cells_.push_back(cell);
  }
  LayOut();
  // If the tournament chosen last is not on this page, the list opens at the page's first cell.
  if (!target && !cells_.empty()) target = cells_.front();
  scroll_.view = rectScrollView;
  scroll_.content = contentCell;
  scroll_.snapNearTop = true;
  scroll_.Begin(target ? target->gameObject()->GetComponent<engine::RectTransform>() : nullptr);

  // For p = 1 and 250 keys the three ranges read 1 - 100 (previous), 101 - 200 (this page) and 201
  // - 250 (next). The 100 here has to stay equal to NumOfLevelsInPage.
  SetText(textPrevPageRange, RangeText(p * 100 - 99, p * 100));
  SetText(textNextPageRange, RangeText(p * 100 + 101, std::min(count, p * 100 + 200)));
  SetActive(objPrevButton, p > 0);
  SetActive(objNextButton, p < maxPage - 1);
  SetText(textRange, RangeText(p * 100 + 1, std::min(count, p * 100 + 100)));
}

void TMSelectDialogController::LayOut() {
  if (!contentCell) return;
  // Rounds up so that a partly filled last row gets its height: 12 cells in 5 columns make (12 +
  // 4) / 5 = 3 rows.
  const int32_t rows = (static_cast<int32_t>(cells_.size()) + columns - 1) / std::max(1, columns);
  const float padding = cellSize.y * 0.15f;
  contentCell->SetSizeDelta({contentCell->sizeDelta.x, rows * cellSize.y + 2 * padding});
  const float left = (contentCell->rect().width - columns * cellSize.x) * 0.5f;
  for (size_t i = 0; i < cells_.size(); ++i) {
    auto* rt = cells_[i]->gameObject()->GetComponent<engine::RectTransform>();
    if (!rt) continue;
    const int32_t row = static_cast<int32_t>(i) / columns, col = static_cast<int32_t>(i) % columns;
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0.5f, 0.5f});
    // Places the cell's centre, measured from the content's top left corner, with y going down as
    // negative. With cells of 184 x 208 and left = 40, the first centre is at (132, -135.2).
    rt->SetAnchoredPosition({left + (col + 0.5f) * cellSize.x, -(padding + (row + 0.5f) * cellSize.y)});
  }
}

void TMSelectDialogController::ChangePage(int32_t delta) {
  DataManager* dm = services.data.Get();
  if (!IsInputOn() || !dm || choosing_) return;
  // The target page is tested before anything is stored, so a step past either end changes
  // nothing. A valid step is saved at once.
  const int32_t p = dm->GetCurrentPTMPage() + delta;
  if (p < 0 || p > maxPage - 1) return;
  dm->AddCurrentPTMPage(delta);
  dm->SavePlayerData();
  Draw();
  services.PlaySE(SEID::Ti);
}

void TMSelectDialogController::OnClickPrevButton() { ChangePage(-1); }
void TMSelectDialogController::OnClickNextButton() { ChangePage(+1); }

void TMSelectDialogController::OnClickCell(int32_t key) {
  DataManager* dm = services.data.Get();
  if (!IsInputOn() || !dm || choosing_) return;
  services.PlaySE(SEID::ButtonOn);
  choosing_ = true;
  // Remembered so that the list opens on it next time.
  dm->SetLastSelectedPTMKeyNumber(key);
  tournament::RequsetAndSetPastTMHoleInfo(*dm, key);
  SetActive(objConnectingCover, true);
  Show(textConnecting, true);
  Show(textError, false);
  SetUIRaycasterOnOff(false);
  waitTask_ = StartCoroutine(WaitHoleTask());
}

// Looks at sPastTournamentHoleData once a frame for up to kHoleWaitSeconds of unscaled time; data
// that is no longer empty counts as success. On a timeout input is turned on again, since
// OnClickCell turned it off.
engine::Task TMSelectDialogController::WaitHoleTask() {
  co_await engine::NextFrame();
  float elapsed = 0.0f;
  while (true) {
    DataManager* dm = services.data.Get();
    if (!dm || !dm->sPastTournamentHoleData.empty()) break;
    elapsed += engine::Time::unscaledDeltaTime();
    if (elapsed >= kHoleWaitSeconds) break;
    co_await engine::NextFrame();
  }
  SetActive(objConnectingCover, false);
  Show(textConnecting, false);
  choosing_ = false;
  DataManager* dm = services.data.Get();
  if (!dm || dm->sPastTournamentHoleData.empty()) {
    SetUIRaycasterOnOff(true);
    if (dm) dm->pastTMKeyNumber = 0;  // a reply arriving now is too late
    services.ShowMessage(services.Text("MSG_NetworkError"), true);
    co_return;
  }
  dm->SavePlayerData();
  dm->currentHoleNumber = 0;
  // isPastTM and isTournament are set as a pair, here and in
  // TournamentDialogController::StartHole, so that one mode does not stay on under the other.
  dm->isPastTM = true;
  dm->isTournament = false;
  dm->flagGoGame = true;
  AppPorts::Get().SetFlagGoGame(true);
  KLOG_INFO("tournament", "past tournament {} (key {}) chosen", dm->pastTMNumber, dm->pastTMKeyNumber);
  HideDialog();
}

void TMSelectDialogController::OnClickClose() {
  if (!IsInputOn() || choosing_) return;
  services.PlaySE(SEID::ButtonBack);
  HideDialog();
}

void TMSelectDialogController::Update() { scroll_.Tick(isShown); }

void TMSelectDialogController::OnDestroy() {
  waitTask_.Stop();
  DialogBaseController::OnDestroy();
}

}  // namespace kelvo
