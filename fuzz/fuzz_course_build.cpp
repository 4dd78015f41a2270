// The builder fed arbitrary record streams over a small set of templates: objects are
// created for the records before a failure and the build always returns.
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "game/physics/CourseBuilder.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct World {
  engine::Engine engine;
  engine::GameObject* root = nullptr;
  kelvo::CourseBuilder* builder = nullptr;
  World() {
    // Arbitrary input fails often, and with both channels off those failures do not write log
    // output on every run.
    engine::log::Get("course").set_level(engine::log::Level::off);
    engine::log::Get("core").set_level(engine::log::Level::off);
    for (const char* name : {"Tee", "Wall", "Roto1", "AutoDoor", "CourseCameraPivot", "A"}) {
      // The templates differ only in their name, which is spliced into the JSON text; each carries
      // one child, so removal has to deal with nested objects too.
      const std::string text = std::string(R"({"name": ")") + name +
                               R"(", "tag": "CourseObject", "children": [{"name": "Camera"}]})";
      engine::Prefabs::Register(std::string("CoursePrefabs/") + name,
                                engine::Prefabs::ParseText(text, name));
    }
    root = engine::GameObject::Create("Builder");
    builder = root->AddComponent<kelvo::CourseBuilder>();
    builder->RegisterSubDataReaders();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and kept for the whole process, so each run must leave the builder
  // empty for the next one.
  static World* w = new World();
  kelvo::CourseBuildReport rep = w->builder->LoadCourseRecords({data, size});
  if (rep.ok && rep.failedRecord != 0) __builtin_trap();
  w->builder->RemoveAllCourseObjectsUnderThisObject();
  // The children are counted only after one frame has run, which leaves room for removal that
  // completes during the step.
  w->engine.Step(1.0f / 60.0f);
  if (w->root->transform()->childCount() != 0) __builtin_trap();
  return 0;
}
