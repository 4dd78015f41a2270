// Cost of the engine frame itself: 1000 objects whose components all have an Update hook.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <benchmark/benchmark.h>

namespace {

// Times Engine::Step at a fixed 1/60 s under two loads: components that turn their objects from
// Update, and coroutines that wake each frame beside long-running tweens.
struct Spinner : engine::Component {
  float angle = 0;
  void Update() override {
    angle += 90.0f * engine::Time::deltaTime();
    transform()->SetLocalEulerAngles({0, angle, 0});
  }
};

void BM_FrameWith1000UpdatingObjects(benchmark::State& state) {
  engine::Engine e;
  for (int i = 0; i < 1000; ++i) engine::GameObject::Create("o")->AddComponent<Spinner>();
  // An untimed first step keeps one-time work for new objects out of the measurement.
  e.Step(1.0f / 60.0f);
  for (auto _ : state) e.Step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameWith1000UpdatingObjects)->Unit(benchmark::kMicrosecond);

void BM_TasksAndTweens1000(benchmark::State& state) {
  engine::Engine e;
  struct Host : engine::Component {};
  for (int i = 0; i < 1000; ++i) {
    auto* h = engine::GameObject::Create("t")->AddComponent<Host>();
    // The lambda must capture nothing: it is a temporary gone after this statement, while the
    // coroutine lives on, so captures would dangle.
    h->StartCoroutine([]() -> engine::Task {
      for (;;) co_await engine::NextFrame();
    }());
    engine::Tweens::MoveLocal(h->transform(), {1, 2, 3}, 1e6f);
  }
  for (auto _ : state) e.Step(1.0f / 60.0f);
}
BENCHMARK(BM_TasksAndTweens1000)->Unit(benchmark::kMicrosecond);

}  // namespace
