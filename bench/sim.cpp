// Headless hole simulation speed: simulated seconds per wall second for a typical hole on one
// core (budget: 500). The hole is the shipped example course played to the cup in four
// strokes. BM_SimulateHole keeps the player's data in memory-backed storage (/dev/shm when
// there is one), so it measures the game and not the disk; BM_SimulateHoleDiskData keeps it
// in the temporary folder as kelvo-sim does by default (saves written, not synced).
#include "engine/platform/Folders.h"
#include "game/sim/HoleSimulator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace {

kelvo::SimOptions TypicalHole(bool memoryData) {
  kelvo::SimOptions o;
  if (memoryData && std::filesystem::is_directory("/dev/shm")) o.dataDir = "/dev/shm/kelvo_bench_sim";
  o.courseFile = (engine::Folders::Get().content / "courses" / "example.json").string();
  o.thresholds = kelvo::StrokeThresholds{3, 4, 5, 7};
  std::string err;
  kelvo::ParseShotList("0:7.5,90:4,90:4,90:4", o.shots, &err);
  o.maxSeconds = 60.0f;
  return o;
}

void Simulate(benchmark::State& state, bool memoryData) {
  double sim = 0.0, wall = 0.0;
  for (auto _ : state) {
    kelvo::HoleSimulator s(TypicalHole(memoryData));
    std::string err;
    if (!s.Setup(&err)) {
      state.SkipWithError(err.c_str());
      return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const kelvo::SimResult r = s.Run();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    sim += r.simSeconds;
    if (!r.cupIn) state.SkipWithError("the typical hole no longer reaches the cup");
  }
  std::error_code ec;
  std::filesystem::remove_all("/dev/shm/kelvo_bench_sim", ec);
  state.counters["sim_s_per_wall_s"] = wall > 0 ? sim / wall : 0.0;
  state.counters["sim_s_per_hole"] = sim / static_cast<double>(state.iterations());
}
void BM_SimulateHole(benchmark::State& state) { Simulate(state, true); }
void BM_SimulateHoleDiskData(benchmark::State& state) { Simulate(state, false); }
BENCHMARK(BM_SimulateHole)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SimulateHoleDiskData)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
