/*
 * Connects the program and its scripts to the running game. The two Open functions are polled
 * until the game's singletons exist, then write the chosen hole into DataManager and ask
 * AppManager for the game scene. GameScriptHooks returns lambdas that look up the current
 * controller or data on each call and keep no pointers, so they can be made before a hole exists
 * and go on working when the controller changes.
 */
#include "app/GameHooks.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/platform/Folders.h"
#include "game/base/GamePhase.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/play/BallPathRecorder.h"
#include "game/play/GameController.h"
#include "game/play/HoleCourse.h"

#include <filesystem>
#include "game/scenes/GameScene.h"

#include <fmt/format.h>

namespace app {

// False means "call again next frame". Once it returns true the caller has to stop, since another
// call would request the scene move again.
bool OpenLevelWhenReady(int level, const std::string& courseFile) {
  kelvo::AppManager* am = kelvo::AppManager::Instance;
  if (!am) return false;
  // Set before the check on started(), so that the flag is already down while the manager is still
  // starting.
  am->loadTitleOnStart = false;  // the title is skipped
  kelvo::DataManager* dm = kelvo::DataManager::Instance;
  if (!dm || !am->started()) return false;
  dm->currentHoleNumber = level;
  dm->currentMissionID = 0;
  if (!courseFile.empty()) {
    std::string why;
    // A file that fails to load is only logged and leaves the override as it was; the level still
    // opens, and the example course below can step in.
    if (auto c = kelvo::HoleCourse::LoadFile(courseFile, &why))
      kelvo::GameController::nextHoleOverrides.course = std::make_shared<const kelvo::HoleCourse>(std::move(*c));
    else
      KLOG_ERROR("app", "course {}: {}", courseFile, why);
  }
  // Until the level lines are shipped, a level without its course data plays the example course.
  if (!kelvo::GameController::nextHoleOverrides.course) {
    // Course lines are grouped by hundreds of levels: levels 1 to 100 look for course_0.txt, and
    // level 101 for course_1.txt. Only the file's existence is tested here, not whether it holds
    // this level.
    const auto lines = engine::Folders::Get().content / fmt::format("course_{}.txt", (level - 1) / 100);
    if (!std::filesystem::exists(lines)) {
      std::string why;
      const auto example = engine::Folders::Get().content / "courses" / "example.json";
      if (auto c = kelvo::HoleCourse::LoadFile(example.string(), &why)) {
        KLOG_INFO("app", "level {}: no course lines shipped yet; playing the example course", level);
        kelvo::GameController::nextHoleOverrides.course = std::make_shared<const kelvo::HoleCourse>(std::move(*c));
      } else {
        KLOG_WARN("app", "example course: {}", why);
      }
    }
  }
  KLOG_INFO("app", "opening level {}", level);
  am->MoveScene(kelvo::kGameSceneName, "", false);
  return true;
}

bool OpenCourseHoleWhenReady(int course, int hole) {
  kelvo::AppManager* am = kelvo::AppManager::Instance;
  if (!am) return false;
  am->loadTitleOnStart = false;  // the title is skipped
  kelvo::DataManager* dm = kelvo::DataManager::Instance;
  if (!dm || !am->started()) return false;
  // The mode flags are set together with the hole numbers, and all of them before MoveScene, so
  // the scene finds a consistent choice. A hole number of 0 with isCourse set also makes
  // levelProofFile below answer with an empty name.
  dm->isCourse = true;
  dm->isTournament = false;
  dm->isPastTM = false;
  dm->currentMissionID = 0;
  dm->currentHoleNumber = 0;
  dm->currentCourseNumber = course;
  dm->selectedCourseNumber = course;
  dm->currentCourseHoleNbr = hole;
  KLOG_INFO("app", "opening course {} hole {}", course, hole);
  am->MoveScene(kelvo::kGameSceneName, "", false);
  return true;
}

ScriptHooks GameScriptHooks() {
  ScriptHooks h;
  h.phases = [] {
    // The app's phase comes first, and the hole's state follows only while a controller exists.
    // Script commands match a name against either one.
    std::vector<std::string> out{kelvo::GamePhaseName(kelvo::AppManager::currentGamePhase)};
    if (kelvo::GameController* gc = kelvo::GameController::Current()) out.push_back(kelvo::GameStateName(gc->gameState));
    return out;
  };
  h.shot = [](float yaw, float power) -> std::string {
    kelvo::GameController* gc = kelvo::GameController::Current();
    if (!gc) return "no hole is being played";
    if (!gc->IsAcceptingShot()) return "the hole does not take a stroke now";
    // Both ends are allowed: 0.7 and 17.85715 are played, 18 is refused with this text and no
    // stroke is made.
    if (power < 0.7f || power > 17.85715f) return fmt::format("power {} is outside 0.7 to 17.85715", power);
    // Shot receives only the power, so the aim has to be turned first.
    gc->SetBallCameraYaw(yaw);
    gc->Shot(power);
    return "";
  };
  h.acceptingShot = [] {
    kelvo::GameController* gc = kelvo::GameController::Current();
    return gc && gc->IsAcceptingShot();
  };
  h.holeReport = [] {
    kelvo::GameController* gc = kelvo::GameController::Current();
    if (!gc) return std::string("hole: none");
    const auto& rec = kelvo::BallPathRecorder::On(engine::Engine::Current());
    // Stars are reported as 0 until the ball is in the cup, whatever earnStars holds before that.
    return fmt::format("hole: state {}, strokes {}, stars {}, ball path hash {}", kelvo::GameStateName(gc->gameState),
                       gc->currentStrokes, gc->gameState == kelvo::GameState::BallInCup ? gc->earnStars : 0, rec.Hash());
  };
  h.levelProofFile = []() -> std::string {
    kelvo::DataManager* dm = kelvo::DataManager::Instance;
    if (!dm || dm->isCourse || dm->currentHoleNumber < 1) return "";
    // Padded to four digits, so level 7 gives proofs/level_0007.json. The path is relative;
    // play-proof puts the content folder in front of it.
    return fmt::format("proofs/level_{:04d}.json", dm->currentHoleNumber);
  };
  return h;
}

}  // namespace app
