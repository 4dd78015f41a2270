/*
 * Replays a recorded tournament hole as a still trail of ghost balls. Start gives the builder its
 * course, chooses the world and launches a coroutine, which waits until the built course has a
 * camera and a hole number sign. Ready then fills the texts from the log, places the ghosts and
 * uncovers the screen. If the build fails, a message dialog leads to OnClickQuit instead. The
 * rotate buttons only set a speed, which Update turns into the camera's angle while one is held.
 */
#include "game/play/GameViewerController.h"

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"
#include "game/physics/CourseBuilder.h"
#include "game/physics/HoleNumber.h"
#include "game/play/GameCamera.h"
#include "game/play/HoleServices.h"
#include "game/play/HoleSetup.h"
#include "game/play/TextLabel.h"

namespace kelvo {

namespace {
// A label that was never set or is already gone is skipped.
void SetText(const engine::Ref<TextLabel>& label, const std::string& text) {
  if (TextLabel* t = label.Get()) t->SetText(text);
}
}  // namespace

int GameViewerController::PlaceGhostTrail(const TournamentLogData& log, const std::vector<GhostTemplate>& templates,
                                          engine::Transform* parent) {
  // Besides having nothing to draw with, an empty list would make the modulo in the loop divide by
  // zero.
  if (templates.empty()) {
    KLOG_ERROR("viewer", "no ghost ball templates: no trail drawn");
    return 0;
  }
  int placed = 0;
  for (size_t i = 0; i < log.listShotLog.size(); ++i) {
    // With two templates, strokes 1, 2 and 3 get templates 0, 1 and 0, so neighbouring strokes
    // differ in look.
    const GhostTemplate& tpl = templates[i % templates.size()];
    for (const auto& p : log.listShotLog[i].listBallPos) {
      // The second number runs on through the whole trail: if stroke 1 has three positions they
      // are Ghost1_1 to Ghost1_3, and stroke 2 begins at Ghost2_4.
      engine::GameObject* g = engine::GameObject::Create(fmt::format("Ghost{}_{}", i + 1, placed + 1), parent);
      auto* mr = g->AddComponent<engine::MeshRenderer>();
      mr->mesh = engine::Mesh::Primitive(engine::PrimitiveType::Sphere);
      mr->castShadows = false;
      engine::Material& m = mr->material();
      m.color = tpl.color;
      // Only a colour with alpha below 1 needs the transparent path; the default template, at
      // 0.45, does.
      m.transparent = tpl.color.a < 1.0f;
      g->transform()->SetLocalScale(glm::vec3(tpl.diameter));
      g->transform()->SetPosition({p[0], p[1], p[2]});
      g->transform()->SetRotation(glm::quat(1, 0, 0, 0));
      ++placed;
    }
  }
  return placed;
}

void GameViewerController::Start() {
  // The log's hole: the builder starts after this controller, in the same frame.
  if (CourseBuilder* b = courseBuilder.Get()) b->toBuild = hole_data::CourseToBuildNow();
  for (auto& [text, key] : localizedTexts)
    if (engine::Text* t = text.Get()) t->SetText(hole_app::GetLocalizedStr(key));
  hole_app::SetPhase(GamePhase::GameView);
  ChooseWorldScene();
  StartCoroutine(CourseWaitTask());
}

// The world of the log's hole, as a hole chooses it: the energy-saving variant, an already
// loaded world reused, the previous one unloaded.
void GameViewerController::ChooseWorldScene() {
  DataManager* dm = hole_data::DM();
  if (!dm) return;
  const std::string wanted = dm->flagEnergySaving
                                 ? hole_app::GetWorldSceneNameEcoWithWorldIndex(dm->worldIndexTournamentHole)
                                 : hole_app::GetWorldSceneNameWithWorldIndex(dm->worldIndexTournamentHole);
  hole_setup::ShowWorldScene(*this, wanted, loadedWorldName, "viewer");
}

engine::Task GameViewerController::CourseWaitTask() {
  // The builder starts later in this same frame, so looking for its camera and sign before the
  // next one would be too early.
  co_await engine::NextFrame();
  bool holeNumberSet = false;
  while (true) {
    CourseBuilder* builder = courseBuilder.Get();
    // With the builder gone the wait ends without Ready. There is no time limit: otherwise the
    // loop runs until the build fails or both parts are found.
    if (!builder) co_return;
    if (builder->buildFailed) {
      // The log's hole does not build: say so, and the button goes back to the title.
      KLOG_ERROR("viewer", "the play log's course data builds nothing");
      // Ready, which normally uncovers the screen, is not reached on this path, so the fade-in has
      // to happen here for the dialog to be seen.
      hole_app::FadeInScreen();
      engine::Ref<GameViewerController> self(this);
      if (AppManager* app = services.app.Get())
        app->ShowCommonMessageDialog(hole_app::GetLocalizedStr("Msg_TmHoleDamaged"),
                                     hole_app::GetLocalizedStr("OK_Default"), false, "", [self] {
                                       if (GameViewerController* v = self.Get()) v->OnClickQuit();
                                     });
      co_return;
    }
    if (!courseCamera) courseCamera = hole_setup::FindCourseCamera(builder);
    if (!holeNumberSet) {
      engine::GameObject* signObject = nullptr;
      if (HoleNumber* sign = hole_setup::FindHoleNumberSign(builder, &signObject)) {
        DataManager* dm = hole_data::DM();
        // Without a log the sign is blanked but still counts as set; otherwise the loop would
        // never end and Ready could not report the missing log.
        sign->SetHoleNumberText(dm && dm->TmLog ? std::to_string(dm->TmLog->tournamentNumber) : "");
        holeNumberSet = true;
      }
      // The object is kept even when it came without a HoleNumber component; in that case the
      // search goes on in the next frame.
      if (signObject) objHoleNumber = signObject;
    }
    if (courseCamera && holeNumberSet) break;
    co_await engine::NextFrame();
  }
  Ready();
}

// A missing log is reported, but the screen still becomes ready and fades in, so the player can
// see it and quit.
void GameViewerController::Ready() {
  if (GameCamera* cam = courseCamera.Get()) cam->SetCameraEnable(true);
  DataManager* dm = hole_data::DM();
  const TournamentLogData* log = dm ? dm->TmLog.get() : nullptr;
  if (log) {
    SetText(textStrokes, std::to_string(log->bestStrokes));
    if (imageBall && spriteAtlasBallThumbs) {
      // The ball number is padded to two digits, so ball 7 asks for ball_th_07. If no sprite comes
      // back, the image keeps what it shows.
      if (auto s = spriteAtlasBallThumbs(fmt::format("ball_th_{:02d}", log->ballID))) imageBall->SetSprite(s);
    }
    std::string caption = hole_app::GetLocalizedStr("TM_Number_Fmt");
    // Replaces the first placeholder, three characters long: "No. {0}" with tournament 12 becomes
    // "No. 12". A text without the placeholder is shown unchanged.
    if (const auto at = caption.find("{0}"); at != std::string::npos)
      caption.replace(at, 3, std::to_string(log->keyTournamentNumber));
    SetText(textLvTm, caption);
    ghostCount_ = PlaceGhostTrail(*log, ghostTemplates, tfGhostParent.Get() ? tfGhostParent->transform() : nullptr);
    KLOG_INFO("viewer", "tournament {}: {} strokes, {} ghost balls", log->keyTournamentNumber, log->listShotLog.size(),
              ghostCount_);
  } else {
    KLOG_ERROR("viewer", "no tournament log to show");
  }
  ready_ = true;
  hole_app::FadeInScreen();
  hole_app::HideBanner();
}

void GameViewerController::OnPointerDownCameraRotateButton(int dir) {
  isCameraRotating = true;
  cameraRotateSpeed = static_cast<float>(dir) * CameraRotateAddSpeed;
}

void GameViewerController::OnPointerUpCameraRotateButton() {
  isCameraRotating = false;
  cameraRotateSpeed = 0.0f;
  // The value must return to zero here: once it has reached the limit, the range test in Update
  // blocks further change in both directions, so the next press would have no effect.
  cameraRotateValue = 0.0f;
  if (GameCamera* cam = courseCamera.Get()) cam->SetRotateAngle(0.0f);
}

// While a rotate button is held the turning rate grows by 6 degrees per second every second,
// up to 10 degrees per second.
void GameViewerController::Update() {
  if (!isCameraRotating) return;
  // The limit is tested before the step is added. With dir 1 and a frame of 1/60 s the step is 2 *
  // 3 / 60 = 0.1, negative for the course camera, and the last step may end slightly beyond 10.
  if (cameraRotateValue > -CameraRotateMaxValue && cameraRotateValue < CameraRotateMaxValue)
    cameraRotateValue += engine::Time::deltaTime() * (isCourseCamera ? -cameraRotateSpeed : cameraRotateSpeed) *
                         CameraAdjustSpeedForBall;
  // Passed on in each frame while the button is held, also after the value has stopped growing.
  if (GameCamera* cam = courseCamera.Get()) cam->SetRotateAngle(cameraRotateValue);
}

void GameViewerController::OnClickQuit() {
  // The quit button and the failure dialog both end here, so a second call must not start another
  // scene change.
  if (leaving_) return;
  leaving_ = true;
  engine::Time::SetTimeScale(1.0f);
  // The data manager outlives this scene, so the tournament state is cleared before the title
  // loads.
  if (DataManager* dm = hole_data::DM()) {
    dm->isTournament = false;
    dm->currentHoleNumber = 1;
    dm->sTmUsableBall.clear();
  }
  hole_app::PlaySE("ButtonBack");
  hole_app::HideBanner();
  // The course is switched off only at the end of the fade-out, when the builder may already be
  // gone, hence the checked reference.
  engine::Ref<CourseBuilder> builder(courseBuilder.Get());
  auto endFadeOut = [builder] {
    if (CourseBuilder* b = builder.Get()) b->gameObject()->SetActive(false);
  };
  if (AppManager* app = services.app.Get()) {
    app->MoveScene("Title", "GameViewer", true, {}, true, endFadeOut);
  } else {
    // Without the application frame there is no fade to wait for, so the course is switched off at
    // once.
    endFadeOut();
    engine::SceneManager::LoadSceneAsync("Title");
  }
}

void GameViewerController::OnDestroy() {}

}  // namespace kelvo
