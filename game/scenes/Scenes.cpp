#include "game/scenes/Scenes.h"

#include "engine/core/Scene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/play/BallPathRecorder.h"
#include "game/core/InitSceneController.h"
#include "game/core/StartupInitializer.h"
#include "game/scenes/DialogScenes.h"
#include "game/scenes/ProgressScenes.h"
#include "game/scenes/GameViewerScene.h"
#include "game/scenes/TournamentScenes.h"
#include "game/scenes/BaseScene.h"
#include "game/scenes/CourseScenes.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SettingsScenes.h"
#include "game/scenes/ShopScene.h"
#include "game/scenes/TitleScene.h"
#include "game/scenes/WorldScenes.h"

namespace kelvo {

namespace {
// The first scene: waits for the database files, then replaces itself by "BaseScene".
void BuildInitScene(engine::Scene& /*scene*/) {
  engine::GameObject::Create("InitScene")->AddComponent<InitSceneController>();
}
}  // namespace

void RegisterAllScenes() {
  engine::SceneManager::Register(kInitSceneName, BuildInitScene);
  engine::SceneManager::Register(kBaseSceneName, BuildBaseScene);
  engine::SceneManager::Register(kTitleSceneName, BuildTitleScene);
  engine::SceneManager::Register(kShopSceneName, BuildShopScene);
  RegisterDialogScenes();
  RegisterProgressScenes();
  RegisterSettingsScenes();
  RegisterTournamentScenes();
  RegisterGameViewerScene();
  RegisterGameScene();
  RegisterWorldScenes();
  RegisterCourseScenes();
}

void LaunchFirstScene() {
  RegisterAllScenes();
  // The ball path of every hole is hashed as in the simulator (scripts print and compare it).
  BallPathRecorder::On(engine::Engine::Current());
  engine::SceneManager::LoadSceneNow(kInitSceneName, engine::LoadSceneMode::Single);
  StartupInitializer::Initialize();
}

}  // namespace kelvo
