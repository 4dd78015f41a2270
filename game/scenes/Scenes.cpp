#include "game/scenes/Scenes.h"

#include "engine/core/Scene.h"
#include "game/scenes/BaseScene.h"
#include "game/scenes/ShopScene.h"
#include "game/scenes/TitleScene.h"

namespace kelvo {

void RegisterAllScenes() {
  engine::SceneManager::Register(kBaseSceneName, BuildBaseScene);
  engine::SceneManager::Register(kTitleSceneName, BuildTitleScene);
  engine::SceneManager::Register(kShopSceneName, BuildShopScene);
}

void LaunchFirstScene() {
  RegisterAllScenes();
  if (engine::SceneManager::IsRegistered("Init")) engine::SceneManager::LoadSceneAsync("Init", engine::LoadSceneMode::Single);
  else engine::SceneManager::LoadSceneAsync(kBaseSceneName, engine::LoadSceneMode::Single);
}

}  // namespace kelvo
