// Draws real frames in a hidden window (run under Xvfb) and reads the pixels back.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

using namespace engine;

namespace {
glm::ivec3 Pixel(const Bitmap& img, int x, int yFromBottom) {
  const uint8_t* p = img.at(x, img.height - 1 - yFromBottom);
  return {p[0], p[1], p[2]};
}

class GLRender : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!Renderer::DisplayAvailable(&why)) GTEST_SKIP() << "no display: " << why;
    WindowOptions o;
    o.hidden = true;
    r = e.AddSubsystem<Renderer>(o);
    ASSERT_TRUE(r->ok()) << r->error();
    auto* camObj = GameObject::Create("Camera");
    camObj->transform()->SetPosition({0, 3, -8});
    camObj->transform()->LookAt({0, 0, 0});
    cam = camObj->AddComponent<Camera>();
    auto* lightObj = GameObject::Create("Light");
    lightObj->transform()->SetEulerAngles({50, 30, 0});
    lightObj->AddComponent<Light>();
  }
  MeshRenderer* Add(const char* prim, glm::vec3 pos, glm::vec4 color, glm::vec3 scale = {1, 1, 1}) {
    auto* g = GameObject::Create(prim);
    g->transform()->SetPosition(pos);
    g->transform()->SetLocalScale(scale);
    auto* mr = g->AddComponent<MeshRenderer>();
    mr->mesh = Mesh::Primitive(prim);
    mr->material().color = color;
    return mr;
  }
  Bitmap Frame() {
    e.Step(1 / 60.f);
    Bitmap img;
    EXPECT_TRUE(r->ReadScreen(img));
    return img;
  }
  glm::ivec2 ScreenOf(glm::vec3 world) {
    glm::vec3 s = cam->WorldToScreenPoint(world);
    return {int(s.x), int(s.y)};
  }
  Engine e;
  Renderer* r = nullptr;
  Camera* cam = nullptr;
};
}  // namespace

TEST_F(GLRender, DrawsLitShadowedPrimitivesOverTheSky) {
  Add("plane", {0, 0, 0}, {0.3f, 0.7f, 0.3f, 1});
  auto* ball = Add("sphere", {0, 0.5f, 0}, {1, 0.2f, 0.2f, 1});
  Add("cube", {2, 0.5f, 1}, {0.9f, 0.9f, 0.2f, 1});
  const Bitmap img = Frame();
  ASSERT_EQ(img.width, Screen::width());
  ASSERT_EQ(img.height, Screen::height());
  EXPECT_GT(img.CountColours(), 50);  // shading, sky gradient, shadows: far from blank
  EXPECT_TRUE(r->stats().shadowPass);
  const glm::ivec2 c = ScreenOf(ball->transform()->position());
  const glm::ivec3 red = Pixel(img, c.x, c.y);
  EXPECT_GT(red.r, red.g + 60) << "the red ball is drawn where the camera projects it";
  const glm::ivec3 sky = Pixel(img, 10, img.height - 10);
  EXPECT_GT(sky.b, sky.r) << "the sky is bluish";
}

// A moving caster is drawn over the still casters' map, and the still depths it covered are put
// back next frame: wherever it moves, the shadow it cast before must go.
TEST_F(GLRender, AMovingCastersOldShadowIsGoneOnceItMoves) {
  Add("plane", {0, 0, 0}, {0.3f, 0.7f, 0.3f, 1});
  Add("cube", {0, 0.5f, 2.5f}, {0.9f, 0.9f, 0.2f, 1});
  auto* mover = Add("cube", {0, 0.5f, 300}, {0.2f, 0.3f, 0.9f, 1});  // out of the light's reach
  for (int i = 0; i < 5; ++i) Frame();
  const Bitmap still = Frame();
  auto changed = [&](const Bitmap& a, const Bitmap& b) {
    std::vector<size_t> at;
    for (size_t i = 0; i < a.pixels.size(); i += 4)
      if (std::memcmp(&a.pixels[i], &b.pixels[i], 3) != 0) at.push_back(i);
    return at;
  };
  const glm::vec3 spots[] = {{-2.5f, 0.5f, -0.5f}, {2.5f, 0.5f, -0.5f}, {-2.0f, 0.5f, 1.0f}};
  std::vector<size_t> before;
  for (int k = 0; k < 3; ++k) {
    mover->transform()->SetPosition(spots[k]);
    const Bitmap now = Frame();
    ASSERT_TRUE(r->stats().shadowPass);
    const std::vector<size_t> diff = changed(still, now);
    EXPECT_GT(diff.size(), 200u) << "the moving cube and its shadow show at spot " << k;
    // What the cube and its shadow covered at the spot before is as it was without it, unless
    // the cube at its new spot covers it (spots 0 and 1 are far apart; 2 is near 0).
    if (k == 1) {
      size_t left = 0;
      for (size_t i : before)
        if (std::memcmp(&still.pixels[i], &now.pixels[i], 3) != 0) ++left;
      // (a handful of edge pixels may move by a step: the light's box takes in the new spot)
      EXPECT_LT(left, before.size() / 100) << "pixels of the old shadow left behind, of " << before.size();
    }
    before = diff;
  }
  // Gone out of reach again and still: the picture is the still one.
  mover->transform()->SetPosition({0, 0.5f, 300});
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(changed(still, Frame()).size(), 0u);
}

// A few small moving casters have their shadow depths drawn on the CPU; the shadow must be the
// one GL draws once the caster stands still (back faces, depth offset, a mirrored or turned
// piece). A large one is drawn by GL over the same map.
TEST_F(GLRender, AMovingCastersShadowIsTheOneItCastsStandingStill) {
  Add("plane", {0, 0, 0}, {0.3f, 0.7f, 0.3f, 1});
  Add("cube", {0, 0.5f, 2.5f}, {0.9f, 0.9f, 0.2f, 1});
  auto* mover = Add("cube", {0, 0.5f, 300}, {0.2f, 0.3f, 0.9f, 1});  // out of the light's reach
  for (int i = 0; i < 5; ++i) Frame();
  const Bitmap without = Frame();
  struct Case {
    const char* what;
    std::shared_ptr<Mesh> mesh;
    glm::vec3 at, scale, euler;
    int onCpu;
  } cases[] = {
      {"cube", Mesh::Primitive("cube"), {-1.5f, 0.6f, -0.5f}, {1, 1, 1}, {0, 0, 0}, 1},
      {"mirrored cube", Mesh::Primitive("cube"), {1.5f, 0.6f, -1.0f}, {-1, 1, 1}, {0, 0, 0}, 1},
      {"turned, tilted cube", Mesh::Primitive("cube"), {-2.0f, 1.0f, 1.0f}, {1.5f, 0.5f, 1}, {20, 35, 10}, 1},
      {"sphere", Mesh::Primitive("sphere"), {1.0f, 0.8f, 0.5f}, {1, 1, 1}, {0, 0, 0}, 1},
      {"large slab", Mesh::Primitive("cube"), {0.5f, 1.2f, -0.5f}, {4, 0.3f, 4}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    mover->mesh = c.mesh;
    mover->transform()->SetLocalScale(c.scale);
    mover->transform()->SetEulerAngles(c.euler);
    mover->transform()->SetPosition(c.at + glm::vec3(0.05f, 0, 0));
    Frame();
    mover->transform()->SetPosition(c.at);  // moved this frame: drawn as a moving caster
    const Bitmap moving = Frame();
    EXPECT_EQ(r->stats().castersOnCpu, c.onCpu) << c.what;
    for (int i = 0; i < 4; ++i) Frame();
    const Bitmap still = Frame();
    EXPECT_EQ(r->stats().castersOnCpu, 0) << c.what;
    size_t shown = 0, apart = 0;
    for (size_t i = 0; i < still.pixels.size(); i += 4) {
      shown += std::memcmp(&still.pixels[i], &without.pixels[i], 3) != 0;
      apart += std::memcmp(&still.pixels[i], &moving.pixels[i], 3) != 0;
    }
    EXPECT_GT(shown, 500u) << c.what << ": the piece and its shadow show";
    // (rounding may put a texel of the shadow's edge one step apart)
    EXPECT_LE(apart, shown / 200) << c.what << ": pixels apart between moving and still, of " << shown;
  }
}

TEST_F(GLRender, SeeThroughDrawsTheHiddenBallsSilhouette) {
  auto* ball = Add("sphere", {0, 0.5f, 0}, {1, 0.1f, 0.1f, 1});
  Add("cube", {0, 0.5f, -2}, {0.2f, 0.2f, 0.9f, 1}, {3, 3, 0.3f});  // a wall in front
  const glm::ivec2 c = ScreenOf(ball->transform()->position());
  const glm::ivec3 hidden = Pixel(Frame(), c.x, c.y);
  ball->seeThrough = true;
  ball->seeThroughColor = {1, 1, 1, 0.8f};
  const glm::ivec3 shown = Pixel(Frame(), c.x, c.y);
  EXPECT_GT(shown.r + shown.g, hidden.r + hidden.g + 100) << "silhouette brightens the wall";
}

TEST_F(GLRender, TransparentColourFadesAndViewportBandsStayClear) {
  auto* wall = Add("cube", {0, 0.5f, 0}, {0.9f, 0.1f, 0.1f, 1}, {3, 3, 0.3f});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 1, 1};
  const glm::ivec2 c = ScreenOf(wall->transform()->position());
  EXPECT_GT(Pixel(Frame(), c.x, c.y).r, 150);
  wall->material().color.a = 0.5f;
  const glm::ivec3 half = Pixel(Frame(), c.x, c.y);
  EXPECT_GT(half.r, 40);
  EXPECT_GT(half.b, 80);
  wall->material().color.a = 0;
  EXPECT_EQ(Pixel(Frame(), c.x, c.y), glm::ivec3(0, 0, 255));

  // A fixed-aspect band: outside the camera's rect nothing is drawn.
  cam->rect = {0, 0.1f, 1, 0.8f};
  const Bitmap img = Frame();
  EXPECT_EQ(Pixel(img, 5, 5), glm::ivec3(0, 0, 0));
  EXPECT_EQ(Pixel(img, 5, img.height / 2), glm::ivec3(0, 0, 255));
}

TEST_F(GLRender, QualitySwitchesAndScreenshotFile) {
  Add("sphere", {0, 0.5f, 0}, {1, 1, 1, 1});
  QualitySettings::SetShadows(false);
  QualitySettings::SetAntiAliasing(0);
  Frame();
  EXPECT_FALSE(r->stats().shadowPass);
  QualitySettings::SetShadows(true);
  QualitySettings::SetAntiAliasing(4);
  const auto path = std::filesystem::temp_directory_path() / ("kelvo_gl_shot_" + std::to_string(getpid()) + ".png");
  std::filesystem::remove(path);
  bool written = false;
  r->CaptureScreenshot(path.string(), [&](bool ok) { written = ok; });
  e.Step(1 / 60.f);
  EXPECT_TRUE(written);
  Bitmap back;
  ASSERT_TRUE(ReadPng(path.string(), back));
  EXPECT_EQ(back.width, Screen::width());
  EXPECT_GT(back.CountColours(), 20);
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

TEST_F(GLRender, OverlayDrawsOnTop) {
  struct Box : OverlaySource {
    void BuildOverlay(OverlayDrawList& l) override {
      const glm::vec2 p[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
      const glm::vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
      l.AddQuad(p, uv, PackColor({1, 0, 1, 1}));
    }
  } box;
  AddOverlaySource(&box);
  const Bitmap img = Frame();
  RemoveOverlaySource(&box);
  EXPECT_EQ(Pixel(img, 50, 50), glm::ivec3(255, 0, 255));
  EXPECT_NE(Pixel(img, 150, 150), glm::ivec3(255, 0, 255));
}
