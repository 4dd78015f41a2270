/*
 * Polls the start-up flag with a timer that each check sets again until the flag is up.
 */
#include "game/core/InitSceneController.h"

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "game/core/StartupInitializer.h"

namespace kelvo {

void InitSceneController::Start() { Check(); }

void InitSceneController::Check() {
  if (StartupInitializer::IsInitialized) {
    MoveBaseScene();
    return;
  }
  Invoke(kPollSeconds, [this] { Check(); });
}

void InitSceneController::MoveBaseScene() {
  // MoveBaseScene is public, so the guard keeps a second call from requesting the load again.
  if (moved_) return;
  moved_ = true;
  if (!engine::SceneManager::LoadSceneAsync("BaseScene", engine::LoadSceneMode::Single))
    KLOG_ERROR("core", "the scene BaseScene is not registered");
}

}  // namespace kelvo
