// Cost of one physics step on a typical course: 24 railed floor tiles and a cup (about 120
// static colliders, triggers included), two moving obstacles (a rotating cross and a sliding
// door), and one ball rolling across it. Reported per step of 0.008 s (the shot step).
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/physics/BallBase.h"
#include "game/physics/CourseObjectComponents.h"
#include "game/physics/FloorMerge.h"

#include <benchmark/benchmark.h>

namespace {

struct NullController {
  void ReadyToShot() {}
  void OutOfCourse() {}
  void CupIn() {}
};

struct Course {
  engine::Engine engine;
  engine::PhysicsWorld* world = nullptr;
  kelvo::BallBase* ball = nullptr;
  NullController ctrl;
  int steps = 0;

  explicit Course(bool merge) {
    world = engine::InstallPhysics(engine);
    engine::RegisterPhysicsComponents();
    kelvo::RegisterCourseObjectComponents();
    engine::Time::SetFixedDeltaTime(0.008f);
    auto* root = engine::GameObject::Create("Course");
    auto place = [&](const char* name, glm::vec3 p, float yaw = 0) {
      engine::GameObject* g = engine::Prefabs::Instantiate(std::string("CoursePrefabs/") + name, root->transform());
      if (g) {
        g->transform()->SetPosition(p);
        g->transform()->SetEulerAngles({0, yaw, 0});
      }
      return g;
    };
    for (int x = 0; x < 2; ++x)
      for (int z = 0; z < 12; ++z) place("FloorFlatRails", {4.0f * x, 0, 2.0f + 4.0f * z});
    place("Cup", {0, 0, 50});
    place("Roto2", {0, 0, 18});
    place("AutoDoor", {4, 0, 26});
    place("OBFloor", {0, -3, 24});
    if (merge) kelvo::MergeFloorColliders(*root);
    engine::GameObject* b = engine::Prefabs::Instantiate("Balls/Ball01");
    b->transform()->SetPosition({0.5f, 0.3f, 1});
    ball = b->GetComponent<kelvo::BallBase>();
    ball->Initialize(&ctrl);
    engine.RunFrames(3, 0.008f);
    Rehit();
  }
  void Rehit() {
    ball->StopBall();
    ball->transform()->SetPosition({0.5f, 0.3f, 1});
    ball->HitBall({0.05f, 0, 1}, 12.0f);
    steps = 0;
  }
};

// The physics subsystem's step alone (sync, Bullet step, events).
void BM_PhysicsStep(benchmark::State& state) {
  Course c(state.range(0) != 0);
  for (auto _ : state) {
    c.ball->FixedUpdate();  // the ball's own casts run in the same fixed step
    c.world->OnPhysicsStep(0.008f);
    if (++c.steps == 600) {
      state.PauseTiming();
      c.Rehit();
      state.ResumeTiming();
    }
  }
  state.counters["colliders"] = c.world->bodyCount();
}
BENCHMARK(BM_PhysicsStep)->Arg(0)->Arg(1)->ArgNames({"merged"})->Unit(benchmark::kMicrosecond);

// A whole engine frame of one fixed step (components, obstacles, ball, physics, events).
void BM_FrameOfOneStep(benchmark::State& state) {
  Course c(true);
  for (auto _ : state) {
    c.engine.Step(0.008f);
    if (++c.steps == 600) {
      state.PauseTiming();
      c.Rehit();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_FrameOfOneStep)->Unit(benchmark::kMicrosecond);

}  // namespace
