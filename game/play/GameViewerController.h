#pragma once
// GameViewerController: the controller of the "GameViewer" scene. It shows how a player played
// a tournament hole: the hole is built from the play log's course line in its world, and a
// trail of ghost balls follows the recorded ball path of every stroke (one ghost template per
// stroke, in turn). No ball is played; the player turns the course camera and quits to the
// title.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/core/GameServices.h"
#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/time/Task.h"

#include <functional>
#include <memory>

#include <glm/glm.hpp>

namespace engine {
class Image;
class Text;
struct Sprite;
}  // namespace engine

namespace kelvo {

class CourseBuilder;
class GameCamera;
class TextLabel;
class UiGroup;
struct TournamentLogData;

class GameViewerController : public engine::Component {
 public:
  GameServices services;  // the game's services, given by the screen's builder
  static constexpr float CameraRotateAddSpeed = 2.0f;
  static constexpr float CameraRotateMaxValue = 10.0f;
  static constexpr float CameraAdjustSpeedForBall = 3.0f;

  // ---- scene references
  engine::Ref<CourseBuilder> courseBuilder;
  engine::Ref<engine::GameObject> tfGhostParent;
  // Ghost templates: the look of a ghost ball, one per stroke in turn.
  struct GhostTemplate {
    glm::vec4 color{1, 1, 1, 0.45f};
    float diameter = 0.5f;
  };
  std::vector<GhostTemplate> ghostTemplates;
  std::function<std::shared_ptr<engine::Sprite>(const std::string& name)> spriteAtlasBallThumbs;
  engine::Image* imageBall = nullptr;
  engine::Ref<TextLabel> textStrokes;
  engine::Ref<TextLabel> textLvTm;
  // Fixed captions, filled from the string table by key when the scene starts.
  std::vector<std::pair<engine::Ref<engine::Text>, std::string>> localizedTexts;
  std::vector<engine::Ref<UiGroup>> canvGpsHideAtUIOverlay;

  // ---- state
  engine::Ref<engine::GameObject> objHoleNumber;
  engine::Ref<GameCamera> courseCamera;
  bool isCameraRotating = false;
  float cameraRotateValue = 0.0f;
  float cameraRotateSpeed = 0.0f;
  bool isCourseCamera = true;
  std::string loadedWorldName;

  void OnPointerDownCameraRotateButton(int dir);
  void OnPointerUpCameraRotateButton();
  void OnClickQuit();

  // The ghost balls placed (for tests): one per recorded position.
  int ghostCount() const { return ghostCount_; }
  bool isReady() const { return ready_; }
  // Places the trail of a log under `parent`: stroke i's positions get template i mod count.
  // Returns the number of ghosts placed.
  static int PlaceGhostTrail(const TournamentLogData& log, const std::vector<GhostTemplate>& templates,
                             engine::Transform* parent);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ChooseWorldScene();
  engine::Task CourseWaitTask();
  void Ready();
  int ghostCount_ = 0;
  bool ready_ = false;
  bool leaving_ = false;
};

}  // namespace kelvo
