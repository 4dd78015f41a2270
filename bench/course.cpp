// Building a hole from its course data line: decrypting the line, reading the records and
// creating the template instances (the example course, real templates). Budget: 2 ms median.
// With merged:1 the build also merges the static floor colliders, as hole play does.
//   bench_course --benchmark_filter=BuildFromLine   (median over 1000 builds)
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/platform/Folders.h"
#include "game/core/DeploySettings.h"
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
    engine::log::Get("core").set_level(spdlog::level::err);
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
