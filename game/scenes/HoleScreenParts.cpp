/*
 * Supplies the pieces that the Game and GameViewer builders both put together: light and fog, the
 * canvas with its safe area, and a button that reports press and release. The functions keep no
 * state and create new objects at each call, so a scene calls the first two once and hangs its
 * widgets under the transform it gets back.
 */
#include "game/scenes/HoleScreenParts.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/render/Light.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBuilder.h"
#include "game/ui/CommonWidgets.h"
#include "game/ui/ScreenAdaptation.h"

namespace kelvo {

void MakeHoleLook() {
  engine::GameObject* sun = engine::GameObject::Create("Sun");
  sun->transform()->SetEulerAngles({52.0f, -35.0f, 0.0f});
  sun->AddComponent<engine::Light>();
  auto* env = engine::GameObject::Create("Environment")->AddComponent<engine::RenderEnvironment>();
  env->settings.fog = true;
  // Fog sets in at 35 units and is complete at 140.
  env->settings.fogStart = 35.0f;
  env->settings.fogEnd = 140.0f;
}

engine::Transform* MakeHoleScreenCanvas() {
  engine::Canvas* canvasC = engine::ui::CreateCanvas("Canvas", 0, 0.5f);
  canvasC->gameObject()->AddComponent<CanvasScreenAutoFix>();
  engine::GameObject* canvas = canvasC->gameObject();
  engine::RectTransform* safe = engine::ui::CreateRect("SafeArea", canvas->transform());
  safe->Stretch();
  // The component sits on the canvas but adjusts the panel given here, so the stretched child is
  // created first.
  canvas->AddComponent<SetCanvasBounds>()->panel = safe;
  return safe->transform();
}

// Both callbacks must be set: they are called without a test, and an empty std::function throws.
engine::GameObject* MakeHeldRotateButton(engine::Transform* parent, const char* name, glm::vec2 anchor, glm::vec2 pos,
                                         float spin, std::function<void()> down, std::function<void()> up) {
  using engine::ui::PlaceAt;
  engine::Image* bg = engine::ui::CreateImage(parent, name, {0.1f, 0.45f, 0.9f, 0.92f}, "circle");
  PlaceAt(bg->rectTransform(), anchor, pos, {210, 210});
  auto* b = bg->gameObject()->AddComponent<engine::Button>();
  b->targetGraphic = bg;
  bg->gameObject()->AddComponent<ButtonPressScalingAnimation>();
  engine::Image* icon = engine::ui::CreateImage(bg->transform(), "Icon", {1, 1, 1, 1}, "triangle");
  PlaceAt(icon->rectTransform(), {0.5f, 0.5f}, {0, 0}, {90, 90});
  icon->transform()->SetLocalEulerAngles({0, 0, spin});
  // Lets a press on the arrowhead reach the circle, which carries the trigger.
  icon->raycastTarget = false;
  auto* t = bg->gameObject()->AddComponent<engine::EventTrigger>();
  // The callback moves into the closure, so it lives as long as the connection.
  t->onPointerDown.Connect([down = std::move(down)](engine::PointerEventData&) { down(); });
  t->onPointerUp.Connect([up = std::move(up)](engine::PointerEventData&) { up(); });
  return bg->gameObject();
}

}  // namespace kelvo
