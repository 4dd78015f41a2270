// Course mode: the hole is one of the nine holes of a prebuilt course scene ("C1" ... "C5")
// loaded on top of the game scene, instead of a course built from a level line. Also the
// scores that go to the rankings when the clear screen has shown its first stage.
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/time/Time.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/net/MyWebRequest.h"
#include "game/physics/BallBase.h"
#include "game/physics/CourseBuilder.h"
#include "game/physics/FloorMerge.h"
#include "game/physics/HoleInfo.h"
#include "game/physics/HoleNumber.h"
#include "game/physics/zones/Zones.h"
#include "game/play/GameCamera.h"
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"
#include "game/play/TextLabel.h"

#include <fmt/format.h>

namespace kelvo {

namespace {

// The newest loaded scene of that name: right after a retry or the next hole the previous
// hole's course scene is still there (it goes a second after the fade-out).
engine::Scene* NewestSceneNamed(const std::string& name) {
  engine::Scene* found = nullptr;
  for (engine::Scene* s : engine::SceneManager::LoadedScenes())
    if (s->name() == name) found = s;
  return found;
}

template <class T>
std::vector<T*> ComponentsInScene(engine::Scene* scene) {
  std::vector<T*> out;
  for (engine::GameObject* root : scene->GetRootGameObjects())
    for (T* c : root->GetComponentsInChildren<T>(true)) out.push_back(c);
  return out;
}

engine::GameObject* TaggedInScene(engine::Scene* scene, const std::string& tag) {
  for (engine::GameObject* root : scene->GetRootGameObjects()) {
    if (root->CompareTag(tag)) return root;
    for (engine::Transform* t : root->GetComponentsInChildren<engine::Transform>(true))
      if (t->gameObject()->CompareTag(tag)) return t->gameObject();
  }
  return nullptr;
}

}  // namespace

void GameController::LoadCourseScene() {
  DataManager* dm = hole_data::DM();
  const std::string name = fmt::format("C{}", dm ? dm->currentCourseNumber : 0);
  if (!engine::SceneManager::IsRegistered(name)) {
    CourseSetupFailed(fmt::format("course scene '{}' is not available", name));
    return;
  }
  auto op = engine::SceneManager::LoadSceneAsync(name, engine::LoadSceneMode::Additive);
  if (!op) {
    CourseSetupFailed(fmt::format("course scene '{}' could not be loaded", name));
    return;
  }
  engine::Ref<GameController> self(this);
  op->completed = [self, name] {
    GameController* gc = self.Get();
    if (!gc) return;
    if (engine::Scene* scene = NewestSceneNamed(name)) gc->SetupCourseHole(scene);
    else gc->CourseSetupFailed(fmt::format("course scene '{}' is not loaded", name));
  };
}

void GameController::SetupCourseHole(engine::Scene* scene) {
  DataManager* dm = hole_data::DM();
  if (!dm) return;
  engine::SceneManager::SetActiveScene(scene);
  sceneOfCourse = scene->name();
  const bool eco = dm->flagEnergySaving;
  if (eco) {
    for (engine::GameObject* root : scene->GetRootGameObjects())
      if (root->name == "World") root->SetActive(false);
    // A flat sky and flat ambient light instead of the gradient.
    for (engine::RenderEnvironment* env : ComponentsInScene<engine::RenderEnvironment>(scene)) {
      env->settings.skyColor = env->settings.horizonColor;
      env->settings.groundColor = env->settings.horizonColor;
    }
  }

  HoleInfo* info = nullptr;
  for (HoleInfo* h : ComponentsInScene<HoleInfo>(scene)) {
    if (h->holeNumber == dm->currentCourseHoleNbr && !info) {
      info = h;
      h->gameObject()->SetActive(true);
      h->SetPoleOnOff(true);
    } else if (eco) {
      h->gameObject()->SetActive(false);
    } else {
      h->SetPoleOnOff(false);
      h->StopAutoMovingObject();
    }
  }
  if (!info) return CourseSetupFailed("HoleInfo Component is not found");
  currentHoleInfo = info->gameObject();
  // The played hole's animals count time and draw chance from here, as on a level's hole.
  info->clock.Start(engine::Time::timeAsDouble());

  engine::GameObject* camObj = TaggedInScene(scene, "CourseCamera");
  if (!camObj) return CourseSetupFailed("CourseCamera is not found");
  StartGrass* mat = info->gameObject()->GetComponentInChildren<StartGrass>(true);
  if (!mat) return CourseSetupFailed("StartGrass is not found");
  engine::GameObject* tee = mat->objBallPoint.Get();
  if (!tee) return CourseSetupFailed("objBallPoint is not found");
  HoleNumber* sign = info->gameObject()->GetComponentInChildren<HoleNumber>(true);
  if (!sign) return CourseSetupFailed("HoleNumber is not found");

  // The one course camera of the scene goes to this hole's pivot.
  auto* cam = camObj->GetComponent<GameCamera>();
  if (!cam) {
    cam = camObj->AddComponent<GameCamera>();
    cam->isCourseCamera = true;
  }
  if (engine::GameObject* pivot = info->tfCourseCameraPivot.Get()) {
    camObj->transform()->SetPosition(pivot->transform()->position());
    camObj->transform()->SetEulerAngles(pivot->transform()->eulerAngles());
  }
  if (engine::GameObject* c = CourseBuilder::FindCameraObject(*camObj)) {
    c->transform()->SetLocalPosition(info->courseCameraLocalPosition);
    c->transform()->SetLocalEulerAngles(info->courseCameraLocalEulerAngle);
  }
  courseCamera = cam;
  cam->SetGameController(this);

  objBallStartPoint = tee;
  sign->SetHoleNumberText(dm->GetPoleHoleNumberString());
  objHoleNumber = sign->gameObject();
  // The hole's static floor pieces become one collider, as for a level.
  MergeFloorColliders(*info->gameObject(), gameObject());

  InitHoleInfo();
  engine::Ref<GameController> self(this);
  engine::Ref<HoleInfo> infoRef(info);
  Invoke(0.1f, [self, infoRef] {
    GameController* gc = self.Get();
    HoleInfo* h = infoRef.Get();
    if (!gc || !h) return;
    DataManager* d = hole_data::DM();
    gc->SpawnBall();
    hole_app::FadeInScreen();
    if (d) d->CountUpRetry(d->GetKeyNoForCourseMode());
    SetActiveObj(gc->objBallSelectButton, true);
    if (GameCamera* ballCam = gc->ballCamera.Get()) {
      ballCam->SetCourseObjectListAndHoleNumberObject(h->GetCouseObjectList(), gc->objHoleNumber.Get());
      ballCam->SetGameController(gc);
    }
    // Shot logs belong to one hole; the previous hole's are not this one's.
    hole_data::DeleteShotLog();
    hole_app::HideBanner();
    if (!(d && d->flagRec)) hole_app::StartGameMusic();
    if (d && d->flagRec)
      gc->Invoke(0.3f, [self] {
        if (self) hole_app::StartRecording([] { KLOG_DEBUG("hole", "recording preview available"); });
      });
  });
}

void GameController::SetActiveObj(const engine::Ref<engine::GameObject>& obj, bool on) {
  if (engine::GameObject* g = obj.Get()) g->SetActive(on);
}

// A course scene that cannot be set up leaves the hole unplayable; the player is told and is
// taken back to the title rather than left in front of a black screen.
void GameController::CourseSetupFailed(const std::string& why) {
  KLOG_ERROR("hole", "{}", why);
  hole_app::FadeInScreen();
  engine::Ref<GameController> self(this);
  auto toTitle = [self] {
    if (GameController* gc = self.Get()) gc->OnClickQuit();
  };
  if (AppManager* app = services.app.Get()) {
    app->ShowCommonMessageDialog(app->GetLocalizedStr("Msg_CourseCannotStart"), app->GetLocalizedStr("OK_Default"),
                                 true, "", toTitle);
  } else {
    toTitle();
  }
}

void GameController::HighlightBallForCourse(engine::GameObject& ballObj) {
  for (engine::MeshRenderer* r : ballObj.GetComponentsInChildren<engine::MeshRenderer>(true)) {
    r->seeThrough = true;
    r->seeThroughColor = glm::vec4(1.0f);
  }
}

// Cup-in in course mode: the next hole opens, the hole's result is kept, and the course's
// totals go to the server.
void GameController::CupInCourseMode() {
  DataManager* dm = hole_data::DM();
  earnStars = GetEarnStars();
  ShowCupInEffect(earnStars);
  const int course = dm->currentCourseNumber;
  const int hole = dm->currentCourseHoleNbr;
  dm->UnlockCourseHole(course, hole + 1);
  prevStrokes = dm->GetCourseStrokes(course, hole);
  dm->ClearCourseHole(course, hole, earnStars, currentStrokes);
  dm->SavePlayerData();
  const int b = dm->SetBestStrokesForBonus(dm->GetKeyNoForCourseMode(), currentStrokes);
  bonusGagePlusValue = std::max(0, hole_rules::BonusPointsLevel(b, currentStrokes, stars[3]));
  dm->SavePlayerData();
  if (!dm->UserID.empty())
    if (MyWebRequest* web = MyWebRequest::Get())
      web->CSSendScore(dm->UserID, course, dm->GetTotalStarsInCourse(course), dm->GetTotalStrokesInCourse(course));

  const bool best = hole_rules::IsImprovedBest(prevStrokes, currentStrokes);
  isBestStrokesResult = best;
  const int earned = earnStars;
  engine::Ref<GameController> self(this);
  idClearUI_ = Invoke(1.0f, [self, earned, best] {
    if (GameController* gc = self.Get()) gc->result.ShowClear(earned, best);
  });
}

// After the clear screen's first stage: the course board's score in course mode, the level
// board's two scores otherwise; only when the server has not yet taken a score this high.
void GameController::SendScoreToRanking() {
  DataManager* dm = hole_data::DM();
  if (!dm || dm->isTournament || dm->isPastTM || dm->UserID.empty()) return;
  MyWebRequest* web = MyWebRequest::Get();
  if (!web) return;
  if (dm->isCourse) {
    const int32_t score = dm->GetTotalScoreCourseMode();
    if (score <= dm->GetSentScoreCS()) return;
    web->CSEntryRank(dm->UserID, dm->GetPlayerName(), score, [data = services.data](const WebRequestData* reply) {
      if (DataManager* d = data.Get()) d->CallbackSendScoreCS(reply);
    });
    return;
  }
  const int32_t score = dm->GetTotalScore();
  const int32_t score4 = dm->GetTotalScore4();
  if (score <= dm->GetSentScore() && score4 <= dm->GetSentScore4()) return;
  web->SendScore4(dm->UserID, score, score4, [data = services.data](const WebRequestData* reply) {
    if (DataManager* d = data.Get()) d->CallbackSendScore4(reply);
  });
}

}  // namespace kelvo
