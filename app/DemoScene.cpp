/*
 * Builds a small scene in code: fog, a light, a turning camera, coloured primitives for a hole,
 * and a canvas with two captions and a button. RegisterDemoScene only hands Build to the scene
 * manager under kDemoSceneName, and the objects are made when Build is called. The solid pieces go
 * through Piece, which returns the renderer for further settings. The camera hangs under a pivot
 * that Spin turns, so the view moves while the pieces stand still.
 */
#include "app/DemoScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/time/Time.h"
#include "engine/ui/UIBuilder.h"

namespace app {
namespace {
using namespace engine;

// The returned renderer lets the caller set what the parameters leave out, as Build does for the
// ball. Only the ramp passes `euler`; the other pieces stay unrotated.
MeshRenderer* Piece(const char* name, const char* prim, glm::vec3 pos, glm::vec3 scale, glm::vec4 color,
                    glm::vec3 euler = {0, 0, 0}) {
  GameObject* g = GameObject::Create(name);
  g->transform()->SetPosition(pos);
  g->transform()->SetEulerAngles(euler);
  g->transform()->SetLocalScale(scale);
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Primitive(prim);
  r->material().color = color;
  return r;
}

// Turns its object slowly, so a window shows something alive.
class Spin : public Component {
 public:
  float degreesPerSecond = 20;
  // Scaling by the frame's seconds keeps the speed independent of the frame rate: at the pivot's
  // 12 degrees per second a full turn takes 30 s.
  void Update() override { transform()->Rotate({0, degreesPerSecond * Time::deltaTime(), 0}); }
};

void Build(Scene&) {
  auto* env = GameObject::Create("Environment")->AddComponent<RenderEnvironment>();
  env->settings.fog = true;
  env->settings.fogStart = 25;
  env->settings.fogEnd = 90;

  GameObject* light = GameObject::Create("Sun");
  light->transform()->SetEulerAngles({50, -30, 0});
  light->AddComponent<Light>();

  GameObject* pivot = GameObject::Create("CameraPivot");
  pivot->AddComponent<Spin>()->degreesPerSecond = 12;
  GameObject* cam = GameObject::Create("Main Camera", pivot->transform());
  cam->tag = "MainCamera";
  cam->transform()->SetLocalPosition({0, 7, -11});
  // Aimed once, while the pivot is still unturned. After that the pivot carries position and
  // direction together, so no further aiming is needed.
  cam->transform()->LookAt({0, 0, 1});
  cam->AddComponent<Camera>()->fieldOfView = 55;

  Piece("Ground", "plane", {0, -0.05f, 0}, {6, 1, 6}, {0.42f, 0.62f, 0.36f, 1});
  Piece("Green", "cube", {0, 0, 2}, {5, 0.2f, 12}, {0.33f, 0.78f, 0.38f, 1});
  // The green is 5 wide and ends at x = 2.5 on each side; a rail 0.2 wide centred at 2.6 covers
  // 2.5 to 2.7 and so touches the edge without overlap.
  Piece("RailL", "cube", {-2.6f, 0.3f, 2}, {0.2f, 0.6f, 12}, {0.95f, 0.95f, 0.92f, 1});
  Piece("RailR", "cube", {2.6f, 0.3f, 2}, {0.2f, 0.6f, 12}, {0.95f, 0.95f, 0.92f, 1});
  Piece("Wall", "cube", {0, 0.6f, -1.5f}, {2.4f, 1.2f, 0.3f}, {0.95f, 0.55f, 0.2f, 1});
  Piece("Bumper", "cylinder", {1.2f, 0.45f, 4}, {0.8f, 0.35f, 0.8f}, {0.25f, 0.5f, 0.95f, 1});
  Piece("Ramp", "cube", {-1.0f, 0.25f, 5.5f}, {1.6f, 0.2f, 2.5f}, {0.85f, 0.75f, 0.4f, 1}, {-12, 0, 0});
  Piece("Cup", "cylinder", {0, 0.1f, 7}, {0.6f, 0.02f, 0.6f}, {0.08f, 0.08f, 0.08f, 1});
  Piece("Pole", "cylinder", {0, 1.1f, 7}, {0.06f, 1.0f, 0.06f}, {0.9f, 0.9f, 0.9f, 1});
  Piece("Flag", "cube", {0.35f, 1.85f, 7}, {0.6f, 0.4f, 0.03f}, {0.95f, 0.2f, 0.25f, 1});
  // The green's top is at y = 0.1 and the ball's radius is 0.25, so a centre at 0.35 makes it rest
  // on the surface.
  auto* ball = Piece("Ball", "sphere", {0, 0.35f, -3}, {0.5f, 0.5f, 0.5f}, {1, 1, 1, 1});
  ball->material().specular = 0.5f;
  // Half a turn after the start the camera is at z = 11, and the wall at z = -1.5 then stands
  // between it and the ball's centre, which is when this colour matters.
  ball->seeThrough = true;
  ball->seeThroughColor = {1.0f, 0.85f, 0.2f, 0.7f};

  Canvas* canvas = ui::CreateCanvas("Canvas", 0, 0.5f);
  Text* title = ui::CreateText(canvas->transform(), "Title", "Kelvoshot", 110, {1, 1, 1, 1});
  ui::Place(title->rectTransform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -120}, {0, 160});
  title->fontStyle = FontStyle::Bold;
  title->outlineWidth = 3;
  Text* sub = ui::CreateText(canvas->transform(), "Subtitle", "renderer and interface check", 48,
                             {1, 1, 1, 0.9f});
  ui::Place(sub->rectTransform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -270}, {0, 80});
  sub->outlineWidth = 2;
  Button* b = ui::CreateButton(canvas->transform(), "Play", "PLAY");
  ui::PlaceAt(b->GetComponent<RectTransform>(), {0.5f, 0}, {0, 200}, {520, 150});
}
}  // namespace

void RegisterDemoScene() { SceneManager::Register(kDemoSceneName, Build); }

}  // namespace app
