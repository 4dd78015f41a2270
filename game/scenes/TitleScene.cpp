#include "game/scenes/TitleScene.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/audio/SoundManager.h"
#include "game/core/AppManager.h"
#include "game/core/AppManagerPorts.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

void BuildTitleScene(engine::Scene& /*scene*/) {
  engine::GameObject* root = engine::GameObject::Create("Title");
  auto* ctl = root->AddComponent<SimpleTitleController>();
  engine::GameObject* canvas = MakeChild(root, "Canvas");
  MakeLabel(canvas, "GameName", "Title_GameName", 110, "BoldStrkShadow");
  MakeLabel(canvas, "Subtitle", "Title_Subtitle", 44, "NotoSansRegular");
  ctl->buttonPlay = MakeButton(canvas, "PlayButton", "Title_Play", 64);
  ctl->buttonPlay->onClick = [ctl] { ctl->OnClickPlay(); };
}

void SimpleTitleController::Awake() {
  if (!AppManager::Instance) {
    // The title opened on its own has no application to run it.
    engine::Object::Destroy(this);
    return;
  }
  AppManager::currentGamePhase = GamePhase::Title;
}

void SimpleTitleController::Start() {
  if (SoundManager::Instance) {
    SoundManager::Instance->StopInGameBGM();
    SoundManager::Instance->PlayBGMTitle();
  }
  if (AppManager::Instance) AppManager::Instance->SetUserPropertyRewardUsingUser(0);
}

void SimpleTitleController::OnClickPlay() {
  AppManager* app = AppManager::Instance;
  // Nothing reacts while the screen is still covered or a change is under way.
  if (going_ || !app || app->GetAlphaFadeCanvas() > 0.0f) return;
  if (SoundManager::Instance) SoundManager::Instance->PlaySE(SEID::ButtonOn);
  if (!engine::SceneManager::IsRegistered("Game")) {
    app->ShowCommonMessageDialog(app->GetLocalizedStr("Msg_CannotStartLevel"));
    return;
  }
  going_ = true;
  const int level = std::max(1, AppPorts::Get().highestOpenLevel());
  AppPorts::Get().SetCurrentLevel(level);
  app->LogEventLevelStart(level);
  KLOG_INFO("title", "playing level {}", level);
  if (SoundManager::Instance) SoundManager::Instance->StopBGMTitle();
  app->MoveScene("Game", kTitleSceneName, true, {}, false, {});
}

}  // namespace kelvo
