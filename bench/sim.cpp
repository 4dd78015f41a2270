// Headless hole simulation speed: simulated seconds per wall second for a typical hole on one
// core (budget: 500). The hole is the shipped example course played with a fixed shot list.
#include "engine/platform/Folders.h"
#include "game/play/HoleSimulator.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <chrono>

namespace {

kelvo::SimOptions TypicalHole() {
  kelvo::SimOptions o;
  o.courseFile = (engine::Folders::Get().content / "courses" / "example.json").string();
  o.thresholds = kelvo::StrokeThresholds{3, 4, 5, 7};
  std::string err;
  kelvo::ParseShotList("0:6,0:4,0:3,0:2,0:2,0:1.5,0:1", o.shots, &err);
  o.maxSeconds = 60.0f;
  return o;
}

void BM_SimulateHole(benchmark::State& state) {
  spdlog::set_level(spdlog::level::warn);
  double sim = 0.0, wall = 0.0;
  for (auto _ : state) {
    kelvo::HoleSimulator s(TypicalHole());
    std::string err;
    if (!s.Setup(&err)) {
      state.SkipWithError(err.c_str());
      return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const kelvo::SimResult r = s.Run();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    sim += r.simSeconds;
  }
  state.counters["sim_s_per_wall_s"] = wall > 0 ? sim / wall : 0.0;
  state.counters["sim_s_per_hole"] = sim / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SimulateHole)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
