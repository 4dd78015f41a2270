/*
 * Checks how JSON templates become object hierarchies: field values, references, nesting, refusal
 * of bad input and caching. The fixture redirects the global content folder to a temporary one,
 * tests write template files there, and Prefabs loads them by a path relative to that folder and
 * without the extension. Probe is the component the templates name; it records in Awake what was
 * already set, which makes the build order visible. The content folder, the template cache and the
 * component registry are shared by the whole process, so the fixture restores the folder and
 * clears the cache around each test.
 */
#include "engine/core/Prefab.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/platform/Folders.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A component whose fields come from the template; Awake records what it saw then.
struct Probe : Component {
  float speed = 0;
  std::string label;
  Ref<GameObject> target;
  // Still -1 when Awake has not run, which tells that case apart from an Awake that saw a speed of
  // 0.
  float speedAtAwake = -1;
  bool targetAtAwake = false;
  glm::vec3 parentPosAtAwake{-1};
  void Awake() override {
    speedAtAwake = speed;
    targetAtAwake = static_cast<bool>(target);
    if (transform()->parent()) parentPosAtAwake = transform()->parent()->localPosition();
  }
};

// The factory adds the component first and fills in its fields afterwards, so it relies on Awake
// being held back until it has returned. Fields absent from the JSON become 0 or an empty label,
// and target stays null. SetUp calls this for every test, so registering the same name again has
// to be accepted.
void RegisterProbe() {
  ComponentRegistry::Register("Probe", [](GameObject& g, const nlohmann::json& f) -> Component* {
    auto* p = g.AddComponent<Probe>();
    p->speed = f.value("speed", 0.0f);
    p->label = f.value("label", std::string());
    // The text is a path such as Frame/Piece, or / for the root of the instance whose template
    // contains it. The object may be listed later in the template than this component.
    if (f.contains("target")) p->target = Prefabs::ResolveReference(g, f["target"].get<std::string>());
    return p;
  });
}

class PrefabTest : public ::testing::Test {
 protected:
  // The folder carries the test's name, so tests do not share files, and it is removed first in
  // case an interrupted run left it behind. The cache is cleared after the switch so that no
  // template from the previous content folder is served.
  void SetUp() override {
    RegisterProbe();
    saved_ = Folders::Get().content;
    dir_ = fs::temp_directory_path() /
           ("kelvo_prefab_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "CoursePrefabs");
    Folders::Get().content = dir_;
    Prefabs::ClearCache();
  }
  void TearDown() override {
    Folders::Get().content = saved_;
    Prefabs::ClearCache();
    fs::remove_all(dir_);
  }
  // The stream is a temporary, so the file is flushed and closed by the end of the statement and
  // can be loaded as soon as this returns.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / "CoursePrefabs" / (name + ".json")) << text;
  }

  // As a fixture member the engine exists before SetUp and outlives TearDown, so objects built by
  // a test need no cleanup there.
  Engine engine_;
  fs::path saved_, dir_;
};

TEST_F(PrefabTest, BuildsHierarchyWithFieldsSetBeforeAwake) {
  // The references run both ways: the root's Probe points down to Piece, which is listed after it,
  // and Piece's Probe points back up to the root. Hidden and Ghost cover an inactive child and an
  // unregistered component type.
  Write("Door", R"({
    "name": "Door", "tag": "CourseObject", "layer": 9, "position": [1, 2, 3], "euler": [0, 90, 0],
    "scale": [2, 2, 2],
    "components": [{"type": "Probe", "fields": {"speed": 4.5, "target": "Frame/Piece"}}],
    "children": [
      {"name": "Frame", "children": [{"name": "Piece", "layer": 15,
        "components": [{"type": "Probe", "fields": {"target": "/"}}]}]},
      {"name": "Hidden", "active": false, "components": [{"type": "Probe"}]},
      {"name": "Ghost", "components": [{"type": "NoSuchComponent"}, {"type": "Probe", "fields": {"label": "after"}}]}
    ]
  })");
  auto* parent = GameObject::Create("Builder");
  // The instance hangs under the given parent, and the template's position, angles and scale are
  // read as local values.
  GameObject* door = Prefabs::Instantiate("CoursePrefabs/Door", parent->transform());
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->name, "Door");
  EXPECT_EQ(door->tag, "CourseObject");
  EXPECT_EQ(door->layer, 9);
  EXPECT_EQ(door->transform()->parent(), parent->transform());
  EXPECT_NEAR(door->transform()->localPosition().z, 3.0f, 1e-6);
  EXPECT_NEAR(door->transform()->localEulerAngles().y, 90.0f, 1e-3);
  EXPECT_NEAR(door->transform()->localScale().x, 2.0f, 1e-6);
  ASSERT_EQ(door->transform()->childCount(), 3);

  auto* probe = door->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_FLOAT_EQ(probe->speedAtAwake, 4.5f) << "fields are set before Awake";
  EXPECT_TRUE(probe->targetAtAwake) << "references to later objects resolve before Awake";
  GameObject* piece = door->transform()->Find("Frame/Piece")->gameObject();
  EXPECT_EQ(probe->target.Get(), piece);
  EXPECT_EQ(piece->layer, 15);
  EXPECT_EQ(piece->GetComponent<Probe>()->target.Get(), door) << "'/' is the instance root";

  GameObject* hidden = door->transform()->Find("Hidden")->gameObject();
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_FLOAT_EQ(hidden->GetComponent<Probe>()->speedAtAwake, -1.0f) << "inactive: no Awake";

  GameObject* ghost = door->transform()->Find("Ghost")->gameObject();
  ASSERT_NE(ghost->GetComponent<Probe>(), nullptr) << "an unknown type does not stop the rest";
  EXPECT_EQ(ghost->GetComponent<Probe>()->label, "after");
}

TEST_F(PrefabTest, NestedTemplatesTakeOverridesAndKeepTheirOwnReferences) {
  // Rail refers to itself with /, and Corner adds a second Probe to the nested rail that also says
  // /. The same text must lead to different objects, depending on the template it was written in.
  Write("Rail", R"({"name": "Rail", "layer": 9, "scale": [1, 0.5, 4],
                    "components": [{"type": "Probe", "fields": {"target": "/"}}],
                    "children": [{"name": "Cap"}]})");
  Write("Corner", R"({"name": "Corner", "children": [
      {"prefab": "CoursePrefabs/Rail", "name": "RailLeft", "position": [-1, 0, 0],
       "components": [{"type": "Probe", "fields": {"target": "/", "label": "outer"}}],
       "children": [{"name": "Extra"}]},
      {"prefab": "CoursePrefabs/Rail", "active": false}]})");
  GameObject* corner = Prefabs::Instantiate("CoursePrefabs/Corner");
  ASSERT_NE(corner, nullptr);
  ASSERT_EQ(corner->transform()->childCount(), 2);
  GameObject* left = corner->transform()->GetChild(0)->gameObject();
  EXPECT_EQ(left->name, "RailLeft");
  EXPECT_FLOAT_EQ(left->transform()->localPosition().x, -1.0f);
  EXPECT_FLOAT_EQ(left->transform()->localScale().z, 4.0f) << "values not overridden stay";
  EXPECT_NE(left->transform()->Find("Cap"), nullptr);
  EXPECT_NE(left->transform()->Find("Extra"), nullptr);
  auto probes = left->GetComponents<Probe>();
  // The nested template's own component comes first and the one added by the outer template
  // second; the indexes below rely on that.
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[0]->target.Get(), left) << "the rail's own '/' is the rail";
  EXPECT_EQ(probes[1]->target.Get(), corner) << "the corner's '/' is the corner";
  EXPECT_FALSE(corner->transform()->GetChild(1)->gameObject()->activeSelf());
}

TEST_F(PrefabTest, MissingBrokenAndUnsafeTemplatesBuildNothing) {
  Write("Broken", "{ not json");
  Write("WrongKind", R"({"layer": "nine"})");
  Write("LayerOutOfRange", R"({"layer": 40})");
  // A position needs three numbers. The fault sits in a child, yet the template is refused as a
  // whole.
  Write("BadChild", R"({"children": [{"position": [1, 2]}]})");
  Write("SelfNest", R"({"children": [{"prefab": "CoursePrefabs/SelfNest"}]})");
  fs::create_directories(dir_ / "Secret");
  // This file exists and is well-formed JSON, so neither a missing file nor a parse error can
  // explain why the path that climbs out of CoursePrefabs is refused.
  std::ofstream(dir_ / "Secret" / "x.json") << "{}";

  // Compared again after the loop, to show that a refused template leaves no partly built objects
  // behind.
  const size_t before = GameObject::AllObjects().size();
  for (const char* path : {"CoursePrefabs/Missing", "CoursePrefabs/Broken", "CoursePrefabs/WrongKind",
                           "CoursePrefabs/LayerOutOfRange", "CoursePrefabs/BadChild",
                           "CoursePrefabs/../Secret/x", "/etc/passwd", "CoursePrefabs/a\\b", "",
                           "CoursePrefabs//x", "CoursePrefabs/x\n"}) {
    std::string error;
    EXPECT_EQ(Prefabs::Load(path, &error), nullptr) << path;
    EXPECT_FALSE(error.empty()) << path;
    EXPECT_EQ(Prefabs::Instantiate(path), nullptr) << path;
  }
  EXPECT_EQ(GameObject::AllObjects().size(), before);

  // A template that contains itself stops at the nesting limit instead of recursing forever.
  GameObject* g = Prefabs::Instantiate("CoursePrefabs/SelfNest");
  ASSERT_NE(g, nullptr);
  int depth = 0;
  // Follows the chain of first children and counts the links. The check is an upper bound, so it
  // does not fix the exact depth at which nesting ends.
  for (Transform* t = g->transform(); t->childCount() > 0; t = t->GetChild(0)) ++depth;
  EXPECT_LE(depth, 8);
}

TEST_F(PrefabTest, ParsedTemplatesAreCachedUntilCleared) {
  Write("Tee", R"({"name": "Tee", "tag": "startpoint"})");
  auto a = Prefabs::Load("CoursePrefabs/Tee");
  ASSERT_NE(a, nullptr);
  Write("Tee", R"({"name": "TeeEdited"})");
  // The file has changed on disk, but the same parsed template comes back until ClearCache is
  // called.
  EXPECT_EQ(Prefabs::Load("CoursePrefabs/Tee"), a);
  EXPECT_FALSE(Prefabs::Exists("CoursePrefabs/Later"));
  Write("Later", R"({"name": "Later"})");
  EXPECT_FALSE(Prefabs::Exists("CoursePrefabs/Later")) << "a miss is remembered too";
  Prefabs::ClearCache();
  EXPECT_EQ(Prefabs::Load("CoursePrefabs/Tee")->root.name, "TeeEdited");
  EXPECT_TRUE(Prefabs::Exists("CoursePrefabs/Later"));

  // A template registered from text is found under its path although no such file was written.
  Prefabs::Register("CoursePrefabs/InMemory",
                    Prefabs::ParseText(R"({"name": "Mem", "layer": 10})", "CoursePrefabs/InMemory"));
  GameObject* m = Prefabs::Instantiate("CoursePrefabs/InMemory");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->layer, 10);
}

}  // namespace
