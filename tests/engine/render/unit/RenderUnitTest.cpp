/*
 * Exercises meshes, textures, sprites, PNG files, cameras, component factories, input and screen
 * geometry, and compares the results with values worked out by hand. Screen size and input are
 * reached through static calls and outlive a single test, so the camera fixture sets 540 by 960
 * before each of its tests, the screen test puts that size back at its end, and the input test
 * starts with a reset. Tests that create game objects keep an Engine alive around them. Picture
 * files go into temporary folders named after the process id, so runs side by side do not meet.
 */
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Input.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/render/RenderJson.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace engine;

namespace {
// Every triangle of a mesh must face the way its vertex normals say (clockwise-front rule).
int MisorientedTriangles(const Mesh& m) {
  int bad = 0;
  // The bound is written as t + 2 < size because size() - 2 would wrap round for an empty index
  // list. One or two left-over indices at the end are ignored.
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vertex& a = m.vertices[m.indices[t]];
    const Vertex& b = m.vertices[m.indices[t + 1]];
    const Vertex& c = m.vertices[m.indices[t + 2]];
    // With clockwise fronts this product points towards the viewer. Corners (0,0,0), (0,0,1),
    // (1,0,0) run clockwise seen from above and give (0,1,0), which is up.
    const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    // A triangle without area has no facing, so it is neither good nor bad.
    if (glm::length(face) < 1e-9f) continue;
    // Only the sign matters, so neither vector is normalised. A face at right angles to its summed
    // normals counts as bad too.
    if (glm::dot(face, a.normal + b.normal + c.normal) <= 0) ++bad;
  }
  return bad;
}
}  // namespace

TEST(Mesh, PrimitivesHaveTheirSizesAndFaceOutwards) {
  // The boxes are in the mesh's own units: cylinder and capsule are 1 wide and 2 tall, the plane
  // is 10 by 10 with no thickness. Quad alone has a capital, so the lookup must take that spelling
  // as well as the lower-case ones.
  struct Case {
    const char* name;
    glm::vec3 min, max;
  } cases[] = {
      {"cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"plane", {-5, 0, -5}, {5, 0, 5}},
      {"Quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = Mesh::Primitive(c.name);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->valid());
    EXPECT_EQ(MisorientedTriangles(*m), 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(m->bounds().min[i], c.min[i], 1e-3f);
      EXPECT_NEAR(m->bounds().max[i], c.max[i], 1e-3f);
    }
  }
  EXPECT_EQ(Mesh::Primitive("teapot"), nullptr);
  // The pointers themselves are compared: both lookups return one mesh object, so a change made
  // through either would show for everyone who holds it.
  EXPECT_EQ(Mesh::Primitive("cube"), Mesh::Primitive(PrimitiveType::Cube));  // shared
}

TEST(Mesh, FromArraysTurnsTrianglesToAgreeWithNormalsOrComputesThem) {
  // One triangle in the XZ plane, written counter-clockwise seen from above, normal up.
  std::vector<glm::vec3> pos = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // In this order the edges are (1,0,0) and (0,0,1), whose cross product is (0,-1,0), against the
  // given normals. The mesh must swap the last two indices, so 0,1,2 becomes 0,2,1.
  auto withNormals = Mesh::FromArrays(pos, {0, 1, 2}, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
  EXPECT_EQ(MisorientedTriangles(*withNormals), 0);
  EXPECT_EQ(withNormals->indices, (std::vector<uint32_t>{0, 2, 1}));

  // Without normals the winding is taken as it stands: 0,2,1 gives (0,0,1) x (1,0,0) = (0,1,0), so
  // the computed normal points up.
  auto computed = Mesh::FromArrays(pos, {0, 2, 1});
  EXPECT_NEAR(computed->vertices[0].normal.y, 1.0f, 1e-6f);

  // Index 7 points past the three vertices. The mesh still comes back as an object, and the caller
  // learns of the bad index from valid().
  auto bad = Mesh::FromArrays(pos, {0, 1, 7});
  EXPECT_FALSE(bad->valid());
}

// A deferred picture tells its size at once and is drawn once, when its pixels are first
// read; a picture set over it replaces the drawing. Built-in sprites are deferred that way and
// give the same shapes as before.
TEST(Texture, DeferredPictureIsDrawnOnceWhenItsPixelsAreRead) {
  // Both deferred textures below count into this one variable, so it must stay at 1 to the end:
  // one drawing for the first texture and none for the second.
  int draws = 0;
  auto t = Texture::Deferred(3, 2, [&] {
    ++draws;
    return Bitmap(3, 2, 0x11223344u);
  });
  EXPECT_EQ(t->width(), 3);
  EXPECT_EQ(t->height(), 2);
  EXPECT_FALSE(t->empty());
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(t->image().width, 3);
  EXPECT_EQ(t->image().pixels, Bitmap(3, 2, 0x11223344u).pixels);
  // Asking for the writable picture after two plain reads must reuse the pixels already drawn, or
  // the count would go to 2.
  t->mutableImage();
  EXPECT_EQ(draws, 1);

  auto replaced = Texture::Deferred(3, 2, [&] {
    ++draws;
    return Bitmap(3, 2, 0u);
  });
  // The picture is set before anything has read the pixels, so the pending drawing is dropped and
  // its callback must not run later either.
  replaced->SetImage(Bitmap(5, 1, 0xffffffffu));
  EXPECT_EQ(replaced->width(), 5);
  EXPECT_EQ(replaced->image().pixels, Bitmap(5, 1, 0xffffffffu).pixels);
  EXPECT_EQ(draws, 1);

  auto circle = Sprite::BuiltIn("circle");
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->size, glm::vec2(128, 128));
  const Bitmap& px = circle->texture->image();
  // This has to stop the test on a mismatch, since the reads below index pixels by fixed position.
  ASSERT_EQ(px.width, 128);
  EXPECT_EQ(px.at(64, 64)[3], 255) << "inside the disc";
  EXPECT_EQ(px.at(0, 0)[3], 0) << "outside it";
  auto rounded = Sprite::BuiltIn("rounded");
  ASSERT_TRUE(rounded);
  EXPECT_EQ(rounded->size, glm::vec2(64, 64));
  // Borders of 28 on each side of a 64 pixel sprite leave a middle of 64 - 28 - 28 = 8 pixels.
  EXPECT_EQ(rounded->border, glm::vec4(28, 28, 28, 28));
  EXPECT_EQ(rounded->texture->image().width, 64);
  EXPECT_EQ(Sprite::BuiltIn("arrow")->size, glm::vec2(64, 128));
  EXPECT_EQ(Sprite::BuiltIn("no such shape"), nullptr);
}

TEST(Bitmap, PngRoundTripAndBadInput) {
  const auto dir = std::filesystem::temp_directory_path() / ("kelvo_render_unit_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Bitmap img(3, 2, 0x102030ffu);
  // One changed byte in the last pixel gives the picture its second colour, and makes a mix-up of
  // rows or columns show in the comparison.
  img.at(2, 1)[0] = 250;
  const std::string path = (dir / "rt.png").string();
  ASSERT_TRUE(WritePng(path, img));
  Bitmap back;
  ASSERT_TRUE(ReadPng(path, back));
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.pixels, img.pixels);
  EXPECT_EQ(img.CountColours(), 2);

  const uint8_t junk[] = {1, 2, 3, 4, 5};
  Bitmap j;
  EXPECT_FALSE(DecodePng(junk, sizeof junk, j));
  EXPECT_FALSE(ReadPng((dir / "missing.png").string(), j));
  // The folders on the way do not exist, and WritePng reports that as false instead of creating
  // them.
  EXPECT_FALSE(WritePng((dir / "no" / "such" / "dir.png").string(), img));
  // With an error code the clean-up does not throw, so a folder that cannot be removed does not
  // fail the test.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// A loaded texture knows its size from the file's header and decodes its pixels when they are
// first read; a file that is not a PNG gives no texture, one whose pixels do not decode shows
// as one white pixel.
TEST(TextureLoad, SizeAtOnceAndPixelsOnFirstRead) {
  const auto dir = std::filesystem::temp_directory_path() / ("kelvo_texture_load_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Bitmap img(5, 3, 0x336699ffu);
  img.at(4, 2)[1] = 7;
  const std::string good = (dir / "good.png").string(), bad = (dir / "bad.png").string(), junk = (dir / "junk.png").string();
  ASSERT_TRUE(WritePng(good, img));
  {
    // The header and the first part of the pixel data only.
    std::ifstream in(good, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The closing chunk of a PNG takes 12 bytes, so cutting 20 also reaches into the chunk before
    // it, while the header at the front stays whole.
    bytes.resize(bytes.size() - 20);
    std::ofstream(bad, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(junk, std::ios::binary) << "not a picture";
  }
  const auto t = Texture::Load(good);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 5);
  EXPECT_EQ(t->height(), 3);
  EXPECT_FALSE(t->empty());
  EXPECT_EQ(t->image().pixels, img.pixels);
  EXPECT_EQ(Texture::Load(good), t) << "cached by path while in use";

  // Junk is refused at load because its header cannot be read. The cut file below passes that
  // check and fails only when its pixels are wanted.
  EXPECT_EQ(Texture::Load(junk), nullptr);
  EXPECT_EQ(Texture::Load((dir / "missing.png").string()), nullptr);
  const auto b = Texture::Load(bad);
  ASSERT_NE(b, nullptr);
  // The size still comes from the header here. Code that keeps a width from before the first
  // image() call can therefore hold 5 where the texture later says 1.
  EXPECT_EQ(b->width(), 5);
  EXPECT_EQ(b->image().width, 1);
  EXPECT_EQ(b->image().height, 1);
  EXPECT_EQ(b->width(), 1) << "the size follows the pixels once they are drawn";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// The expected pixels below are worked out from this 540 by 960 screen. The Engine is a member so
// that it lives through the whole test body, where objects are created without naming it.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { Screen::SetSize(540, 960); }
  Engine e;
};

TEST_F(CameraTest, ProjectsAndUnprojectsThroughItsViewport) {
  auto* g = GameObject::Create("cam");
  g->transform()->SetPosition({0, 2, -10});
  auto* cam = g->AddComponent<Camera>();
  // Straight ahead lands in the middle of the screen at its distance.
  glm::vec3 s = cam->WorldToScreenPoint({0, 2, 0});
  // The middle is 540 / 2 = 270 and 960 / 2 = 480. The third value is the distance in world units,
  // from -10 to 0, and not a depth between 0 and 1.
  EXPECT_NEAR(s.x, 270, 1e-3);
  EXPECT_NEAR(s.y, 480, 1e-3);
  EXPECT_NEAR(s.z, 10, 1e-4);
  // Up in the world is up on the screen (origin bottom-left), right is right.
  EXPECT_GT(cam->WorldToScreenPoint({0, 3, 0}).y, 480);
  EXPECT_GT(cam->WorldToScreenPoint({1, 2, 0}).x, 270);
  // Round trip through a screen point.
  const glm::vec3 w{1.5f, 0.5f, 3.0f};
  const glm::vec3 sp = cam->WorldToScreenPoint(w);
  // The way back works only because sp.z carries the distance; x and y alone would fix just a
  // line.
  const glm::vec3 back = cam->ScreenToWorldPoint(sp);
  EXPECT_NEAR(glm::length(back - w), 0, 1e-3);
  const Ray r = cam->ScreenPointToRay({sp.x, sp.y});
  // For two unit vectors the length of the cross product is the sine of the angle between them, so
  // near 0 means that w lies along the ray.
  EXPECT_NEAR(glm::length(glm::cross(glm::normalize(w - r.origin), r.direction)), 0, 1e-4);

  // A viewport band: the camera's pixels follow its normalized rect.
  cam->rect = {0, 0.1f, 1, 0.8f};
  // The rect is x, y, width, height as parts of the screen: 0.1 * 960 = 96 and 0.8 * 960 = 768.
  EXPECT_EQ(cam->pixelRect(), glm::vec4(0, 96, 540, 768));
  s = cam->WorldToScreenPoint({0, 2, 0});
  // The band is centred, so the middle is 480 as before. Without the band's offset it would come
  // out as 384.
  EXPECT_NEAR(s.y, 96 + 384, 1e-3);
  EXPECT_EQ(Camera::main(), cam);
}

TEST_F(CameraTest, MainCameraPrefersTheTagThenTheLowestDepth) {
  auto* a = GameObject::Create("a")->AddComponent<Camera>();
  auto* b = GameObject::Create("b")->AddComponent<Camera>();
  a->depth = 5;
  b->depth = -1;
  EXPECT_EQ(Camera::main(), b);
  // The list runs by depth, -1 before 5, although a was created first.
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, a}));
  a->gameObject()->tag = "MainCamera";
  EXPECT_EQ(Camera::main(), a);
  // The tag does not help a camera whose object is inactive, so the choice falls back to b.
  a->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), b);
}

TEST_F(CameraTest, FactoriesSetFieldsByName) {
  // The factories must be registered before Create can find a component by its name.
  RegisterRenderComponents();
  auto* g = GameObject::Create("piece");
  auto* r = static_cast<MeshRenderer*>(ComponentRegistry::Create(
      "MeshRenderer", *g,
      nlohmann::json::parse(R"({"primitive":"cube","color":[0.3,0.7,0.3,1],"castShadows":false,
                               "seeThrough":true,"seeThroughColor":"#ff8000"})")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->mesh, Mesh::Primitive("cube"));
  EXPECT_FLOAT_EQ(r->material().color.g, 0.7f);
  EXPECT_FALSE(r->castShadows);
  EXPECT_TRUE(r->seeThrough);
  // The green byte of #ff8000 is 0x80, which is 128 of 255 or about 0.502.
  EXPECT_NEAR(r->seeThroughColor.g, 128 / 255.0f, 1e-6);

  auto* g2 = GameObject::Create("floor");
  auto* r2 = static_cast<MeshRenderer*>(ComponentRegistry::Create(
      "MeshRenderer", *g2,
      nlohmann::json::parse(R"({"mesh":{"vertices":[[0,0,0],[1,0,0],[0,0,1]],"indices":[0,1,2]},
        "materials":[{"color":[1,0,0,0.5]},{"color":"#00ff00","transparent":true}]})")));
  ASSERT_TRUE(r2 && r2->mesh);
  EXPECT_EQ(r2->mesh->indices.size(), 3u);
  ASSERT_EQ(r2->materials.size(), 2u);
  EXPECT_TRUE(r2->materials[0].blends());  // alpha below 1
  // This colour is fully opaque, so the transparent flag alone puts the material in that queue.
  EXPECT_EQ(r2->materials[1].queue(), RenderQueue::Transparent);

  auto* c = static_cast<Camera*>(ComponentRegistry::Create(
      "Camera", *GameObject::Create("c"),
      nlohmann::json::parse(R"({"fieldOfView":40,"rect":[0,0.1,1,0.8],"clearFlags":"SolidColor",
                               "backgroundColor":[0,0,0],"depth":2,"orthographic":"yes"})")));
  ASSERT_TRUE(c);
  EXPECT_FLOAT_EQ(c->fieldOfView, 40);
  EXPECT_EQ(c->clearFlags, CameraClearFlags::SolidColor);
  EXPECT_FLOAT_EQ(c->rect.w, 0.8f);
  EXPECT_FALSE(c->orthographic);  // wrong type keeps the default

  auto* env = static_cast<RenderEnvironment*>(ComponentRegistry::Create(
      "RenderEnvironment", *GameObject::Create("env"),
      nlohmann::json::parse(R"({"fog":true,"fogColor":[1,0,0,1],"fogEnd":50})")));
  ASSERT_TRUE(env);
  EXPECT_TRUE(RenderEnvironment::Current().fog);
  EXPECT_FLOAT_EQ(RenderEnvironment::Current().fogEnd, 50);
}

TEST(InputTest, QueuedEventsArriveInTheNextFrameWithEdges) {
  Input::Reset();
  Engine e;
  e.AddSubsystem<NullRenderer>();
  Input::QueuePointer(PointerEventType::Down, -1, {10, 20});
  Input::QueueKey(Key::Escape, true);
  EXPECT_EQ(Input::pendingCount(), 2u);
  e.Step(1 / 60.f);
  // Down is an edge that holds for one step, while GetMouseButton tells the state and stays true
  // until the Up event.
  EXPECT_TRUE(Input::GetMouseButtonDown());
  EXPECT_TRUE(Input::GetMouseButton());
  EXPECT_TRUE(Input::backButtonPressed());
  EXPECT_EQ(Input::mousePosition(), glm::vec2(10, 20));
  ASSERT_EQ(Input::pointerEvents().size(), 1u);
  // No events are queued for this step, so the edges and the event list clear while the button and
  // the key still count as held.
  e.Step(1 / 60.f);
  EXPECT_FALSE(Input::GetMouseButtonDown());
  EXPECT_TRUE(Input::GetMouseButton());
  EXPECT_FALSE(Input::backButtonPressed());
  EXPECT_TRUE(Input::GetKey(Key::Escape));
  EXPECT_TRUE(Input::pointerEvents().empty());
  Input::QueuePointer(PointerEventType::Up, -1, {10, 30});
  e.Step(1 / 60.f);
  EXPECT_TRUE(Input::GetMouseButtonUp());
  EXPECT_FALSE(Input::GetMouseButton());
}

TEST(ScreenTest, SimulatedSafeArea) {
  Screen::SetSize(1080, 2400);
  EXPECT_EQ(Screen::safeArea(), (ScreenRect{0, 0, 1080, 2400}));
  // A rect of x, y, width, height that leaves 100 pixels free at both ends: 100 + 2200 + 100 =
  // 2400.
  Screen::SetSimulatedSafeArea({0, 100, 1080, 2200});
  EXPECT_EQ(Screen::safeArea(), (ScreenRect{0, 100, 1080, 2200}));
  Screen::ClearSimulatedSafeArea();
  EXPECT_EQ(Screen::safeArea().height, 2400);
  Screen::SetSize(540, 960);
}
