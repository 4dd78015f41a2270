#include "game/scenes/GameScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/physics/CourseBuilder.h"
#include "game/play/GameCamera.h"
#include "game/play/GameController.h"
#include "game/play/TextLabel.h"

#include <fmt/format.h>

namespace kelvo {
namespace {

constexpr int kNumBalls = 40;

engine::GameObject* Child(engine::GameObject* parent, const char* name, bool active = true) {
  engine::GameObject* g = engine::GameObject::Create(name, parent ? parent->transform() : nullptr);
  g->SetActive(active);
  return g;
}

TextLabel* Label(engine::GameObject* parent, const char* name, const char* text = "") {
  TextLabel* t = Child(parent, name)->AddComponent<TextLabel>();
  t->text = text;
  return t;
}

}  // namespace

void BuildGameScene(engine::Scene& /*scene*/) {
  engine::GameObject* ctrlObj = engine::GameObject::Create("GameController");
  GameController* gc = ctrlObj->AddComponent<GameController>();

  engine::GameObject* builderObj = engine::GameObject::Create("CourseBuilder");
  gc->courseBuilder = builderObj->AddComponent<CourseBuilder>();

  // The ball camera: a pivot at the ball turned about its vertical axis, the camera behind it.
  engine::GameObject* pivot = engine::GameObject::Create("BallCameraPivot");
  GameCamera* ballCam = pivot->AddComponent<GameCamera>();
  ballCam->isCourseCamera = false;
  engine::GameObject* cam = Child(pivot, "Camera");
  cam->transform()->SetLocalPosition({0.0f, 2.2f, -4.5f});
  cam->transform()->SetLocalEulerAngles({22.0f, 0.0f, 0.0f});
  gc->ballCamera = ballCam;

  for (int i = 1; i <= kNumBalls; ++i) gc->ballTemplates.push_back(fmt::format("Balls/Ball{:02}", i));
  // Crates and other loose obstacles live on layer 11.
  gc->layerMovableObj = 1u << 11;

  for (int i = 0; i < 3; ++i) {
    engine::GameObject* fx = engine::GameObject::Create(fmt::format("EffectBlast{}", i + 1));
    fx->SetActive(false);
    gc->effectBlast.emplace_back(fx);
  }

  // Screen elements. Drawing them belongs to the UI layer; the controller only shows, hides
  // and fills them.
  engine::GameObject* canvas = engine::GameObject::Create("Canvas");
  engine::GameObject* header = Child(canvas, "Header");
  gc->textLevel = Label(header, "TextLevel");
  gc->textTournament = Label(header, "TextTournament");
  gc->textStrokes = Label(header, "TextStrokes", "0");
  engine::GameObject* targets = Child(header, "TargetArea");
  gc->objTargetArea = targets;
  for (const char* n : {"TextTarget3", "TextTarget2", "TextTarget1", "TextTargetLimit"})
    gc->textTargets.emplace_back(Label(targets, n));
  engine::GameObject* tmTargets = Child(header, "TargetAreaTm");
  gc->objTargetAreaTm = tmTargets;
  gc->textTmLimit = Label(tmTargets, "TextLimit");
  engine::GameObject* ptmTargets = Child(header, "TargetAreaPastTm");
  gc->objTargetAreaPastTm = ptmTargets;
  gc->textPastTmLimit = Label(ptmTargets, "TextLimit");
  engine::GameObject* missionTargets = Child(header, "TargetAreaMission");
  gc->objTargetAreaMission = missionTargets;
  gc->textMissionTarget = Label(missionTargets, "TextTarget");
  gc->textMissionLimit = Label(missionTargets, "TextLimit");
  gc->textMissionInfo = Label(header, "TextMissionInfo");

  gc->uiShotCtrl = Child(canvas, "ShotInput", false);
  gc->objBallSelectButton = Child(canvas, "BallSelectButton", false);
  gc->objCameraFarButton = Child(canvas, "CameraFarButton");
  gc->objCameraNearButton = Child(canvas, "CameraNearButton", false);
  engine::GameObject* support = Child(canvas, "ShotSupport", false);
  gc->objShotSupport = support;
  gc->objShotAdjustDispButton = Child(support, "AdjustDispButton");
  gc->objShotSupportAdjust = Child(support, "Adjust");
  gc->rectRedoArea = Child(canvas, "RedoArea", false);
  gc->canvGpConfirm = Child(canvas, "ConfirmTicket", false);
  gc->canvGpBallGet = Child(canvas, "BallGet", false);
  gc->canvGpPause = Child(canvas, "Pause", false);
  gc->canvGpGameOver = Child(canvas, "GameOver", false);
  gc->canvGpClear = Child(canvas, "Clear", false);
  gc->canvGp100LvClearMsg = Child(canvas, "Lv100ClearMsg", false);
  for (const char* n : {"MissionButton", "LevelSelectButton", "PastTMSelectButton", "HoleSelectButton",
                        "DoubleRewardButton", "TicketArea", "ShareArea", "ShareAreaGameOver",
                        "SkipLevelButton", "Connecting"})
    gc->objsHiddenAtStart.emplace_back(Child(canvas, n));
}

void RegisterGameScene() { engine::SceneManager::Register(kGameSceneName, BuildGameScene); }

}  // namespace kelvo
