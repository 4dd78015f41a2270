#include "game/play/GameOverScreen.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIBuilder.h"
#include "game/play/GameController.h"
#include "game/play/TextLabel.h"

namespace kelvo {

namespace {

TextLabel* Label(engine::Transform* parent, const char* name, const std::string& text, int size, glm::vec2 pos,
                 glm::vec2 box, glm::vec4 color) {
  engine::GameObject* g = engine::ui::CreateRect(name, parent)->gameObject();
  auto* l = g->AddComponent<TextLabel>();
  l->text = text;
  l->fontSize = size;
  l->color = color;
  l->alignment = engine::TextAnchor::MiddleCenter;
  l->fontStyle = engine::FontStyle::Bold;
  l->outlineWidth = 2.0f;
  l->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
  engine::ui::PlaceAt(l->rectTransform(), {0.5f, 0.5f}, pos, box);
  return l;
}

}  // namespace

void BuildPauseAndGameOverScreens(GameController* gc, engine::Transform* root) {
  using engine::ui::PlaceAt;
  const glm::vec4 white{1, 1, 1, 1};
  engine::Ref<GameController> ctrl(gc);

  // Pause: the button under the header and the screen that stops the game clock.
  engine::Button* pauseButton = engine::ui::CreateButton(root, "PauseButton", "II", {0.12f, 0.16f, 0.28f, 0.85f}, 44);
  PlaceAt(pauseButton->GetComponent<engine::RectTransform>(), {1, 1}, {-90, -390}, {120, 110});
  pauseButton->onClick.Connect([ctrl] {
    if (GameController* g = ctrl.Get()) g->OnClickPause();
  });
  engine::Image* pause = engine::ui::CreateImage(root, "Pause", {0.02f, 0.03f, 0.08f, 0.7f});
  pause->rectTransform()->Stretch();
  Label(pause->transform(), "TextPause", "PAUSE", 110, {0, 200}, {800, 160}, white);
  engine::Button* resume = engine::ui::CreateButton(pause->transform(), "ResumeButton", "RESUME", {0.16f, 0.7f, 0.35f, 1}, 52);
  PlaceAt(resume->GetComponent<engine::RectTransform>(), {0.5f, 0.5f}, {0, -40}, {420, 140});
  resume->onClick.Connect([ctrl] {
    if (GameController* g = ctrl.Get()) g->OnClickResume();
  });
  pause->gameObject()->SetActive(false);
  gc->canvGpPause = pause->gameObject();
}

}  // namespace kelvo
