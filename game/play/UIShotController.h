#pragma once
// UIShotController: the shot input. A finger goes down anywhere on its touch area, drags
// downwards to set the power (the arrow grows with it) and lifts to play the stroke; a drag
// shorter than 14 units, or upwards, plays nothing. The controller places it on the tee and
// shows it only while a stroke can be played.
#include "game/core/GameServices.h"
#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

#include <glm/glm.hpp>

namespace kelvo {

class GameController;

namespace shot_input {
constexpr float kReferenceHeight = 1920.0f;  // a full-height drag counts this many units
constexpr float kMinDistance = 14.0f;        // shorter drags play nothing
constexpr float kMaxDistance = 357.143f;     // full power (17.85715)
constexpr float kUnitsPerPower = 20.0f;
// The power distance (drag units) of a drag from touchDownY to fingerY (screen pixels, y up)
// on a screen `screenHeight` pixels high; `powerRange` is the stored band (0 none, 1..5),
// used only with shot support. 0 means no stroke.
float PowerDistance(float touchDownY, float fingerY, float screenHeight, bool shotSupport, int powerRange);
// The base power of a band (1..5).
float BandBasePower(int band);
}  // namespace shot_input

class UIShotController : public engine::Component {
 public:
  GameServices services;  // the game's services, given by the screen's builder
  engine::Ref<engine::Image> imgArrow;
  engine::Ref<engine::RectTransform> rectPowerArrow;
  engine::Ref<engine::Button> btnOnBall;
  engine::Ref<engine::CanvasGroup> canvGpActiveMark;
  bool isSettingPower = false;
  engine::Ref<GameController> gameCtrl;
  glm::vec2 touchDownPos{0.0f};
  float powerDistance = 0.0f;
  engine::Ref<engine::RectTransform> rectActiveMark;

  // Pointer events of the touch area (bound to it by the scene).
  void OnPointerDownDelegate(engine::PointerEventData& data);
  void OnBeginDragDelegate(engine::PointerEventData& data);
  void OnDragDelegate(engine::PointerEventData& data);
  void OnPointerUpDelegate(engine::PointerEventData& data);

  void SetGameController(GameController* gc);
  float CalcShotPower() const { return powerDistance / shot_input::kUnitsPerPower; }
  void DrawPowerArrow(glm::vec2 dragingPos);

  // Binds the four delegates to an event trigger on the touch area.
  void BindTouchArea(engine::EventTrigger* area);

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::TweenHandle markScale_, markAlpha_;
};

}  // namespace kelvo
