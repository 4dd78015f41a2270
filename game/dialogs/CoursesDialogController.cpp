/*
 * Runs a dialog whose two views share one set of course cards. The data manager's
 * selectedCourseNumber decides the view: 0 is the list, any other value is that course's card with
 * its hole buttons. Draw builds the cards and then calls SwitchView; picking a card or going back
 * changes the number and calls SwitchView again. Picking a hole records the choice for the opener
 * and hides the dialog. The rank reply, the delayed scroll and the ranking scene arrive later, so
 * their callbacks hold a Ref and check it before touching the dialog.
 */
#include "game/dialogs/CoursesDialogController.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/audio/SoundManager.h"
#include "game/base/AppManagerPorts.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/dialogs/CourseButtonItemCell.h"
#include "game/dialogs/LevelSelectCellButton.h"
#include "game/i18n/LanguageManager.h"
#include "game/net/MyWebRequest.h"
#include "game/ui/UiGroup.h"
#include "game/dialogs/DialogHelpers.h"

namespace kelvo {

using namespace dialog_util;

namespace {
constexpr const char* kRankListScene = "RankList";

}  // namespace

std::string CoursesDialogController::StarsText(int32_t stars, int32_t holes) {
  // Three stars per hole: 27 stars on 18 holes are 27 of 54, "27 (50.0%)", and all 54 read "54
  // (100%)" without a decimal. The early return also keeps a course of no holes from dividing by
  // zero.
  const int32_t all = 3 * holes;
  if (all <= 0 || stars == all) return fmt::format("{0} ({1}%)", stars, "100");
  return fmt::format("{0} ({1:.1f}%)", stars, static_cast<double>(stars) / all * 100.0);
}

std::string CoursesDialogController::TotalScoreText(int32_t score) {
  if (score == 0) return "0.000";
  // The remainder is padded to three digits, so 5007 reads "5.007" and not "5.7".
  return fmt::format("{}.{:03d}", score / 1000, std::abs(score % 1000));
}

void CoursesDialogController::DoStartDialog() {
  isShown = false;
  // Cards of an earlier opening go first; Draw builds new ones.
  for (CourseButtonItemCell* c : cells_) engine::GameObject::Destroy(c->gameObject());
  cells_.clear();
  SetText(textTotalScore, "");
  if (buttonClose) buttonClose->onClick = [this] { OnClickClose(); };
  if (buttonLB) {
    buttonLB->onClick = [this] { OnClickLB(); };
    // A build without the ranking screen shows no way into it.
    buttonLB->gameObject()->SetActive(engine::SceneManager::IsRegistered(kRankListScene));
  }
  RequestRank();
}

void CoursesDialogController::RequestRank() {
  // The dashes stay when there is no user ID or web service, when the reply is missing or has an
  // error, and when its rank is 0 or less.
  SetText(textRank, "---");
  DataManager* dm = services.data.Get();
  MyWebRequest* web = MyWebRequest::Get();
  if (!dm || dm->UserID.empty() || !web) return;
  // The reply may come after the dialog is destroyed; the Ref then gives null and the reply is
  // dropped.
  engine::Ref<CoursesDialogController> self(this);
  web->CSGetRank(dm->UserID, [self](const WebRequestData* reply) {
    CoursesDialogController* d = self.Get();
    if (!d || !reply || reply->errcd != 0 || reply->userrank <= 0) return;
    SetText(d->textRank, FormatLocalized(Loc("RankFmt"), {std::to_string(reply->userrank)}));
    // The player data is saved only when SetMinRankCSSaveLocal returns true.
    if (DataManager* m = d->services.data.Get(); m && m->SetMinRankCSSaveLocal(reply->userrank)) m->SavePlayerData();
  });
}

void CoursesDialogController::Draw() {
  BuildCourseList();
  if (DataManager* dm = services.data.Get()) SetText(textTotalScore, TotalScoreText(dm->GetTotalScoreCourseMode()));
  SwitchView();
}

void CoursesDialogController::BuildCourseList() {
  // Draw may run more than once, so the old cards are destroyed before the list is filled again;
  // otherwise they would pile up.
  for (CourseButtonItemCell* c : cells_) engine::GameObject::Destroy(c->gameObject());
  cells_.clear();
  DataManager* dm = services.data.Get();
  if (!dm || !makeCourseCell || !contentCourses) return;
  engine::Ref<CoursesDialogController> self(this);
  auto onClick = [self](CourseButtonItemCell* cell) {
    if (CoursesDialogController* d = self.Get()) d->CallbackOnClicked(cell);
  };
  for (int32_t c = 1; c <= DataManager::NumOfCourses(); ++c) {
    CourseButtonItemCell* cell = makeCourseCell(contentCourses);
    // A null from the factory ends the list there; the cards already made are kept.
    if (!cell) break;
    cell->gameObject()->name = fmt::format("Course{}", c);  // scripts tap a course by its name
    const int32_t holes = DataManager::NumOfHolesInCourse(c);
    cell->SetValues(c, DataManager::GetCourseName(c), DataManager::GetCourseDifficulty(c), holes,
                    StarsText(dm->GetTotalStarsInCourse(c), holes), dm->GetTotalStrokesInCourse(c), onClick);
    cells_.push_back(cell);
  }
}

// Cards from the top of the list, only the visible ones.
void CoursesDialogController::LayOutCourses() {
  if (!contentCourses) return;
  int32_t i = 0;
  for (CourseButtonItemCell* cell : cells_) {
    // Hidden cards take no slot, so the selected course's card, when it is the only one visible,
    // lands at the top.
    if (!cell->gameObject()->activeSelf()) continue;
    if (auto* rt = cell->gameObject()->GetComponent<engine::RectTransform>()) {
      rt->SetAnchors({0.5f, 1}, {0.5f, 1});
      rt->SetPivot({0.5f, 1});
      // Here i counts visible cards: at the default height of 200 the first sits at -12, the
      // second at -212.
      rt->SetAnchoredPosition({0, -12.0f - i * courseCellHeight});
    }
    ++i;
  }
  // The 24 is the 12 above the first card and 12 below the last: five visible cards give 24 + 1000
  // = 1024.
  contentCourses->SetSizeDelta({contentCourses->sizeDelta.x, 24.0f + i * courseCellHeight});
}

// Applies selectedCourseNumber to the screen. Card visibility has to be set before LayOutCourses,
// which stacks and counts only the active cards.
void CoursesDialogController::SwitchView() {
  DataManager* dm = services.data.Get();
  const int32_t selected = dm ? dm->selectedCourseNumber : 0;
  const bool inGame = dm && dm->isCoursesDialogInGame;
  // A scroll still pending from the list view must not fire after the view has changed.
  idScrollTop_.Cancel();
  if (selected != 0) {
    for (CourseButtonItemCell* cell : cells_) {
      cell->gameObject()->SetActive(cell->courseNumber == selected);
      // In the holes view the card serves as a heading, so pressing it must not select the course
      // again.
      cell->SetInteractable(false);
    }
    SetActive(objHolesArea, true);
    if (rectScrollView) {
      // The list is locked under the holes; StopMovement also ends a fling that would carry the
      // card away.
      rectScrollView->vertical = false;
      rectScrollView->StopMovement();
    }
    LayOutCourses();
    ScrollToTop();
    BuildHoleButtons();
    // The icon tells what OnClickClose will do: in a game it closes the dialog, otherwise it goes
    // back to the list.
    SetActive(objCloseImage, inGame);
    SetActive(objBackImage, !inGame);
    return;
  }
  for (CourseButtonItemCell* cell : cells_) {
    cell->gameObject()->SetActive(true);
    cell->SetInteractable(true);
  }
  SetActive(objHolesArea, false);
  if (rectScrollView) rectScrollView->vertical = true;
  LayOutCourses();
  engine::Ref<CoursesDialogController> self(this);
  // The handle is kept so that the next SwitchView or OnDestroy can cancel the scroll.
  idScrollTop_ = Invoke(0.2f, [self] {
    if (CoursesDialogController* d = self.Get()) d->ScrollToTop();
  }, true);
  SetActive(objCloseImage, true);
  SetActive(objBackImage, false);
}

// The content's top at the view's top (also when the list is shorter than the view).
void CoursesDialogController::ScrollToTop() {
  if (!contentCourses) return;
  if (rectScrollView) rectScrollView->StopMovement();
  contentCourses->SetAnchoredPosition({contentCourses->anchoredPosition.x, 0.0f});
}

void CoursesDialogController::BuildHoleButtons() {
  // The buttons belong to one course, so they are made anew whenever the holes view is entered.
  for (LevelSelectCellButton* c : holeCells_) engine::GameObject::Destroy(c->gameObject());
  holeCells_.clear();
  DataManager* dm = services.data.Get();
  if (!dm || !makeHoleCell || !contentHoles) return;
  const int32_t course = dm->selectedCourseNumber;
  engine::Ref<CoursesDialogController> self(this);
  auto onClick = [self](int32_t hole) {
    if (CoursesDialogController* d = self.Get()) d->CallbackOnHoleClicked(hole);
  };
  const int32_t n = DataManager::NumOfHolesInCourse(course);
  const float width = contentHoles->rect().width;
  // Centres the grid: 5 columns of 184 take 920, so a width of 1000 leaves 40 on the left.
  const float left = (width - holeColumns * holeCellSize.x) * 0.5f;
  for (int32_t h = 1; h <= n; ++h) {
    LevelSelectCellButton* cell = makeHoleCell(contentHoles);
    if (!cell) break;
    cell->gameObject()->name = fmt::format("Hole{}", h);
    const int32_t e = dm->GetCourseOpenFlagAndStars(course, h);
    // The value e is either a star count or a negative flag, so negatives show as 0 stars. A value
    // of -2 sets the fourth argument, except for hole 1.
    cell->SetValues(h, std::max(0, e), dm->GetCourseStrokes(course, h), e == -2 && h != 1, onClick);
    if (auto* rt = cell->gameObject()->GetComponent<engine::RectTransform>()) {
      // Holes count from 1, rows and columns from 0: hole 7 of 5 columns is row 1, column 1,
      // centred at left + 276 and -312 with the default cell size.
      const int32_t row = (h - 1) / holeColumns, col = (h - 1) % holeColumns;
      rt->SetAnchors({0, 1}, {0, 1});
      rt->SetPivot({0.5f, 0.5f});
      rt->SetAnchoredPosition({left + (col + 0.5f) * holeCellSize.x, -(row + 0.5f) * holeCellSize.y});
    }
    holeCells_.push_back(cell);
  }
}

void CoursesDialogController::DoDialogShown() { isShown = true; }

void CoursesDialogController::CallbackOnClicked(CourseButtonItemCell* cell) {
  if (!IsInputOn() || !cell) return;
  services.PlaySE(SEID::ButtonOn);
  // The selection must be stored before SwitchView, which reads it back from the data manager.
  if (DataManager* dm = services.data.Get()) dm->selectedCourseNumber = cell->courseNumber;
  SwitchView();
}

void CoursesDialogController::CallbackOnHoleClicked(int32_t holeNumber) {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonOn);
  if (DataManager* dm = services.data.Get()) {
    // The choice is written before HideDialog so that it is in place when the opener acts on the
    // closing.
    dm->currentCourseNumber = dm->selectedCourseNumber;
    dm->flagGoGame = true;
    dm->currentCourseHoleNbr = holeNumber;
  }
  AppPorts::Get().SetFlagGoGame(true);
  KLOG_INFO("courses", "course {} hole {} chosen", services.data ? services.data->currentCourseNumber : 0,
            holeNumber);
  HideDialog();
}

void CoursesDialogController::OnClickClose() {
  if (!IsInputOn()) return;
  services.PlaySE(SEID::ButtonBack);
  DataManager* dm = services.data.Get();
  // Closes from the list, in a game, or without player data; from the holes view outside a game it
  // only clears the selection and shows the list.
  if (!dm || dm->isCoursesDialogInGame || dm->selectedCourseNumber == 0) {
    HideDialog();
    return;
  }
  dm->selectedCourseNumber = 0;
  SwitchView();
}

// The course board over this dialog: this dialog's input off and its panel faded out while the
// ranking is up; back on when the ranking has closed.
void CoursesDialogController::OnClickLB() {
  // rankingOpen_ is set before the scene has loaded, so a second press cannot start another load.
  if (!IsInputOn() || rankingOpen_) return;
  services.PlaySE(SEID::ButtonOn);
  SetUIRaycasterOnOff(false);
  if (DataManager* dm = services.data.Get()) dm->isLBForCourse = true;
  AppManager::currentGamePhase = GamePhase::RankList;
  rankingOpen_ = true;
  engine::Ref<CoursesDialogController> self(this);
  // Fades from the alpha the panel has now, so a fade begun halfway does not jump. The tween holds
  // its own Ref to the group, which may go before the 0.3 s are over.
  auto fadePanel = [self](float to) {
    CoursesDialogController* d = self.Get();
    if (!d || !d->canvGpPanel) return;
    UiGroup* g = d->canvGpPanel;
    engine::Ref<UiGroup> ref(g);
    engine::Tweens::Value(g->alpha(), to, 0.3f,
                          [ref](float v) {
                            if (UiGroup* gg = ref.Get()) gg->SetAlpha(v);
                          },
                          g)
        .SetRealtime(true);
  };
  // The handler needs its own connection id to disconnect itself, but Connect returns the id only
  // after the handler is made; the shared int carries it in.
  auto connection = std::make_shared<int>(0);
  *connection = engine::SceneManager::sceneLoaded().Connect([self, connection, fadePanel](engine::Scene* scene) {
    // The signal also reports other scenes, so the handler stays connected until the ranking scene
    // arrives.
    if (!scene || scene->name() != kRankListScene) return;
    engine::SceneManager::sceneLoaded().Disconnect(*connection);
    CoursesDialogController* d = self.Get();
    if (!d) return;
    // The connection is gone now; the zero keeps OnDestroy from disconnecting it again.
    d->rankLoadedConnection_ = 0;
    DialogBaseController* ranking = DialogBaseController::FindIn(scene);
    if (!ranking) {
      KLOG_ERROR("courses", "the ranking scene has no dialog controller");
      // With no ranking dialog there is nothing to close later, so input and game phase are
      // restored at once.
      d->rankingOpen_ = false;
      d->SetUIRaycasterOnOff(true);
      AppManager::currentGamePhase = GamePhase::CoursesDialog;
      return;
    }
    fadePanel(0.0f);
    ranking->ShowDialog({}, [fadePanel] { fadePanel(1.0f); },
                        [self] {
                          // The unload comes before the check, so the ranking scene goes away even
                          // when this dialog no longer exists.
                          engine::SceneManager::UnloadSceneAsync(kRankListScene);
                          CoursesDialogController* dd = self.Get();
                          if (!dd) return;
                          dd->rankingOpen_ = false;
                          dd->SetUIRaycasterOnOff(true);
                          AppManager::currentGamePhase = GamePhase::CoursesDialog;
                        });
  });
  // Kept before loading starts, so that a failed load or OnDestroy can drop the handler.
  rankLoadedConnection_ = *connection;
  if (!engine::SceneManager::LoadSceneAsync(kRankListScene, engine::LoadSceneMode::Additive)) {
    // The dialog stays as it was, its panel shown and its buttons live.
    KLOG_ERROR("courses", "the ranking screen '{}' cannot be loaded", kRankListScene);
    engine::SceneManager::sceneLoaded().Disconnect(rankLoadedConnection_);
    rankLoadedConnection_ = 0;
    rankingOpen_ = false;
    SetUIRaycasterOnOff(true);
    AppManager::currentGamePhase = GamePhase::CoursesDialog;
  }
}

void CoursesDialogController::OnDestroy() {
  // Timer and scene handler are both dropped before the base class tears down.
  idScrollTop_.Cancel();
  if (rankLoadedConnection_) engine::SceneManager::sceneLoaded().Disconnect(rankLoadedConnection_);
  DialogBaseController::OnDestroy();
}

}  // namespace kelvo
