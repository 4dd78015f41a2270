// Building a hole from its course data line: decrypting the line, reading the records and
// creating the template instances (the example course, real templates). Budget: 2 ms median.
// With merged:1 the build also merges the static floor colliders, as hole play does.
//   bench_course --benchmark_filter=BuildFromLine   (median over 1000 builds)
//   bench_course --benchmark_filter=BuildLevelIntoPhysics   (a level line, up to the physics world)
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Folders.h"
#include "game/base/DeploySettings.h"
#include "game/physics/CourseBuilder.h"
#include "game/physics/CourseJson.h"
#include "game/physics/CourseLine.h"
#include "game/physics/FloorMerge.h"
#include "game/scenes/RegisterComponents.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

namespace {

struct Setup {
  std::string line;
  std::vector<uint8_t> plain;
  size_t records = 0;
  Setup() {
    engine::log::Get("core").set_level(engine::log::Level::err);
    kelvo::RegisterAllComponents();
    const auto content = engine::Folders::Get().content;
    std::string err;
    if (auto s = kelvo::DeploySettings::Load(kelvo::DeploySettings::PathInContent(content.string()), {}, &err))
      kelvo::DeploySettings::SetCurrent(*s);
    std::ifstream in(content / "courses" / "example.json");
    std::stringstream ss;
    ss << in.rdbuf();
    kelvo::CourseJsonRead r = kelvo::CourseRecordsFromJson(nlohmann::json::parse(ss.str()));
    records = r.records.size();
    plain = kelvo::WriteCourseRecords(r.records);
    line = kelvo::EncryptCourseLine(plain, kelvo::CourseDataPassword());
  }
};

Setup& S() {
  static Setup s;
  return s;
}

void BuildFromLine(benchmark::State& state) {
  Setup& s = S();
  engine::Engine e;
  auto* builder = engine::GameObject::Create("CourseBuilder")->AddComponent<kelvo::CourseBuilder>();
  builder->RegisterSubDataReaders();
  const bool merge = state.range(0) != 0;
  engine::GameObject* holder = engine::GameObject::Create("Holder");
  int merged = 0;
  for (auto _ : state) {
    kelvo::CourseBuildReport rep = builder->LoadCourseData(s.line);
    if (merge) merged = kelvo::MergeFloorColliders(*builder->gameObject(), holder);
    benchmark::DoNotOptimize(rep);
    state.PauseTiming();
    if (!rep.ok || rep.created != s.records) state.SkipWithError(rep.error.c_str());
    builder->RemoveAllCourseObjectsUnderThisObject();
    for (engine::Transform* c : holder->transform()->children()) engine::Object::Destroy(c->gameObject());
    e.Step(1.0f / 60.0f);
    state.ResumeTiming();
  }
  state.counters["records"] = double(s.records);
  state.counters["mergedColliders"] = double(merged);
}
BENCHMARK(BuildFromLine)->Arg(0)->Arg(1)->ArgNames({"merged"})->Iterations(1)->Repetitions(1000)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The longest of the first hundred level lines, built into a world with physics, up to the
// world holding the colliders (the mesh's tree and edge data are made there): what hole
// preparation costs with and without merging the floors.
void BuildLevelIntoPhysics(benchmark::State& state) {
  S();
  std::string line;
  std::ifstream in(engine::Folders::Get().content / "course_0.txt");
  for (std::string l; std::getline(in, l);)
    if (l.size() > line.size()) line = l;
  engine::Engine e;
  engine::InstallPhysics(e);
  auto* builder = engine::GameObject::Create("CourseBuilder")->AddComponent<kelvo::CourseBuilder>();
  builder->RegisterSubDataReaders();
  const bool merge = state.range(0) != 0;
  engine::GameObject* holder = engine::GameObject::Create("Holder");
  int merged = 0;
  size_t created = 0;
  for (auto _ : state) {
    kelvo::CourseBuildReport rep = builder->LoadCourseData(line);
    if (merge) merged = kelvo::MergeFloorColliders(*builder->gameObject(), holder);
    engine::Physics::SyncTransforms();
    state.PauseTiming();
    if (!rep.ok) state.SkipWithError(rep.error.c_str());
    created = rep.created;
    builder->RemoveAllCourseObjectsUnderThisObject();
    for (engine::Transform* c : holder->transform()->children()) engine::Object::Destroy(c->gameObject());
    e.Step(1.0f / 60.0f);
    state.ResumeTiming();
  }
  state.counters["records"] = double(created);
  state.counters["mergedColliders"] = double(merged);
}
BENCHMARK(BuildLevelIntoPhysics)->Arg(0)->Arg(1)->ArgNames({"merged"})->Iterations(1)->Repetitions(300)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void DecryptLine(benchmark::State& state) {
  Setup& s = S();
  const std::string password = kelvo::CourseDataPassword();
  for (auto _ : state) benchmark::DoNotOptimize(kelvo::DecryptCourseLine(s.line, password));
}
BENCHMARK(DecryptLine)->Unit(benchmark::kMicrosecond);

void ReadRecords(benchmark::State& state) {
  Setup& s = S();
  for (auto _ : state) benchmark::DoNotOptimize(kelvo::ReadCourseRecords(s.plain));
}
BENCHMARK(ReadRecords)->Unit(benchmark::kMicrosecond);

}  // namespace
