#include "game/scenes/TitleScene.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/audio/SoundManager.h"
#include "game/core/AppManager.h"
#include "game/core/AppManagerPorts.h"
#include "game/data/DataManager.h"
#include "game/i18n/TextLocalizerMulti.h"
#include "game/scenes/SceneWidgets.h"
#include "game/ui/UiGroup.h"

namespace kelvo {

void BuildTitleScene(engine::Scene& /*scene*/) {
  engine::Canvas* canvasComp = MakeCanvas(nullptr, "Title", 0);
  engine::GameObject* root = canvasComp->gameObject();
  auto* ctl = root->AddComponent<SimpleTitleController>();
  engine::GameObject* canvas = root;
  // Sky, a green lawn and a flag: a plain picture until the course background is built.
  MakePanel(canvas, "Sky", {0.45f, 0.72f, 0.95f, 1});
  engine::GameObject* lawn = MakePanel(canvas, "Lawn", {0.36f, 0.7f, 0.36f, 1});
  Stretch(lawn, 0, 0, 0, 1250);
  engine::GameObject* green = MakePanel(canvas, "Green", {0.45f, 0.8f, 0.42f, 1}, "circle");
  PlaceAt(green, {0.5f, 0.0f}, {0, 520}, {820, 300});
  engine::GameObject* cup = MakePanel(canvas, "Cup", {0.1f, 0.15f, 0.1f, 1}, "circle");
  PlaceAt(cup, {0.5f, 0.0f}, {140, 540}, {90, 36});
  engine::GameObject* pole = MakePanel(canvas, "Pole", {0.95f, 0.95f, 0.95f, 1});
  PlaceAt(pole, {0.5f, 0.0f}, {140, 700}, {12, 300});
  engine::GameObject* flag = MakePanel(canvas, "Flag", {0.95f, 0.3f, 0.25f, 1});
  PlaceAt(flag, {0.5f, 0.0f}, {205, 800}, {130, 90});
  engine::GameObject* ball = MakePanel(canvas, "Ball", {1, 1, 1, 1}, "circle");
  PlaceAt(ball, {0.5f, 0.0f}, {-220, 470}, {60, 60});
  UiText* name = MakeLabel(canvas, "GameName", "Title_GameName", 150, "BoldStrkShadow", {1, 1, 1, 1});
  PlaceAt(name->gameObject(), {0.5f, 1.0f}, {0, -420}, {1040, 220});
  // Seven kana or Hangul syllables need a smaller size than the Latin name.
  name->GetComponent<TextLocalizerMulti>()->fontSizes = {150, 124, 150, 150, 150, 150, 140, 140, 130};
  UiText* sub = MakeLabel(canvas, "Subtitle", "Title_Subtitle", 56, "NotoSansBold", {0.1f, 0.25f, 0.5f, 1});
  PlaceAt(sub->gameObject(), {0.5f, 1.0f}, {0, -610}, {1000, 100});
  ctl->buttonPlay = MakeButton(canvas, "PlayButton", "Title_Play", 80, {0.98f, 0.55f, 0.12f, 1});
  PlaceAt(ctl->buttonPlay->gameObject(), {0.5f, 0.0f}, {0, 240}, {560, 170});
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
  if (AppManager::Instance)
    AppManager::Instance->SetUserPropertyRewardUsingUser(DataManager::Instance ? DataManager::Instance->NumRewardedAdsUsed : 0);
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
