/*
 * Takes the player out of a hole and opens dialog scenes over it. Retry, Quit and Next first
 * update the shared data and then go through Leave, which starts a scene change only once. Dialogs
 * go through OpenDialogScene, which allows one at a time: it turns touches off, loads the scene on
 * top, hides the game's overlay and gives the dialog two callbacks that restore the game screen. A
 * hole chosen inside a dialog comes back as flagGoGame and also ends in Leave.
 */
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Folders.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Selectable.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/physics/CourseBuilder.h"
#include "game/play/ClearScreenPlan.h"
#include "game/play/GameController.h"
#include "game/play/GameOverScreen.h"
#include "game/play/HoleExits.h"
#include "game/play/HoleServices.h"
#include "game/ui/DialogBaseController.h"
#include "game/ui/UiGroup.h"

#include <fmt/format.h>

#include <filesystem>
#include <memory>

namespace kelvo {

namespace {

// Every control under `g` stops reacting (the scene is about to go).
void FreezeControls(const engine::Ref<engine::GameObject>& g) {
  engine::GameObject* o = g.Get();
  if (!o) return;
  for (engine::Selectable* s : o->GetComponentsInChildren<engine::Selectable>(true)) s->SetInteractable(false);
  // The object may itself be the control, as the selection and skip buttons are, so it is handled
  // besides its children.
  if (engine::Selectable* s = o->GetComponent<engine::Selectable>()) s->SetInteractable(false);
}

void ResetCourseSelection(DataManager* dm) {
  if (!dm) return;
  dm->isCourse = false;
  dm->currentCourseNumber = 0;
  dm->currentCourseHoleNbr = 0;
  dm->selectedCourseNumber = 0;
}

}  // namespace

HoleExits::HoleExits(GameController& gc) : gc_(gc) {}

// ---- leaving the hole ------------------------------------------------------------------------

void HoleExits::Leave(const std::string& scene, bool useFadeIn, bool clearButtonsOnly) {
  if (leaving_) return;
  // Checked before leaving_ is set and anything is frozen, so an unknown name leaves the hole
  // playable and a later exit can still work.
  if (!engine::SceneManager::IsRegistered(scene)) {
    KLOG_ERROR("hole", "cannot leave the hole: no scene named '{}'", scene);
    return;
  }
  leaving_ = true;
  // Leaving from the pause screen would otherwise carry a stopped clock into the next scene.
  engine::Time::SetTimeScale(1.0f);
  FreezeControls(gc_.canvGpClear);
  // Next passes true here, and then only the clear screen's controls are frozen.
  if (!clearButtonsOnly) {
    HoleResult& r = gc_.result;
    for (const auto* g : {&gc_.canvGpGameOver, &gc_.canvGpPause, &r.canvGpMissionButton, &r.canvGpLevelSelectButton,
                          &r.canvGpPastTMSelectButton, &r.canvGpHoleSelectButton, &r.rectRwdButtonSkipLevel})
      FreezeControls(*g);
  }
  // At the end of the fade-out the old course goes: the builder in level play, the course
  // scene in course mode (its objects at once, the scene a second later).
  DataManager* dm = hole_data::DM();
  // The mode and the scene name are read now and kept by value, because the shared data may
  // already describe the next hole when the fade-out ends.
  const bool course = dm && dm->isCourse;
  engine::Ref<CourseBuilder> builder(gc_.courseBuilder.Get());
  const std::string courseScene = gc_.sceneOfCourse;
  auto endFadeOut = [builder, course, courseScene] {
    if (!course) {
      if (CourseBuilder* b = builder.Get()) b->gameObject()->SetActive(false);
      return;
    }
    if (engine::Scene* s = courseScene.empty() ? nullptr : engine::SceneManager::GetSceneByName(courseScene)) {
      for (engine::GameObject* g : s->GetRootGameObjects()) g->SetActive(false);
      // Captures only the scene's name, so the delayed unload does not depend on this object still
      // being there.
      engine::Scheduler::After(1.0f, [courseScene] { hole_app::UnloadScene(courseScene); }, {true, {}});
    }
  };
  if (AppManager* app = gc_.services.app.Get()) {
    app->MoveScene(scene, "Game", true, {}, useFadeIn, endFadeOut);
    app->DiscardRecordingVideo();
  } else if (scene == "Game") {
    hole_app::ReloadGame(useFadeIn, endFadeOut);
  } else {
    // Without the application frame (tools, tests): replace the scene directly.
    endFadeOut();
    if (engine::SceneManager::GetSceneByName("Game")) engine::SceneManager::UnloadSceneAsync("Game");
    engine::SceneManager::LoadSceneAsync(scene);
  }
  hole_app::HideBanner();
}

void HoleExits::Retry() {
  if (leaving_) return;
  DataManager* dm = hole_data::DM();
  if (dm) dm->isRedoOrRetry = true;
  gc_.PlaySE("ButtonOn");
  // In course mode the reload skips the fade-in, since the course scene does its own.
  Leave("Game", !(dm && dm->isCourse), false);
}

// Levels count from 1 but their stored results from 0, so level 5 is looked up at index 4; a
// negative result means it was never cleared. The failed attempt is logged before Leave starts the
// scene change.
void HoleExits::Quit() {
  if (leaving_) return;
  DataManager* dm = hole_data::DM();
  gc_.PlaySE("ButtonBack");
  if (dm && dm->isCourse) ResetCourseSelection(dm);
  // A plain level given up before the cup and never cleared counts as a failed attempt.
  if (dm && gc_.isLevelsGame && gc_.gameState != GameState::BallInCup && dm->currentHoleNumber > 0 &&
      dm->GetOpenFlagAndStars(dm->currentHoleNumber - 1) < 0)
    hole_app::LogEventLevelEnd(dm->currentHoleNumber, false);
  Leave("Title", true, false);
}

void HoleExits::Next() {
  if (leaving_) return;
  DataManager* dm = hole_data::DM();
  if (!dm) return;
  gc_.PlaySE("ButtonOn");
  if (dm->isCourse) {
    // In a course of 18 holes, hole 17 gives 18 <= 18 and play goes on; hole 18 gives 19, so the
    // selection is cleared and the title follows.
    if (dm->currentCourseHoleNbr + 1 <= DataManager::NumOfHolesInCourse(dm->currentCourseNumber)) {
      ++dm->currentCourseHoleNbr;
      dm->isRedoOrRetry = false;
      Leave("Game", false, true);
    } else {
      ResetCourseSelection(dm);
      Leave("Title", true, true);
    }
    return;
  }
  if (dm->isPastTM) {
    gc_.NextPastTournament();
    return;
  }
  const int next = result_rules::NextLevelOrTitle(dm->currentHoleNumber);
  // Zero stands for no further level, so the current hole number is left as it is and the title
  // opens.
  if (next == 0) {
    Leave("Title", true, true);
    return;
  }
  dm->currentHoleNumber = next;
  dm->isRedoOrRetry = false;
  if (AppManager* app = gc_.services.app.Get()) app->LogEventLevelStart(next);
  // A hole played from a course given as data (no course lines shipped for it) passes that
  // course on, so that the next level can be played too.
  if (const auto& course = gc_.holeOverrides().course) {
    // Each file covers a hundred levels: level 100 gives 99 / 100 = 0 and course_0.txt, level 101
    // gives course_1.txt.
    const auto lines = engine::Folders::Get().content / fmt::format("course_{}.txt", (next - 1) / 100);
    std::error_code ec;
    // With the error code given, a failed lookup does not throw but counts as a missing file, so
    // the course is passed on. This must happen before Leave, which may load the next hole.
    if (!std::filesystem::exists(lines, ec)) GameController::nextHoleOverrides.course = course;
  }
  Leave("Game", true, true);
}

// ---- dialogs over the game screen ----------------------------------------------------------

void HoleExits::SetUIRaycasterOnOff(bool isOn) {
  if (UiGroup* g = canvGpGameScreen.Get()) {
    // Both flags change before the single Sync, so the group is never passed on half switched.
    g->interactable = isOn;
    g->blocksRaycasts = isOn;
    g->Sync();
  }
}

void HoleExits::ShowOrHideObjectsAtUIOverlay(bool isShow) {
  for (const engine::Ref<UiGroup>& ref : canvGpsHideAtUIOverlay) {
    UiGroup* group = ref.Get();
    if (!group) continue;
    engine::GameObject* g = group->gameObject();
    // Stops a fade still running on this object. Otherwise the end of an earlier hide could
    // deactivate the overlay just after it was shown again.
    engine::Tweens::CancelAll(g);
    // Activated before the fade-in so that it can be seen; after a hide, the object is deactivated
    // only once its fade has ended.
    if (isShow) g->SetActive(true);
    engine::Ref<engine::GameObject> obj(g);
    // Runs on the real clock because a dialog can be opened while the game is paused. Naming the
    // object as owner is what lets CancelAll above find this fade next time.
    FadeGroup(g, isShow ? 1.0f : 0.0f, 0.4f, true, g, [obj, isShow] {
      if (engine::GameObject* o = obj.Get(); o && !isShow) o->SetActive(false);
    });
  }
}

// True means that loading has begun, not that the dialog is on screen. On false, neither callback
// will run.
bool HoleExits::OpenDialogScene(const std::string& sceneName, std::optional<GamePhase> phase,
                                 std::function<void()> onStartHide, std::function<void()> onHidden) {
  if (!openDialogScene_.empty()) {
    KLOG_INFO("hole", "dialog '{}' not opened: '{}' is still open", sceneName, openDialogScene_);
    return false;
  }
  if (!engine::SceneManager::IsRegistered(sceneName)) {
    // Every dialog scene registers at start-up; a missing one is a broken build. The game
    // screen stays as it was, usable.
    KLOG_ERROR("hole", "cannot open the dialog '{}': its scene is not registered", sceneName);
    return false;
  }
  // Touches go off before the load, which takes time, so that no button of the hole can be pressed
  // while the dialog is on its way.
  SetUIRaycasterOnOff(false);
  if (phase) hole_app::SetPhase(*phase);
  openDialogScene_ = sceneName;
  // Choosing a hole in the dialog reloads the game as it starts to hide; the hole-select
  // dialog of course mode reloads without the fade-in (the course scene fades in by itself).
  const bool fadeInOnGo = sceneName != "CoursesDialog";
  engine::Ref<GameController> self(&gc_);
  // Runs when the dialog begins to hide. If a hole was chosen, the game is left at once and the
  // caller's onStartHide is skipped.
  auto startHide = [self, fadeInOnGo, onStartHide] {
    GameController* gc = self.Get();
    if (!gc) return;
    gc->exits.ShowOrHideObjectsAtUIOverlay(true);
    DataManager* dm = hole_data::DM();
    if (dm && dm->flagGoGame) {
      engine::Time::SetTimeScale(1.0f);
      gc->exits.Leave("Game", fadeInOnGo, false);
      return;
    }
    if (onStartHide) onStartHide();
  };
  auto hidden = [self, sceneName, onHidden] {
    // The dialog's scene is unloaded even if the hole's controller is already gone.
    engine::SceneManager::UnloadSceneAsync(sceneName);
    GameController* gc = self.Get();
    if (gc) gc->exits.openDialogScene_.clear();
    DataManager* dm = hole_data::DM();
    if (dm && dm->flagGoGame) {
      // The flag is cleared here and not in startHide because both callbacks test it. Touches stay
      // off on this path, as the hole is being left.
      dm->flagGoGame = false;
      return;
    }
    if (!gc) return;
    gc->exits.SetUIRaycasterOnOff(true);
    hole_app::SetPhase(GamePhase::Game);
    if (onHidden) onHidden();
  };
  // Drops a listener left from an earlier dialog, so that one load cannot be answered twice.
  engine::SceneManager::sceneLoaded().Disconnect(dialogLoadedConnection_);
  // The handler has to disconnect itself, but its number is known only after Connect returns.
  // Handler and caller therefore share one integer, filled in by the assignment.
  auto connection = std::make_shared<int>(0);
  *connection = engine::SceneManager::sceneLoaded().Connect(
      [self, sceneName, startHide, hidden, connection](engine::Scene* scene) {
        GameController* gc = self.Get();
        // Other scenes can finish loading in the meantime, and the listener keeps waiting for its
        // own.
        if (gc && (!scene || scene->name() != sceneName)) return;
        engine::SceneManager::sceneLoaded().Disconnect(*connection);  // once, or when the hole is gone
        if (!gc) return;
        gc->exits.dialogLoadedConnection_ = 0;
        // The overlay is hidden only now that the dialog is there, so the game stays visible
        // during the load.
        gc->exits.ShowOrHideObjectsAtUIOverlay(false);
        DialogBaseController* dialog = DialogBaseController::FindIn(scene);
        if (!dialog) {
          // Nothing can close it: touches stay off until the hole is left.
          KLOG_ERROR("hole", "the dialog scene '{}' has no dialog controller", sceneName);
          return;
        }
        dialog->ShowDialog({}, startHide, hidden);
      });
  dialogLoadedConnection_ = *connection;
  if (!engine::SceneManager::LoadSceneAsync(sceneName, engine::LoadSceneMode::Additive)) {
    // The listener, the open name and the touches are put back, so that the game screen can be
    // used and another dialog opened.
    engine::SceneManager::sceneLoaded().Disconnect(dialogLoadedConnection_);
    dialogLoadedConnection_ = 0;
    openDialogScene_.clear();
    SetUIRaycasterOnOff(true);
    KLOG_ERROR("hole", "the dialog '{}' could not be loaded", sceneName);
    return false;
  }
  return true;
}

void HoleExits::OpenBallSelect() {
  // Ignored during a camera turn or while power is being set, since choosing a ball replaces the
  // one in play.
  if (gc_.isCameraRotating || gc_.IsSettingPower()) return;
  gc_.PlaySE("ButtonOn");
  engine::Ref<GameController> self(&gc_);
  OpenDialogScene(
      "BallSelect", GamePhase::SelectBall,
      [self] {
        GameController* gc = self.Get();
        if (!gc) return;
        hole_app::SetPhase(GamePhase::Game);
        // The old balls go first and the new one appears 0.05 seconds later; the controller is
        // checked again then, as it may be gone by that time.
        gc->DeleteBalls();
        gc->Invoke(0.05f, [self] {
          if (GameController* g = self.Get()) g->SpawnBall();
        });
      },
      [] { hole_app::HideBanner(); });
}

// The banner is hidden before the dialog opens and again once it has closed; the other selection
// dialogs below do the same.
void HoleExits::OpenMission() {
  gc_.PlaySE("ButtonOn");
  hole_app::HideBanner();
  OpenDialogScene("MissionList", GamePhase::MissionList, {}, [] { hole_app::HideBanner(); });
}

void HoleExits::OpenLevelSelect() {
  gc_.PlaySE("ButtonOn");
  hole_app::HideBanner();
  OpenDialogScene("LevelSelect", GamePhase::Select, {}, [] { hole_app::HideBanner(); });
}

void HoleExits::OpenPastTMSelect() {
  gc_.PlaySE("ButtonOn");
  hole_app::HideBanner();
  OpenDialogScene("PastTMSelect", GamePhase::PastTMSelect, {}, [] { hole_app::HideBanner(); });
}

void HoleExits::OpenHoleSelect() {
  gc_.PlaySE("ButtonOn");
  hole_app::HideBanner();
  // Set before the load starts, so the flag is already in place when the dialog's scene comes up.
  if (DataManager* dm = hole_data::DM()) dm->isCoursesDialogInGame = true;
  OpenDialogScene("CoursesDialog", GamePhase::CoursesDialog, {}, [] { hole_app::HideBanner(); });
}

}  // namespace kelvo
