/*
 * Gives every test a course world of its own by changing process-wide state: the content folder,
 * the template cache, the deploy settings and the sub-data targets. SetUp saves the old values
 * before it replaces them, and TearDown puts them back, so tests can follow each other in one
 * process. Builders made here stay idle until the test calls a load method or steps the engine.
 */
#pragma once
// A small course world for tests: a temporary content folder with a handful of templates, a
// known course-data password, and an engine per test.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/platform/Folders.h"
#include "game/base/DeploySettings.h"
#include "game/physics/CourseBuilder.h"
#include "game/physics/CourseLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kelvo::test {

// Used on both sides: SetUp puts it into the settings for the builder, and the tests encode their
// lines with it.
inline constexpr const char* kTestPassword = "TestPassword-18chr";

// Records the pose its object had when it woke, to show poses are set before Awake.
struct PoseProbe : engine::Component {
  // A start value that no record uses, so a probe that never woke cannot pass for a placed one.
  glm::vec3 positionAtAwake{-999.0f};
  std::vector<float> subData;  // what the sub-data target gave it
  void Awake() override { positionAtAwake = transform()->position(); }
};

class CourseFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Lets the template JSON below name PoseProbe as a component type.
    engine::ComponentRegistry::Register("PoseProbe", [](engine::GameObject& g, const nlohmann::json&) {
      return g.AddComponent<PoseProbe>();
    });
    savedContent_ = engine::Folders::Get().content;
    dir_ = std::filesystem::temp_directory_path() /
           ("kelvo_course_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "CoursePrefabs");
    engine::Folders::Get().content = dir_;
    // Templates have the same names in each test, so cached ones from an earlier folder must not
    // be used.
    engine::Prefabs::ClearCache();
    DeploySettings s = DeploySettings::Current();
    savedSettings_ = s;
    s.courseDataPassword = kTestPassword;
    DeploySettings::SetCurrent(s);

    Template("Tee", R"({"name": "Tee", "tag": "startpoint", "layer": 9})");
    Template("FloorFlat", R"({"name": "FloorFlat", "layer": 9, "components": [{"type": "PoseProbe"}]})");
    Template("Wall", R"({"name": "Wall", "tag": "CourseObject", "layer": 15})");
    Template("Cup", R"({"name": "Cup", "children": [{"name": "Pole"}]})");
    // The camera sits two levels down, at y 2, so tests can tell a template camera from one placed
    // by a record.
    Template("CourseCameraPivot", R"({"name": "CourseCameraPivot", "tag": "CourseCamera",
      "children": [{"name": "Arm", "children": [{"name": "Camera", "position": [0, 2, -5]}]}]})");
    Template("Roto3r", R"({"name": "Roto3r", "tag": "CourseObject",
      "children": [{"name": "Segment", "components": [{"type": "PoseProbe"}]}]})");
    Template("SlideWood", R"({"name": "SlideWood", "tag": "CourseObject", "components": [{"type": "PoseProbe"}]})");

    // Sub-data lands on the first PoseProbe of the instance in these tests.
    auto set = [](engine::GameObject& g, std::span<const float> v) {
      auto* p = g.GetComponentInChildren<PoseProbe>(true);
      if (!p) return false;
      p->subData.assign(v.begin(), v.end());
      return true;
    };
    auto get = [](engine::GameObject& g, std::vector<float>& v) {
      auto* p = g.GetComponentInChildren<PoseProbe>(true);
      if (!p) return false;
      v = p->subData;
      return true;
    };
    for (const char* kind : {"RotoSegment", "AutoDoor"}) {
      // Copies the target that is already there before the next line replaces it.
      if (const CourseSubDataTarget* t = CourseBuilder::FindSubDataTarget(kind)) savedTargets_[kind] = *t;
      CourseBuilder::RegisterSubDataTarget(kind, {set, get});
    }
  }
  void TearDown() override {
    // A kind that had no target before gets an empty one.
    for (const char* kind : {"RotoSegment", "AutoDoor"})
      CourseBuilder::RegisterSubDataTarget(kind, savedTargets_.count(kind) ? savedTargets_[kind]
                                                                          : CourseSubDataTarget{});
    DeploySettings::SetCurrent(savedSettings_);
    engine::Folders::Get().content = savedContent_;
    engine::Prefabs::ClearCache();
    std::filesystem::remove_all(dir_);
  }
  void Template(const std::string& name, const std::string& json) {
    std::ofstream(dir_ / "CoursePrefabs" / (name + ".json")) << json;
  }
  void File(const std::string& name, const std::string& text) {
    // Binary mode keeps "\r\n" and "\r" as the test wrote them.
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // The component has not started when it is returned, so a test can still set holeNumber, toBuild
  // or isEditMode before the first step.
  CourseBuilder* NewBuilder() {
    auto* g = engine::GameObject::Create("CourseBuilder");
    return g->AddComponent<CourseBuilder>();
  }

  // A member, so it exists before SetUp runs and is destroyed after TearDown.
  engine::Engine engine_;
  std::filesystem::path dir_, savedContent_;
  DeploySettings savedSettings_;
  std::map<std::string, CourseSubDataTarget> savedTargets_;
};

// Without further arguments the record is unturned, at unit scale, and has no camera and no
// sub-data.
inline CourseRecord R(std::string name, glm::vec3 pos = {0, 0, 0}, glm::vec3 angles = {0, 0, 0},
                      glm::vec3 scale = {1, 1, 1}) {
  CourseRecord r;
  r.name = std::move(name);
  r.pose = {pos, angles, scale};
  return r;
}

}  // namespace kelvo::test
