// The shipped course templates: every file builds, and the conventions the game relies on
// (tags, layers, joints, the cup's parts, the camera) hold.
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/platform/Folders.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/physics/CourseBuilder.h"
#include "game/physics/HoleNumber.h"
#include "game/scenes/RegisterComponents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;

// The content folder is a process-wide setting, so the fixture points it at the source tree and
// puts the old value back afterwards. The prefab cache is cleared on both sides of the test, so
// that templates loaded under one folder are not served under the other.
class CourseTemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllComponents();
    saved_ = engine::Folders::Get().content;
    engine::Folders::Get().content = KELVO_SOURCE_DIR "/content";
    engine::Prefabs::ClearCache();
  }
  void TearDown() override {
    engine::Folders::Get().content = saved_;
    engine::Prefabs::ClearCache();
  }
  // Directory iteration has no fixed order, so the names are sorted to make every run visit the
  // templates in the same sequence. New .json files are picked up without a change here.
  static std::vector<std::string> TemplateNames() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(KELVO_SOURCE_DIR "/content/CoursePrefabs"))
      if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  GameObject* Make(const std::string& name) {
    return engine::Prefabs::Instantiate(std::string(kCoursePrefabPath) + name);
  }
  // Visits the object itself first and then its descendants, depth first. A callback that means
  // only the descendants has to leave out the root itself.
  static void Walk(GameObject* g, const std::function<void(GameObject*)>& fn) {
    fn(g);
    for (engine::Transform* c : g->transform()->children()) Walk(c->gameObject(), fn);
  }

  // As a member, the engine exists before SetUp runs and is destroyed only after TearDown, so it
  // outlives the body of each test.
  engine::Engine engine_;
  fs::path saved_;
};

TEST_F(CourseTemplatesTest, EveryTemplateBuildsWithItsRootNamedAfterTheFile) {
  const auto names = TemplateNames();
  ASSERT_GE(names.size(), 30u);
  for (const std::string& n : names) {
    std::string error;
    // Load is called ahead of Make because it can report why a template fails, while Make only
    // hands back a pointer.
    ASSERT_NE(engine::Prefabs::Load(std::string(kCoursePrefabPath) + n, &error), nullptr) << error;
    GameObject* g = Make(n);
    ASSERT_NE(g, nullptr) << n;
    EXPECT_EQ(g->name, n) << "the writer side takes the template name from the object name";
  }
  // One frame with all the templates in the scene together, so that their per-frame code runs at
  // least once.
  engine_.Step(1.0f / 60.0f);
}

TEST_F(CourseTemplatesTest, LayersTagsAndJointsFollowTheConventions) {
  for (const std::string& n : TemplateNames()) {
    GameObject* g = Make(n);
    ASSERT_NE(g, nullptr);
    int conns = 0;
    Walk(g, [&](GameObject* o) {
      if (o->name.starts_with("Conn")) {
        ++conns;
        EXPECT_EQ(o->layer, 10) << n << "/" << o->name;
      }
      if (o->name == "Body" && n.starts_with("Floor")) {
        EXPECT_EQ(o->layer, 9) << n;
      }
      // The root is left out because templates whose own name starts with "Rail" would match here,
      // and the layer rule is for the rail parts inside a piece.
      if (o->name.starts_with("Rail") && o != g) {
        EXPECT_EQ(o->layer, 15) << n << "/" << o->name;
      }
    });
    // Counting the joints matters because the layer check in the walk passes without a sound when
    // a piece has no "Conn" object at all.
    if (n.starts_with("Floor") || n.starts_with("Zone") || n.starts_with("Cup")) {
      EXPECT_GE(conns, 1) << n << " joins other pieces";
    }
    if (n.starts_with("Wall") || n.starts_with("Rail")) {
      EXPECT_EQ(g->tag, "CourseObject") << n;
    }
  }
  EXPECT_EQ(Make("Tee")->tag, "startpoint");
  GameObject* pivot = Make("CourseCameraPivot");
  EXPECT_EQ(pivot->tag, "CourseCamera");
  GameObject* cam = CourseBuilder::FindCameraObject(*pivot);
  ASSERT_NE(cam, nullptr);
  EXPECT_NE(cam->GetComponent<engine::Camera>(), nullptr);
}

TEST_F(CourseTemplatesTest, TheCupHasItsHolePoleAndATwoFacedSign) {
  for (const char* name : {"Cup", "CupEnd"}) {
    GameObject* cup = Make(name);
    ASSERT_NE(cup, nullptr);
    EXPECT_NE(cup->transform()->Find("Pole"), nullptr) << name;
    EXPECT_NE(cup->transform()->Find("HoleTrigger"), nullptr) << name;
    EXPECT_NE(cup->transform()->Find("AroundHole"), nullptr) << name;
    GameObject* sign = nullptr;
    Walk(cup, [&](GameObject* o) {
      if (o->CompareTag("HoleNumber")) sign = o;
    });
    ASSERT_NE(sign, nullptr) << name;
    auto* hn = sign->GetComponent<HoleNumber>();
    ASSERT_NE(hn, nullptr);
    ASSERT_EQ(hn->textHoleNumbers.size(), 2u) << "both faces are linked once the template wakes";
    hn->SetHoleNumberText("12");
    EXPECT_EQ(hn->textHoleNumbers[0]->text, "12");
    EXPECT_EQ(hn->textHoleNumbers[1]->text, "12");
    // Equal texts would also come out if the same face were linked twice, so the two links must
    // point to different objects.
    EXPECT_NE(hn->textHoleNumbers[0].Get(), hn->textHoleNumbers[1].Get());

    // The green's mesh has a real hole: no triangle of its top covers the cup's centre.
    GameObject* green = cup->transform()->Find("Green")->gameObject();
    auto* mr = green->GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(mr && mr->mesh);
    const auto& v = mr->mesh->vertices;
    const auto& idx = mr->mesh->indices;
    // Works in the mesh's own coordinates, where the cup's centre is the origin. Only triangles
    // with all three corners at exactly y = 0 belong to the top; walls and underside are skipped.
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      glm::vec3 a = v[idx[t]].position, b = v[idx[t + 1]].position, c = v[idx[t + 2]].position;
      if (a.y != 0 || b.y != 0 || c.y != 0) continue;
      // Cross product, in the XZ plane, of the edge p to q with the line from p to the origin; its
      // sign tells on which side of the edge the origin lies. For corners (x, z) of (-1, -1), (1,
      // -1) and (0, 1) the three results are 2, 1 and 1: all the same sign, so the origin is
      // inside.
      auto side = [](glm::vec3 p, glm::vec3 q) { return (q.x - p.x) * (0 - p.z) - (q.z - p.z) * (0 - p.x); };
      const float s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
      // Both signs are accepted, so the winding of the triangle does not matter. Zero counts as
      // inside, which means a triangle that merely touches the centre with an edge or corner fails
      // too.
      const bool inside = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
      EXPECT_FALSE(inside) << "triangle " << t / 3 << " covers the hole";
    }
  }
}

// A slope's box is turned and stretched inside its template, so the check puts two points of the
// unit box through the body's transform and compares them with the tile: z from -2 to 2, height
// from 0 to the rise.
TEST_F(CourseTemplatesTest, SlopesMeetTheirNeighboursAtTheirJoints) {
  const std::pair<const char*, float> slopes[] = {
      {"FloorSlopeGentle", 0.5f}, {"FloorSlope", 1.0f}, {"FloorSlopeSteep", 2.0f}};
  for (auto [name, rise] : slopes) {
    GameObject* g = Make(name);
    engine::Transform* body = g->transform()->Find("Body");
    ASSERT_NE(body, nullptr);
    // The top face of the unit box: back edge at the tile's back at height 0, front edge at
    // the tile's front at the rise.
    const glm::vec3 back = body->TransformPoint({0, 0.5f, -0.5f});
    const glm::vec3 front = body->TransformPoint({0, 0.5f, 0.5f});
    EXPECT_NEAR(back.y, 0.0f, 1e-3) << name;
    EXPECT_NEAR(back.z, -2.0f, 1e-3) << name;
    EXPECT_NEAR(front.y, rise, 1e-3) << name;
    EXPECT_NEAR(front.z, 2.0f, 1e-3) << name;
    // The joint has to sit at the height of the front edge, or a piece attached there would leave
    // a step.
    EXPECT_NEAR(g->transform()->Find("ConnFront")->position().y, rise, 1e-4) << name;
  }
}

}  // namespace
}  // namespace kelvo
