// The "GameViewer" scene: the course builder (it builds the tournament hole of the play log),
// the ghost balls' parent and their looks, the light of the hole, and the screen: the caption,
// the best's strokes and ball, the rotate buttons (held) and quit.
#include "game/scenes/GameViewerScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIBuilder.h"
#include "game/physics/CourseBuilder.h"
#include "game/play/GameViewerController.h"
#include "game/play/TextLabel.h"
#include "engine/render/Texture.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuilder.h"
#include "game/scenes/DialogParts.h"
#include "game/scenes/HoleScreenParts.h"
#include "game/ui/CommonWidgets.h"
#include "game/ui/ScreenAdaptation.h"

namespace kelvo {

// Makes the controller first, then fills its fields as the world and the screen parts are created.
// The callbacks at the end lead back to it, so the screen elements hold no state of the replay
// themselves.
void BuildGameViewerScene(engine::Scene& /*scene*/) {
  using engine::ui::Place;
  using engine::ui::PlaceAt;
  const glm::vec4 white{1, 1, 1, 1}, shade{0.05f, 0.08f, 0.16f, 0.55f};
  engine::GameObject* ctrlObj = engine::GameObject::Create("GameViewerController");
  auto* viewer = ctrlObj->AddComponent<GameViewerController>();
  viewer->services = GameServices::Running();
  // Copied into the button callbacks in place of the raw pointer; each callback tests it and does
  // nothing when the controller is gone.
  engine::Ref<GameViewerController> ctrl(viewer);
  viewer->courseBuilder = engine::GameObject::Create("CourseBuilder")->AddComponent<CourseBuilder>();
  viewer->tfGhostParent = engine::GameObject::Create("Ghosts");
  // One look per stroke, in turn: translucent balls in four colours.
  viewer->ghostTemplates = {{{1.0f, 1.0f, 1.0f, 0.55f}, 0.42f},
                            {{1.0f, 0.78f, 0.2f, 0.55f}, 0.42f},
                            {{0.35f, 0.75f, 1.0f, 0.55f}, 0.42f},
                            {{1.0f, 0.42f, 0.55f, 0.55f}, 0.42f}};
  // Hands over the lookup itself without calling it, so the controller can ask for a ball's
  // picture once it knows which ball to show.
  viewer->spriteAtlasBallThumbs = dialog_parts::BallThumb;

  MakeHoleLook();
  engine::Transform* root = MakeHoleScreenCanvas();

  engine::Image* headerBg = engine::ui::CreateImage(root, "Header", shade, "rounded");
  // As wide as the parent less 24 units at each side, and 220 high.
  Place(headerBg->rectTransform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-48, 220});
  engine::Transform* header = headerBg->transform();
  auto text = [&](engine::Transform* parent, const char* name, const char* t, int size, glm::vec2 anchor,
                  glm::vec2 pos, glm::vec2 box, engine::TextAnchor align, bool bold = false) {
    TextLabel* label = CreateLabel(parent, name, t, {.size = size, .color = white, .bold = bold, .align = align});
    PlaceAt(label->rectTransform(), anchor, pos, box);
    return label;
  };
  viewer->textLvTm = text(header, "TextLvTm", "", 64, {0, 1}, {40, -28}, {640, 90}, engine::TextAnchor::UpperLeft, true);
  // Pairs a label with its key in the string table. The label starts empty and gets its words from
  // the controller, so a new fixed caption needs an entry here, or it stays blank.
  viewer->localizedTexts.emplace_back(
      text(header, "CaptionReplay", "", 34, {0, 0}, {40, 24}, {400, 50}, engine::TextAnchor::LowerLeft), "Viewer_Replay");
  viewer->localizedTexts.emplace_back(
      text(header, "CaptionStrokes", "", 34, {1, 1}, {-40, -28}, {300, 50}, engine::TextAnchor::UpperRight),
      "Viewer_Strokes");
  // Holds a value rather than a fixed caption, so it goes to a field of its own and not into
  // localizedTexts.
  viewer->textStrokes = text(header, "TextStrokes", "", 96, {1, 0}, {-40, 14}, {200, 120},
                             engine::TextAnchor::LowerRight, true);
  engine::Image* ball = engine::ui::CreateImage(header, "ImageBall", white, "circle");
  PlaceAt(ball->rectTransform(), {1, 0.5f}, {-270, -10}, {120, 120});
  // Keeps a picture of other proportions from being stretched to the 120 x 120 box.
  ball->preserveAspect = true;
  ball->raycastTarget = false;
  viewer->imageBall = ball;

  // The same held button as in the Game scene, bound to this controller: the press sends a
  // direction, the release sends none.
  auto rotate = [&](const char* name, int dir, glm::vec2 anchor, glm::vec2 pos, float spin) {
    MakeHeldRotateButton(
        root, name, anchor, pos, spin,
        [ctrl, dir] {
          if (GameViewerController* v = ctrl.Get()) v->OnPointerDownCameraRotateButton(dir);
        },
        [ctrl] {
          if (GameViewerController* v = ctrl.Get()) v->OnPointerUpCameraRotateButton();
        });
  };
  // The signs are the reverse of the Game scene's, where left is 1 and right is -1. They go to a
  // different controller with its own sense of turning, so don't copy them from one scene to the
  // other. The arrowhead angles are the same in both.
  rotate("RotateLeftButton", -1, {0, 0}, {150, 170}, 90.0f);
  rotate("RotateRightButton", 1, {1, 0}, {-150, 170}, -90.0f);
  // Made with its key as the caption, which the controller replaces from the string table.
  engine::Button* quit = engine::ui::CreateButton(root, "QuitButton", "Viewer_Quit", {0.86f, 0.28f, 0.3f, 0.95f}, 44);
  // The caption sits on a child of the button, hence the search below it. If no text is found,
  // nothing is registered for translation.
  if (auto* label = quit->gameObject()->GetComponentInChildren<engine::Text>(true))
    viewer->localizedTexts.emplace_back(label, "Viewer_Quit");
  PlaceAt(quit->GetComponent<engine::RectTransform>(), {0.5f, 0}, {0, 120}, {330, 110});
  quit->gameObject()->AddComponent<ButtonPressScalingAnimation>();
  // Unlike the rotate buttons, quitting acts on a complete click, not on the press.
  quit->onClick.Connect([ctrl] {
    if (GameViewerController* v = ctrl.Get()) v->OnClickQuit();
  });
}

// Ties the name to the builder, which must happen before the scene is loaded by that name.
void RegisterGameViewerScene() { engine::SceneManager::Register(kGameViewerSceneName, BuildGameViewerScene); }

}  // namespace kelvo
